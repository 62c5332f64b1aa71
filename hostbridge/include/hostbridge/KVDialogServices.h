#pragma once
// The dialog's services the launch sequence needs, supplied by the dialog module: the launch
// depends on nothing else of the dialog. Without installed services no dialog can be made and
// every launch fails cleanly. Main thread only; each plug-in module has its own installation.

#include <memory>

#include "hostbridge/KVLaunchProgressWindow.h"
#include "hostbridge/KVMainDialogController.h"

class KVDialogServices {
public:
    virtual ~KVDialogServices() = default;

    // Null when none can be made.
    virtual std::unique_ptr<KVMainDialogController> NewController() = 0;
    virtual std::unique_ptr<KVLaunchProgressWindow> NewLaunchProgressWindow() = 0;

    // The services in use, null until installed. The services must outlive every launch.
    static KVDialogServices* Installed();
    static void Install(KVDialogServices* services);
};
