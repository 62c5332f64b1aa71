// The test build of the filter bundle: the product's entry and launch, plus a hook through which
// a test installs dialog doubles and a modal-session runner into this module's own copies, and
// reads the launch's process-wide values back. The test may keep the bundle's real launch
// progress window beside its doubles.

#include <memory>

#include "dialog/KV2LaunchProgressMac.h"
#include "launch/DoMainDialog.h"
#include "launch/DoWelcome.h"
#include "launch/KVDialogServices.h"
#include "launch/KVLaunchProgress.h"
#include "pluginapi/PITypes.h"
#include "ui/ModalSession.h"

namespace {

using MessageShown = void (*)(void* widget, const char* text);

// The real window, telling the test each text right after it was drawn.
class ReportingProgressWindow final : public KVLaunchProgressWindow {
public:
    ReportingProgressWindow(std::unique_ptr<KV2LaunchProgressMac> window, MessageShown shown)
        : window_(std::move(window)), shown_(shown)
    {
    }
    void Show() override { window_->Show(); }
    void MoveBack() override { window_->MoveBack(); }
    int SetMessage(const char* text) override
    {
        const int result = window_->SetMessage(text);
        shown_(window_->window().Widget(), text);
        return result;
    }
    void Close() override { window_->Close(); }

private:
    std::unique_ptr<KV2LaunchProgressMac> window_;
    MessageShown shown_;
};

// The test's doubles, but the bundle's own launch progress window.
class RealProgressServices final : public KVDialogServices {
public:
    RealProgressServices(KVDialogServices& doubles, MessageShown shown) : doubles_(doubles), shown_(shown) {}
    std::unique_ptr<KVDialogControllerSeam> NewController() override { return doubles_.NewController(); }
    std::unique_ptr<KVLaunchProgressWindow> NewLaunchProgressWindow() override
    {
        auto window = KV2LaunchProgressMac::Create();
        return window ? std::make_unique<ReportingProgressWindow>(std::move(window), shown_) : nullptr;
    }
    void ShowAbout() override { doubles_.ShowAbout(); }
    void ShowUpdateCheck(bool userAsked) override { doubles_.ShowUpdateCheck(userAsked); }
    bool ShowWelcomePage(const std::string& title, bool showAgain, const std::string& url) override
    {
        return doubles_.ShowWelcomePage(title, showAgain, url);
    }

private:
    KVDialogServices& doubles_;
    MessageShown shown_;
};

std::unique_ptr<RealProgressServices> sRealProgress;

} // namespace

extern "C" {

PI_EXPORT void LaunchProbeInstall(KVDialogServices* services, ui::ModalSessionRunner* runner)
{
    KVDialogServices::Install(services);
    ui::SetModalSessionRunner(runner);
}

// Installs the doubles with the bundle's real launch progress window; `shown` is called with the
// window's widget and text right after each text was drawn.
PI_EXPORT void LaunchProbeInstallWithRealProgress(KVDialogServices* doubles, ui::ModalSessionRunner* runner,
                                                   MessageShown shown)
{
    sRealProgress = std::make_unique<RealProgressServices>(*doubles, shown);
    LaunchProbeInstall(sRealProgress.get(), runner);
}

PI_EXPORT bool LaunchProbeWelcomeDisabled() { return sDisableWelcome; }

PI_EXPORT bool LaunchProbeProgressShown() { return KVLaunchProgress::IsShown(); }

PI_EXPORT unsigned LaunchProbeHostVersion() { return gFilterHostVersion; }

}
