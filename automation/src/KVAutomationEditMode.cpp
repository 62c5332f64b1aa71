/*
 * Reads the stored edit mode and lets an exact modifier key replace it.
 */
#include "automation/KVAutomationEditMode.h"

#include <cstdint>

#include "shared/KVPreferences.h"
#include "shared/LumakUtils.h"

namespace {
constexpr const char* kApplyToKey = "Apply to";
}

int EditModeFromPreference()
{
    KVPreferences preferences;
    int32_t stored = kEditModeDuplicate;
    if (preferences.getInt(kApplyToKey, stored) != 0)
        return kEditModeDuplicate;
    return stored;
}

int EditModeWithKeys(int mode, int keys)
{
    // Equality, not a bit test: Shift and Command together match neither line and leave the mode
    // alone.
    if (keys == kLumakModifierShift)
        return kEditModeNewLayer;
    if (keys == kLumakModifierCommand)
        return kEditModeDuplicate;
    return mode;
}
