// The test build of the filter bundle: the product's entry and launch, plus a hook through which
// a test installs dialog doubles and a modal-session runner into this module's own copies, and
// reads the launch's process-wide values back.

#include "hostbridge/DoMainDialog.h"
#include "hostbridge/DoWelcome.h"
#include "hostbridge/KVDialogServices.h"
#include "hostbridge/KVLaunchProgress.h"
#include "pluginapi/PITypes.h"
#include "ui/ModalSession.h"

extern "C" {

PI_EXPORT void LaunchProbeInstall(KVDialogServices* services, ui::ModalSessionRunner* runner)
{
    KVDialogServices::Install(services);
    ui::SetModalSessionRunner(runner);
}

PI_EXPORT bool LaunchProbeWelcomeDisabled() { return sDisableWelcome; }

PI_EXPORT bool LaunchProbeProgressShown() { return KVLaunchProgress::IsShown(); }

PI_EXPORT unsigned LaunchProbeHostVersion() { return gFilterHostVersion; }

}
