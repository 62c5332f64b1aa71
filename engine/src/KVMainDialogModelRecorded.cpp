// The parameters recorded in the host's action descriptor, so that a recorded action replays the
// effect. Values read back are untrusted: a key that does not read, or reads as a non-number,
// leaves its field; everything read is clamped to the ranges the dialog allows.

#include <algorithm>
#include <vector>

#include "engine/KVMainDialogModel.h"
#include "engine/KVParameterUnits.h"
#include "hostbridge/PSActionsShared.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIDescriptorParameters.h"

namespace {

using KVParameterUnits::NarrowToFloat;
using KVParameterUnits::RoundHalfAwayFromZero;

// Used when writing angles; GetDescDegrees divides by KVParameterUnits::kPi instead, and rounding
// to whole degrees absorbs a small difference between the two.
constexpr double kPi = 3.141592653589793;
// Turns whole percents into the recorded fractions: a BlurCurvature of -40 is written as -0.4, and
// GetDescPercent multiplies it by 100 again.
constexpr double kPercent = 0.01;
// A lens preset name is a file name; anything longer is not one of ours.
constexpr uint32_t kMaxNameLength = 1024;

// ---- Typed reads: the host's result; the destination written only when the value is usable. ----

// Reads the key through the suite's `get`; `store` sees the value only when the host answers.
template <typename Value, typename Get, typename Store>
OSErr ReadDesc(Get get, PIActionDescriptor descriptor, DescriptorKeyID key, Store store)
{
    Value value{};
    const OSErr result = get(descriptor, key, &value);
    if (result == 0)
        store(value);
    return result;
}

// The returned code is the host's alone: 0 can also mean that a value was read but refused by
// NarrowToFloat, with the field left as it was.
OSErr GetDescValue(PIActionDescriptor descriptor, DescriptorKeyID key, float& out)
{
    return ReadDesc<double>(sPSActionDescriptor->GetFloat, descriptor, key, [&](double value) {
        if (const auto narrowed = NarrowToFloat(value))
            out = *narrowed;
    });
}

OSErr GetDescValue(PIActionDescriptor descriptor, DescriptorKeyID key, int& out)
{
    return ReadDesc<int32_t>(sPSActionDescriptor->GetInteger, descriptor, key,
                             [&](int32_t value) { out = value; });
}

OSErr GetDescValue(PIActionDescriptor descriptor, DescriptorKeyID key, bool& out)
{
    // Reads into the host's own boolean type first, then treats whatever is not zero as true.
    return ReadDesc<PIBoolean>(sPSActionDescriptor->GetBoolean, descriptor, key,
                               [&](PIBoolean value) { out = value != 0; });
}

// A value computed in double, narrowed to float and rounded half away from zero; never from a
// non-number.
void StoreRounded(double value, int& out)
{
    // Two filters in turn: 1e300 already fails the narrowing, while 1e12 fits a float but is
    // refused by the rounding because it exceeds int. In both cases the field keeps its value.
    if (const auto narrowed = NarrowToFloat(value))
        if (const auto rounded = RoundHalfAwayFromZero(*narrowed))
            out = *rounded;
}

OSErr GetDescPercent(PIActionDescriptor descriptor, DescriptorKeyID key, int& out)
{
    return ReadDesc<double>(sPSActionDescriptor->GetFloat, descriptor, key,
                            [&](double value) { StoreRounded(100.0 * value, out); });
}

// Undoes the conversion to radians made for BlurRotation: 1.5707963 read from the descriptor gives
// about 90, which is then rounded to exactly 90.
OSErr GetDescDegrees(PIActionDescriptor descriptor, DescriptorKeyID key, int& out)
{
    return ReadDesc<double>(sPSActionDescriptor->GetFloat, descriptor, key, [&](double value) {
        StoreRounded(180.0 * value / double(KVParameterUnits::kPi), out);
    });
}

// The UTF-8 string under the key, or null when it cannot be read.
plat::Plist GetDescString(PIActionDescriptor descriptor, DescriptorKeyID key)
{
    uint32_t length = 0;
    // The length is checked before the buffer is allocated, so the descriptor cannot ask for an
    // arbitrarily large one, and length + 1 below cannot wrap around to 0.
    if (sPSActionDescriptor->GetStringLength(descriptor, key, &length) != 0 ||
        length > kMaxNameLength)
        return {};
    // One extra byte holds the terminator, and the size passed to GetString includes it.
    std::vector<char> text(length + 1, '\0');
    if (sPSActionDescriptor->GetString(descriptor, key, text.data(), length + 1) != 0)
        return {};
    return plat::Plist::string(std::string(text.data()));
}

// ---- Writing ----

void PutValue(PIActionDescriptor descriptor, DescriptorKeyID key, double value)
{
    // Float fields arrive here as well, since overload resolution promotes float to double;
    // int32_t and bool match their own overloads exactly.
    PSCheck(sPSActionDescriptor->PutFloat(descriptor, key, value));
}

void PutValue(PIActionDescriptor descriptor, DescriptorKeyID key, int32_t value)
{
    PSCheck(sPSActionDescriptor->PutInteger(descriptor, key, value));
}

// Without this overload a bool would promote to int and be recorded as an integer, which the
// GetBoolean used for reading would not match.
void PutValue(PIActionDescriptor descriptor, DescriptorKeyID key, bool value)
{
    PSCheck(sPSActionDescriptor->PutBoolean(descriptor, key, value));
}

// A focus bug's fields under their keys, in the order they are recorded (after its name).
template <typename Visit>
void ForEachBugField(KVMainDialogModel& model, int slot, Visit visit)
{
    // Writing and reading both go through this one list, so a key cannot be paired with different
    // fields in the two directions. The fields are passed as lvalues: the writer takes copies, the
    // reader stores through references, and each field's type selects the PutValue or GetDescValue
    // overload. A new field of a bug belongs here, and in ClampToAllowedRanges if it is numeric.
    visit(kKeyShape, model.ApertureShape[slot]);
    visit(kKeyFeather, model.ApertureFeather[slot]);
    visit(kKeyOpacity, model.ApertureOpacity[slot]);
    visit(kKeyX, model.FocusBugCenter[slot].x);
    visit(kKeyY, model.FocusBugCenter[slot].y);
    visit(kKeyWidth, model.ApertureWidth[slot]);
    visit(kKeyHeight, model.ApertureHeight[slot]);
    visit(kKeyAngle, model.ApertureAngle[slot]);
    visit(kKeyTiltX, model.ApertureTiltVector[slot].x);
    visit(kKeyTiltY, model.ApertureTiltVector[slot].y);
    visit(kKeyEnabled, model.ApertureEnabled[slot]);
}

void DisposeHostHandle(const FilterRecord& record, Handle handle)
{
    // The handle is null when the host has no descriptor yet, and the host may not supply the
    // dispose callback.
    if (handle && record.handleProcs && record.handleProcs->disposeProc)
        record.handleProcs->disposeProc(handle);
}

} // namespace

