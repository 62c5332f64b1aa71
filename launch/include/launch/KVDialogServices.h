#pragma once
// The dialog's services the launch sequence needs, supplied by the dialog module: the launch
// depends on nothing else of the dialog. Without installed services no dialog can be made and
// every launch fails cleanly. Main thread only; each plug-in module has its own installation.

#include <memory>
#include <string>

#include "launch/KVDialogControllerSeam.h"
#include "launch/KVLaunchProgressWindow.h"

class KVDialogServices {
public:
    virtual ~KVDialogServices() = default;

    // Null when none can be made.
    virtual std::unique_ptr<KVDialogControllerSeam> NewController() = 0;
    virtual std::unique_ptr<KVLaunchProgressWindow> NewLaunchProgressWindow() = 0;

    // The filter's small windows, with texts from the filter bundle's string table.
    virtual void ShowAbout() = 0;
    // The update check; `userAsked` is false for the check made on the product's own initiative.
    virtual void ShowUpdateCheck(bool userAsked) = 0;
    // The page at `url` with a "show again" choice preset to `showAgain`: the user's choice, or
    // `showAgain` when nothing could be shown.
    virtual bool ShowWelcomePage(const std::string& title, bool showAgain, const std::string& url) = 0;

    // The services in use, null until installed. The services must outlive every launch.
    static KVDialogServices* Installed();
    // Also hands the engine the launch progress, whose windows the services make, for its
    // building steps; null takes both back.
    static void Install(KVDialogServices* services);
};
