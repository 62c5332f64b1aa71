/*
 * Keeps the focus bugs in parallel arrays indexed by slot, with the used ones packed at slots 0 to
 * focusBugCount - 1 and currentFocusBug naming the selected one. Inserting and deleting move whole
 * bugs between slots through CopySlot, so a per-bug field left out there would stay behind when
 * its bug moves. Centres are stored as fractions of the scene's size and become pixels only in the
 * getter and setter.
 */
#include <algorithm>
#include <cstdio>

#include "engine/KVMainDialogModel.h"

namespace {

constexpr int kLastFocusBugNumber = 1000;

std::string FocusBugName(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, KVMainDialogModel::kFocusBugFormat, number);
    return name;
}

// The number of a name made with the focus-bug format; 0 when it is not such a name.
int FocusBugNumber(const std::string& name)
{
    int number = 0;
    return std::sscanf(name.c_str(), KVMainDialogModel::kFocusBugFormat, &number) == 1 ? number : 0;
}

} // namespace

int KVMainDialogModel::ResolveSlot(int slot) const
{
    // A negative slot means the current bug. The clamp moves an index outside the arrays to the
    // nearest valid slot instead of reporting it.
    return std::clamp(slot < 0 ? currentFocusBug : slot, 0, kMaxFocusBugs - 1);
}

void KVMainDialogModel::SetFocusBugName(int slot, int number)
{
    ApertureName[slot] = FocusBugName(number);
}

void KVMainDialogModel::SetApertureFactoryDefaults(int slot)
{
    slot = ResolveSlot(slot);
    ApertureEnabled[slot] = true;
    ApertureShape[slot] = 0;
    ApertureFeather[slot] = 0.3f;
    ApertureOpacity[slot] = 1.0f;
    ApertureWidth[slot] = 0.5f;
    ApertureHeight[slot] = 0.5f;
    ApertureAngle[slot] = 0.0f;
    ApertureTiltVector[slot] = {0.0f, 0.0f};
    FocusBugCenter[slot] = {0.5f, 0.5f};
    // Names count from 1, so slot 0 gets number 1. InsertFocusBug replaces this name when it finds
    // a better number.
    SetFocusBugName(slot, slot + 1);
}

void KVMainDialogModel::CopySlot(const KVMainDialogModel& source, int from, int to)
{
    ApertureName[to] = source.ApertureName[from];
    ApertureEnabled[to] = source.ApertureEnabled[from];
    ApertureShape[to] = source.ApertureShape[from];
    ApertureFeather[to] = source.ApertureFeather[from];
    ApertureOpacity[to] = source.ApertureOpacity[from];
    ApertureWidth[to] = source.ApertureWidth[from];
    ApertureHeight[to] = source.ApertureHeight[from];
    ApertureAngle[to] = source.ApertureAngle[from];
    ApertureTiltVector[to] = source.ApertureTiltVector[from];
    FocusBugCenter[to] = source.FocusBugCenter[from];
}

int KVMainDialogModel::InsertFocusBug()
{
    if (focusBugCount >= kMaxFocusBugs)
        return -1;
    // Without any bug the current slot holds stale values; numbering starts afresh.
    const int currentNumber = focusBugCount > 0 ? FocusBugNumber(ApertureName[currentFocusBug]) : 0;
    // The new bug goes right behind the current one: with 3 bugs and slot 1 current it takes slot
    // 2. Without bugs the count limits it to slot 0.
    const int inserted = std::min(currentFocusBug + 1, static_cast<int>(focusBugCount));
    // Runs from the back, so that each slot is copied on before it is overwritten.
    for (int slot = focusBugCount - 1; slot >= inserted; --slot)
        CopySlot(*this, slot, slot + 1);
    ++focusBugCount;
    currentFocusBug = inserted;
    SetApertureFactoryDefaults(inserted);

    // Only the bugs behind the new one are compared: the numbering continues from the current bug.
    const auto takenBehind = [&](const std::string& name) {
        for (int slot = inserted + 1; slot < focusBugCount; ++slot)
            if (ApertureName[slot] == name)
                return true;
        return false;
    };
    // If the current bug is number 3 and bugs 4 and 5 stand behind the new one, it becomes number
    // 6. When no number up to the limit is free, the default name stays.
    for (int number = currentNumber + 1; number <= kLastFocusBugNumber; ++number) {
        const std::string name = FocusBugName(number);
        if (!takenBehind(name)) {
            ApertureName[inserted] = name;
            break;
        }
    }
    return inserted;
}

int KVMainDialogModel::DeleteFocusBug()
{
    if (currentFocusBug < 0 || currentFocusBug >= focusBugCount)
        return -1;
    for (int slot = currentFocusBug; slot + 1 < focusBugCount; ++slot)
        CopySlot(*this, slot + 1, slot);
    --focusBugCount;
    // The bug before the deleted one becomes current, or slot 0 when the first was deleted.
    // Deleting the last remaining bug therefore returns 0 as well; -1 means that nothing was
    // deleted.
    currentFocusBug = std::max(currentFocusBug - 1, 0);
    return currentFocusBug;
}

Vec2 KVMainDialogModel::GetFocusBugCenter(int slot) const
{
    const Vec2& centre = FocusBugCenter[ResolveSlot(slot)];
    return {centre.x * scene.width, centre.y * scene.height};
}

int KVMainDialogModel::SetFocusBugCenter(Vec2 pixels, int slot)
{
    slot = ResolveSlot(slot);
    // An image without extent has no fraction to store.
    if (scene.width > 0)
        FocusBugCenter[slot].x = pixels.x / scene.width;
    if (scene.height > 0)
        FocusBugCenter[slot].y = pixels.y / scene.height;
    return slot;
}
