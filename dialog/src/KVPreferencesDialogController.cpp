/*
 * Runs the modal preferences dialog for one setting, "Apply to", stored as the index of its pop-up
 * item. Init creates the window and selects the stored choice; Run shows it, saves on OK and then
 * releases the window, so each showing needs a new Init. A failed save is logged and shown in an
 * alert, but Run returns 1 either way.
 */
#include "dialog/KVPreferencesDialogController.h"

#include <string>

#include "dialog/KV2PreferencesDialogMac.h"
#include "dialog/KVErrorDialog.h"
#include "platform/PreferencesDomain.h"
#include "shared/KVPreferences.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {

constexpr int kOK = 1;
constexpr int kDefaultApplyTo = 1;

int Fail(int code)
{
    LUMAK_LOG_ERROR(code);
    KVErrorDialog::DoAlert(static_cast<long>(code));
    return code;
}

// The store keeps the value pending; only the platform's synchronisation says whether it reached
// the disk.
int StoreApplyTo(int index)
{
    KVPreferences preferences;
    if (preferences.putInt(kKVApplyToKey, index) != 0)
        return Fail(kLumakErrPrefsWrite);
    std::string error;
    if (!plat::prefs::Synchronize(KVPreferences::kDomain, &error)) {
        LumakErrors::LogEntry("KVPreferencesDialogController::Run> \"Apply to\" not saved: %s\n", error.c_str());
        return Fail(kLumakErrPrefsSync);
    }
    return 0;
}

} // namespace

KVPreferencesDialogController::KVPreferencesDialogController() = default;

KVPreferencesDialogController::~KVPreferencesDialogController() = default;

int KVPreferencesDialogController::StoredApplyTo()
{
    KVPreferences preferences;
    int32_t value = kDefaultApplyTo;
    // Set again in case the failed read has changed it.
    if (preferences.getInt(kKVApplyToKey, value) != 0)
        value = kDefaultApplyTo;
    return value;
}

int KVPreferencesDialogController::Init()
{
    window_ = KV2PreferencesDialogMac::init();
    if (!window_) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
    window_->setEventHandler(this);
    applyTo_.Init(window_->applyToPopUpButton());
    const int stored = StoredApplyTo();
    const int last = applyTo_.NumberOfItems() - 1;
    // An index outside the pop-up falls back to the last item: with 3 items, a stored 5 selects
    // item 2.
    applyTo_.SelectedItem(stored >= 0 && stored <= last ? stored : last);
    return 0;
}

int KVPreferencesDialogController::Run()
{
    if (!window_)
        return 1;
    if (window_->doModal() == kOK)
        StoreApplyTo(applyTo_.SelectedItem());
    // The wrapper lets go of the button before the window that holds it is destroyed.
    applyTo_.Init(nullptr);
    window_.reset();
    return 1;
}
