/*
 * Shows the welcome page and remembers whether the user wants it again. DoWelcomeDialog obeys the
 * switch and the stored preference, while ShowWelcomeDialog shows the page regardless; both pass
 * through OfferWelcome, which alone writes the preference.
 */
#include "hostbridge/DoWelcome.h"

#include <string>

#include "hostbridge/KVDialogServices.h"
#include "platform/Bundle.h"
#include "platform/SpecialFolders.h"
#include "shared/KVPreferences.h"
#include "shared/KVStringUtils.h"

bool sDisableWelcome = false;

namespace {

std::string LocalizedText(const plat::Bundle& bundle, const char* key)
{
    return bundle.localizedString(key, "", KVStringUtils::kTable);
}

// Shows the page; stores the choice when the user changed it.
void OfferWelcome(KVPreferences& preferences, bool showAgain)
{
    const bool before = showAgain;
    DoWelcome(showAgain);
    // An unchanged choice writes nothing, and only a successful put (0) is synchronized. Stored
    // false, page answered true: true is put.
    if (showAgain != before && preferences.putBool(kShowWelcomeDialogKey, showAgain) == 0)
        preferences.synchronize();
}

bool ReadShowWelcome(const KVPreferences& preferences)
{
    bool show = true;
    // A failed read counts as true, whatever it left in `show`, so the page appears until a choice
    // is stored.
    if (preferences.getBool(kShowWelcomeDialogKey, show) != 0)
        show = true;
    return show;
}

} // namespace

void DoWelcome(bool& showAgain)
{
    std::shared_ptr<plat::Bundle> bundle = plat::Bundle::WithIdentifier(KVStringUtils::kBundleIdentifier);
    KVDialogServices* services = KVDialogServices::Installed();
    // `showAgain` stays as it came, so OfferWelcome sees no change and stores nothing.
    if (!bundle || !services)
        return;
    std::string folder;
    plat::FindFolder(plat::FolderDomain::Local, plat::kApplicationSupportFolder, folder);
    const std::string url =
        "file://" + folder + "/" + LocalizedText(*bundle, "(STR_WELCOME_HTML_PATH)");
    showAgain = services->ShowWelcomePage(LocalizedText(*bundle, "(STR_WELCOME_DIALOG_TITLE)"), showAgain, url);
}

void DoWelcomeDialog()
{
    if (sDisableWelcome)
        return;
    KVPreferences preferences;
    if (ReadShowWelcome(preferences))
        OfferWelcome(preferences, true);
}

void ShowWelcomeDialog()
{
    KVPreferences preferences;
    OfferWelcome(preferences, ReadShowWelcome(preferences));
}
