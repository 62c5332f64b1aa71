/*
 * Carries out one filter run, through the interactive dialog or as silent playback, and leaves the
 * outcome both in the run context and as the return value. Both branches bind the model to the
 * controller and initialise the controller before running it; a preset, when given, is loaded
 * earlier still.
 */
#include "hostbridge/RunMainDialog.h"

#include <string>

#include "engine/KVMainDialogModel.h"
#include "hostbridge/DoMainDialog.h"
#include "hostbridge/DoWelcome.h"
#include "hostbridge/KVLaunchProgress.h"
#include "hostbridge/KVDialogControllerSeam.h"
#include "hostbridge/LumakPhotoshopUtils.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {

int FailAfterHidingProgress(int code)
{
    KVLaunchProgress::Hide();
    LUMAK_LOG_ERROR(code);
    return code;
}

int InitController(KVRunContext& run)
{
    run.controller->SetModel(run.model);
    if (int result = run.controller->Init()) {
        // RunDialog has asked for the host's windows to be hidden by now, so a failed start must
        // bring them back.
        LumakPhotoshopUtils::showHideHostWindows(true, gFilterHostVersion);
        return FailAfterHidingProgress(result);
    }
    return 0;
}

int RunDialog(KVRunContext& run)
{
    LumakPhotoshopUtils::showHideHostWindows(false, gFilterHostVersion);
    KVLaunchProgress::MoveBack();
    DoWelcomeDialog();
    if (run.presetPath) {
        if (int result = run.model->LoadPreset(run.presetPath, true))
            return FailAfterHidingProgress(result);
        // Without this, Run would load the persistent values after the preset.
        run.controller->SetLoadsPersistentValues(false);
    }
    KVLaunchProgress::Show();
    if (int result = InitController(run))
        return result;
    sDisableWelcome = false;
    return run.controller->Run() == kKVDialogApplied ? 0 : userCanceledErr;
}

int RunPlayback(KVRunContext& run)
{
    const int loaded = run.presetPath ? run.model->LoadPreset(run.presetPath, true)
                                      : run.model->LoadPersistentValues();
    if (loaded)
        return FailAfterHidingProgress(loaded);
    KVLaunchProgress::Hide();
    if (int result = InitController(run))
        return result;
    sDisableWelcome = true;
    if (int result = run.controller->RunAutoPilot())
        return FailAfterHidingProgress(result);
    return 0;
}

} // namespace

int32_t KVPlayMode(const FilterRecord& record)
{
    // A record without descriptor parameters gets the dialog.
    return record.descriptorParameters ? record.descriptorParameters->playInfo : kKVPlayModeDialog;
}

int RunMainDialog(void* runContext)
{
    // The null test comes first, since the second half reads through the pointer.
    if (!runContext || !static_cast<KVRunContext*>(runContext)->record) {
        LUMAK_LOG_ERROR(kLumakErrParam);
        return kLumakErrParam;
    }
    auto& run = *static_cast<KVRunContext*>(runContext);
    const int result = KVPlayMode(*run.record) == kKVPlayModeDialog ? RunDialog(run) : RunPlayback(run);
    // Covers endings that may leave the window up, such as a dialog that ran to its end; once the
    // window is gone this does nothing.
    KVLaunchProgress::Hide();
    return run.result = result;
}
