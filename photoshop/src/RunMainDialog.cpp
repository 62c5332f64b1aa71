// The image editor's run step. A catalogue conduit that is processing its image overrides the
// host's play option and names the preset; a preset handed over to the launch is always applied
// without the dialog, unless the conduit applies its own.

#include "launch/RunMainDialog.h"

#include <string>

#include "engine/KVMainDialogModel.h"
#include "hostbridge/KVConduitUtils.h"
#include "launch/KVRunMainDialogSteps.h"
#include "photoshop/KVConduitLaunch.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

using namespace KVRunMainDialogSteps;

namespace {

// What the launch decided before its first step.
struct Decision {
    bool conduit = false;
    int conduitPlayMode = kKVConduitShowDialog;
};

Decision Decide()
{
    Decision decision;
    // A conduit left over from an earlier session, or with only its palette open, is not asking.
    decision.conduit = KVConduitUtils::IsConduitProcessingImage();
    if (decision.conduit)
        decision.conduitPlayMode = GetConduitPlayMode();
    return decision;
}

bool ShowsDialog(const KVRunContext& run, const Decision& decision)
{
    if (decision.conduit)
        return decision.conduitPlayMode == kKVConduitShowDialog;
    return KVPlayMode(*run.record) == kKVPlayModeDialog;
}

int RunInDialog(KVRunContext& run, const Decision& decision)
{
    PrepareDialog();
    if (decision.conduit) {
        std::string path;
        if (int result = GetPresetFromConduit(path))
            return Fail(result);
        if (int result = LoadPresetForDialog(run, path))
            return result;
    }
    return RunDialog(run);
}

// The conduit's preset, with the launch progress window kept up until the apply ends. A preset
// that cannot be read or parsed fails the run: applying the initial values instead would be
// handed back over the user's file.
int LoadConduitPresetForPlayback(KVRunContext& run)
{
    std::string path;
    if (int result = GetPresetFromConduit(path))
        return Fail(result);
    if (int result = run.model->LoadPreset(path, true))
        return Fail(result);
    return 0;
}

int RunSilently(KVRunContext& run, const Decision& decision)
{
    const int loaded = decision.conduit && decision.conduitPlayMode == kKVConduitApplySilently
                           ? LoadConduitPresetForPlayback(run)
                           : LoadForPlayback(run, run.presetPath);
    if (loaded)
        return loaded;
    return ApplySilently(run);
}

} // namespace

int RunMainDialog(void* runContext)
{
    KVRunContext* run = CheckedContext(runContext);
    if (!run)
        return kLumakErrParam;
    const Decision decision = Decide();
    const bool dialog = !run->presetPath && ShowsDialog(*run, decision);
    return Finish(*run, dialog ? RunInDialog(*run, decision) : RunSilently(*run, decision));
}
