#pragma once
// The dialog services of the filter bundle: the main dialog's controller, the launch progress
// window and the about box, welcome page and update check.

#include "launch/KVDialogServices.h"

class KVFilterDialogServices : public KVDialogServices {
public:
    std::unique_ptr<KVDialogControllerSeam> NewController() override;
    std::unique_ptr<KVLaunchProgressWindow> NewLaunchProgressWindow() override;
    void ShowAbout() override;
    void ShowUpdateCheck(bool userAsked) override;
    bool ShowWelcomePage(const std::string& title, bool showAgain, const std::string& url) override;

    // Installs the services and the error alert into this module; the filter bundle does it when
    // it is loaded, before its first Start.
    static void InstallIntoModule();
};
