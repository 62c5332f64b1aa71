/*
 * Runs ProcessImage on one image file, with or without a preset handed over. A preset travels as a
 * registration under KV_2 in gExLibICCProcsRec, which is shared by the whole process, so runs with
 * a preset must not overlap. The two entry points differ in play mode and in what a missing preset
 * means.
 */
#include "apertureedit/EditImageFunctions.h"

#include <cstdint>

#include "host/ExLibICCRegistry.h"
#include "apertureedit/ProcessImage.h"
#include "pluginapi/PIActions.h"
#include "shared/LumakErrors.h"

namespace {

// A run with the preset handed over: the registration lives exactly as long as the slot.
int ProcessWithPreset(const char* imagePath, const char* presetPath, const char* automationPluginPath,
                      const char* filterPluginPath, int32_t playMode)
{
    const char* slot = presetPath;
    // Register receives the address of this local pointer, so Remove must be called with the same
    // key and address before the function returns.
    gExLibICCProcsRec.Register(KV_2, &slot);
    // ProcessImage stops every exception itself, so the registration is always removed.
    const int result = ProcessImage(imagePath, automationPluginPath, filterPluginPath, nullptr, playMode);
    gExLibICCProcsRec.Remove(KV_2, &slot);
    if (result == 0)
        return 0;
    // The log gets both the specific code and the -1 that replaces it for the caller.
    LUMAK_LOG_ERROR(result);
    LUMAK_LOG_ERROR(-1);
    return -1;
}

} // namespace

int ApplyPresetToImage(const char* imagePath, const char* presetPath, const char* automationPluginPath,
                       const char* filterPluginPath)
{
    return ProcessWithPreset(imagePath, presetPath, automationPluginPath, filterPluginPath,
                             plugInDialogSilent);
}

int EditImageWithPreset(const char* imagePath, const char* presetPath, const char* automationPluginPath,
                        const char* filterPluginPath)
{
    // Without a preset nothing is registered, and ProcessImage's own code is returned unchanged
    // instead of being reduced to -1.
    if (presetPath)
        return ProcessWithPreset(imagePath, presetPath, automationPluginPath, filterPluginPath,
                                 plugInDialogDisplay);
    const int result = ProcessImage(imagePath, automationPluginPath, filterPluginPath, nullptr, plugInDialogDisplay);
    if (result != 0)
        LUMAK_LOG_ERROR(result);
    return result;
}