// Builds a complete descriptor from the model and swaps it into the filter record as the last
// step. A host without descriptor support gets 0, since having nowhere to record is not an error;
// otherwise the result comes from PSActionsRun.
int KVMainDialogModel::WriteDescriptorParameters()
{
    PIDescriptorParameters* parameters = filterRecord ? filterRecord->descriptorParameters : nullptr;
    if (!parameters || !parameters->writeDescriptorProcs)
        return 0;
    return PSActionsRun([&] {
        Auto_List bugs;
        // Only the slots in use are recorded, so the list's length carries the bug count and no
        // separate key is needed.
        for (int slot = 0; slot < focusBugCount; ++slot) {
            Auto_Desc bug;
            PSCheck(sPSActionDescriptor->PutString(bug, kKeyName, ApertureName[slot].c_str()));
            // The value's type picks the call: ApertureShape goes to PutInteger, ApertureFeather
            // to PutFloat and ApertureEnabled to PutBoolean.
            ForEachBugField(*this, slot, [&](DescriptorKeyID key, auto value) { PutValue(bug, key, value); });
            PSCheck(sPSActionList->PutObject(bugs, kClassFocusBug, bug));
        }
        Auto_Desc descriptor;
        PSCheck(sPSActionDescriptor->PutList(descriptor, kKeyBugs, bugs));
        PutValue(descriptor, kKeyParametersVersion, BlurVersion);
        PutValue(descriptor, kKeyAmount, BlurAmount);
        PutValue(descriptor, kKeyMotion, BlurMotionBlend);
        // Without a lens preset the key is left out altogether, and reading then passes a null
        // name to SetLensPresetName.
        if (lensPresetName_)
            PSCheck(sPSActionDescriptor->PutString(descriptor, kKeyLensName,
                                                   lensPresetName_.stringValue().c_str()));
        // Fields held as whole percents are recorded as fractions, so their reads must use
        // GetDescPercent; those already held as fractions, such as BlurAmount2, are written as
        // they are.
        PutValue(descriptor, kKeyOpticQuality, BlurOpticQuality * kPercent);
        PutValue(descriptor, kKeyAmount2, BlurAmount2);
        PutValue(descriptor, kKeyIris, BlurShape2);
        PutValue(descriptor, kKeyCurvature, BlurCurvature * kPercent);
        // Whole degrees become radians: 90 is written as about 1.5708.
        PutValue(descriptor, kKeyRotation, BlurRotation * kPi / 180.0);
        PutValue(descriptor, kKeyHighlight, HiliteEnabled);
        PutValue(descriptor, kKeyBoost, HiliteBoost * kPercent);
        PutValue(descriptor, kKeyAdjustments, ImageAdjustmentsEnabled);
        PutValue(descriptor, kKeyBrightness, ImageBrightness * kPercent);
        PutValue(descriptor, kKeyContrast, ImageContrast * kPercent);
        PutValue(descriptor, kKeyGrain, GrainNoiseAmount);
        PutValue(descriptor, kKeyGrainEnabled, GrainNoiseEnabled);
        PutValue(descriptor, kKeyLightness, VignetteLightness);
        PutValue(descriptor, kKeyMidpoint, VignetteMidpoint);
        PutValue(descriptor, kKeyVignetteBlend, VignetteBlendMode);
        PutValue(descriptor, kKeyVignetteFollowsBug, VignetteFollowsFocusBug);
        PutValue(descriptor, kKeySelectionMask, SelectionMaskAsDofMask);
        PutValue(descriptor, kKeyInvertMask, InvertSelectionMask);
        // The new handle first: a failure leaves the host's descriptor as it was.
        PIDescriptorHandle handle = nullptr;
        PSCheck(sPSActionDescriptor->AsHandle(descriptor, &handle));
        // The old handle is disposed of before the pointer is overwritten, because nothing else
        // here refers to it afterwards.
        DisposeHostHandle(*filterRecord, parameters->descriptor);
        parameters->descriptor = handle;
        parameters->recordInfo = plugInDialogOptional;
    });
}

