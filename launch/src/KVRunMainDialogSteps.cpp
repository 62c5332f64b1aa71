/*
 * The steps from which a build composes its RunMainDialog. The dialog path clears the screen,
 * loads a preset and runs the controller; the playback path loads a preset or the persistent
 * values and applies them through RunAutoPilot. A load or run that fails has its code logged and
 * the progress window hidden by Fail, so the caller need only pass the code on. A cancel is
 * returned without being logged.
 */
#include "launch/KVRunMainDialogSteps.h"

#include "engine/KVMainDialogModel.h"
#include "launch/DoMainDialog.h"
#include "launch/DoWelcome.h"
#include "launch/KVDialogControllerSeam.h"
#include "launch/KVLaunchProgress.h"
#include "launch/LumakPhotoshopUtils.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {

int InitController(KVRunContext& run)
{
    run.controller->SetModel(run.model);
    if (int result = run.controller->Init()) {
        // Host windows hidden by PrepareDialog come back here already; the teardown's later call
        // then finds nothing left to show.
        LumakPhotoshopUtils::showHideHostWindows(true, gFilterHostVersion);
        return KVRunMainDialogSteps::Fail(result);
    }
    return 0;
}

} // namespace

int32_t KVPlayMode(const FilterRecord& record)
{
    return record.descriptorParameters ? record.descriptorParameters->playInfo : kKVPlayModeDialog;
}

namespace KVRunMainDialogSteps {

// Only the context and its record are checked; the steps use the model and the controller without
// a test, so the caller must have set both.
KVRunContext* CheckedContext(void* runContext)
{
    auto* run = static_cast<KVRunContext*>(runContext);
    if (!run || !run->record) {
        LUMAK_LOG_ERROR(kLumakErrParam);
        return nullptr;
    }
    return run;
}

int Fail(int code)
{
    KVLaunchProgress::Hide();
    LUMAK_LOG_ERROR(code);
    return code;
}

void PrepareDialog()
{
    // The host's windows and the progress window are moved out of the way before the welcome page
    // opens.
    LumakPhotoshopUtils::showHideHostWindows(false, gFilterHostVersion);
    KVLaunchProgress::MoveBack();
    DoWelcomeDialog();
}

int LoadPresetForDialog(KVRunContext& run, const std::string& path)
{
    if (int result = run.model->LoadPreset(path, true))
        return Fail(result);
    run.model->LoadClassWideValues();
    // With a preset loaded, the controller is told not to load the persistent values over it.
    run.controller->SetLoadsPersistentValues(false);
    return 0;
}

int RunDialog(KVRunContext& run)
{
    KVLaunchProgress::Show();
    if (int result = InitController(run))
        return result;
    sDisableWelcome = false;
    const int answer = run.controller->Run();
    // For example, -1 or 1002 is a failed apply and is returned as it is, 1 becomes 0, and any
    // other answer, such as 0 or 2, counts as a cancel.
    if (KVDialogApplyFailed(answer))
        return Fail(answer);
    return answer == kKVDialogApplied ? 0 : userCanceledErr;
}

int LoadForPlayback(KVRunContext& run, const char* path)
{
    const int loaded = path ? run.model->LoadPreset(path, true) : run.model->LoadPersistentValues();
    if (loaded)
        return Fail(loaded);
    KVLaunchProgress::Hide();
    return 0;
}

int ApplySilently(KVRunContext& run)
{
    if (int result = InitController(run))
        return result;
    // The flag is static and outlives this launch; it stays true until RunDialog clears it.
    sDisableWelcome = true;
    if (int result = run.controller->RunAutoPilot())
        return Fail(result);
    return 0;
}

int Finish(KVRunContext& run, int result)
{
    KVLaunchProgress::Hide();
    // Kept in the context as well as returned, so both carry the same outcome.
    return run.result = result;
}

} // namespace KVRunMainDialogSteps
