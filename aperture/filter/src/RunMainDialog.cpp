// The edit plug-in's run step: the dialog for play mode 1, a handed-over preset loaded into it;
// otherwise the silent playback of the handed-over preset or of the persistent values.

#include "launch/RunMainDialog.h"

#include "launch/KVRunMainDialogSteps.h"
#include "shared/LumakResultCodes.h"

using namespace KVRunMainDialogSteps;

namespace {

int RunInDialog(KVRunContext& run)
{
    PrepareDialog();
    if (run.presetPath)
        if (int result = LoadPresetForDialog(run, run.presetPath))
            return result;
    return RunDialog(run);
}

int RunSilently(KVRunContext& run)
{
    if (int result = LoadForPlayback(run, run.presetPath))
        return result;
    return ApplySilently(run);
}

} // namespace

int RunMainDialog(void* runContext)
{
    KVRunContext* run = CheckedContext(runContext);
    if (!run)
        return kLumakErrParam;
    return Finish(*run, KVPlayMode(*run->record) == kKVPlayModeDialog ? RunInDialog(*run) : RunSilently(*run));
}