// Replaces the model's settings with the recorded ones. Returns -1 when there is no descriptor to
// read, and otherwise the result of PSActionsRun; a failure part way is not rolled back, so a
// caller has to check the result before relying on the model.
int KVMainDialogModel::ReadDescriptorParameters()
{
    PIDescriptorParameters* parameters = filterRecord ? filterRecord->descriptorParameters : nullptr;
    if (!parameters || !parameters->readDescriptorProcs || !parameters->descriptor)
        return -1;
    const int result = PSActionsRun([&] {
        // Constructed with false because the host supplies the object through receive(), whereas
        // the writer fills descriptors of its own.
        Auto_Desc descriptor(false);
        PSCheck(sPSActionDescriptor->HandleToDescriptor(parameters->descriptor,
                                                        descriptor.receive()));
        Auto_List bugs(false);
        // The bug list is mandatory, unlike the single values further down: if it cannot be read,
        // the run ends before a field has been loaded.
        PSCheck(sPSActionDescriptor->GetList(descriptor, kKeyBugs, bugs.receive()));
        uint32_t count = 0;
        PSCheck(sPSActionList->GetCount(bugs, &count));
        // The minimum is taken while the count is still unsigned, so a count of 4000000000 becomes
        // kMaxFocusBugs and not a negative int.
        const int loaded = static_cast<int>(std::min<uint32_t>(count, kMaxFocusBugs));
        for (int slot = 0; slot < loaded; ++slot) {
            Auto_Desc bug(false);
            DescriptorClassID classID = 0;
            PSCheck(sPSActionList->GetObject(bugs, uint32_t(slot), &classID, bug.receive()));
            // Checked before the slot is touched, so an entry of another class ends the run with
            // that slot unchanged.
            PSRequire(classID == kClassFocusBug);
            // Keys missing from this bug then fall back to factory values and not to what an
            // earlier bug left in the slot.
            SetApertureFactoryDefaults(slot);
            ForEachBugField(*this, slot,
                            [&](DescriptorKeyID key, auto& field) { GetDescValue(bug, key, field); });
        }
        // Set only after the whole list has loaded: if the third entry fails, slots 0 and 1 are
        // already replaced but the count is still the old one.
        focusBugCount = loaded;
        // The previous index might lie beyond the new count.
        currentFocusBug = 0;

        // The results of these reads are ignored on purpose: a key absent from the descriptor
        // leaves the model's present value, and the remaining keys are still read.
        GetDescValue(descriptor, kKeyAmount, BlurAmount);
        GetDescValue(descriptor, kKeyMotion, BlurMotionBlend);
        GetDescValue(descriptor, kKeyLightness, VignetteLightness);
        GetDescValue(descriptor, kKeyMidpoint, VignetteMidpoint);
        GetDescValue(descriptor, kKeyVignetteBlend, VignetteBlendMode);
        GetDescValue(descriptor, kKeyVignetteFollowsBug, VignetteFollowsFocusBug);
        GetDescValue(descriptor, kKeyGrain, GrainNoiseAmount);
        GetDescValue(descriptor, kKeyGrainEnabled, GrainNoiseEnabled);
        GetDescValue(descriptor, kKeySelectionMask, SelectionMaskAsDofMask);
        GetDescValue(descriptor, kKeyInvertMask, InvertSelectionMask);
        GetDescValue(descriptor, kKeyParametersVersion, BlurVersion);
        SetLensPresetName(GetDescString(descriptor, kKeyLensName));
        GetDescValue(descriptor, kKeyAmount2, BlurAmount2);
        GetDescValue(descriptor, kKeyIris, BlurShape2);
        GetDescPercent(descriptor, kKeyCurvature, BlurCurvature);
        GetDescDegrees(descriptor, kKeyRotation, BlurRotation);
        GetDescPercent(descriptor, kKeyOpticQuality, BlurOpticQuality);
        GetDescValue(descriptor, kKeyHighlight, HiliteEnabled);
        GetDescPercent(descriptor, kKeyBoost, HiliteBoost);
        GetDescValue(descriptor, kKeyAdjustments, ImageAdjustmentsEnabled);
        GetDescPercent(descriptor, kKeyBrightness, ImageBrightness);
        GetDescPercent(descriptor, kKeyContrast, ImageContrast);
    });
    // Slots read before a failure keep their values: those too are held to the allowed ranges.
    ClampToAllowedRanges();
    return result;
}
