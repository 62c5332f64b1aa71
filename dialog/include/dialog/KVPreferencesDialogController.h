#pragma once
// The preferences dialog: edits "Apply to", which the automation plug-in reads (0 a new merged
// layer on top, 1 a rasterized duplicate of the current layer, any other value the current layer).

#include <memory>

#include "dialog/DialogBaseController.h"
#include "dialog/LumakNativeControls.h"

class KV2PreferencesDialogMac;

inline constexpr const char* kKVApplyToKey = "Apply to";

class KVPreferencesDialogController : public DialogBaseController {
public:
    KVPreferencesDialogController();
    ~KVPreferencesDialogController() override;

    long HandleMessage(int, long, double) override { return 0; }

    // Makes the window and selects the stored "Apply to" (1 when missing or unreadable, the last
    // item for a value beyond the items): 0, or 1002 (logged) without a window.
    int Init();
    // Runs the window; on OK stores the selected index and writes the domain to disk, showing the
    // alert of 1011 or 1008 (logged) when that fails. 1.
    int Run();

    // The stored value as the dialog reads it.
    static int StoredApplyTo();

private:
    std::unique_ptr<KV2PreferencesDialogMac> window_;
    LumakNativePopUpButton applyTo_;
};
