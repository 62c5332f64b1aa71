/*
 * Shows the welcome page and remembers whether to show it again. DoWelcomeDialog respects both
 * sDisableWelcome and the stored choice, while ShowWelcomeDialog opens the page regardless and
 * uses the stored choice only as the starting value. Both go through OfferWelcome, which writes
 * the preference only when the page's answer differs.
 */
#include "launch/DoWelcome.h"

#include <string>

#include "launch/KVDialogServices.h"
#include "launch/LaunchFile.h"
#include "platform/Bundle.h"
#include "shared/KVPreferences.h"
#include "shared/KVStringUtils.h"
#include "shared/LumakErrors.h"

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
    // DoWelcome leaves showAgain alone when the page cannot be shown, so a failed showing stores
    // nothing.
    DoWelcome(showAgain);
    if (showAgain != before && preferences.putBool(kShowWelcomeDialogKey, showAgain) == 0)
        preferences.synchronize();
}

bool ReadShowWelcome(const KVPreferences& preferences)
{
    bool show = true;
    // A preference that cannot be read counts as true, whatever the failed read left in `show`.
    if (preferences.getBool(kShowWelcomeDialogKey, show) != 0)
        show = true;
    return show;
}

} // namespace

void DoWelcome(bool& showAgain)
{
    std::shared_ptr<plat::Bundle> bundle = plat::Bundle::WithIdentifier(KVStringUtils::kBundleIdentifier);
    KVDialogServices* services = KVDialogServices::Installed();
    if (!bundle || !services)
        return;
    // Without the page an empty window would say nothing, so its absence is logged instead.
    std::string page;
    if (!FindInstalledFile("(STR_WELCOME_HTML_PATH)", "DoWelcome> no welcome page", page))
        return;
    showAgain = services->ShowWelcomePage(LocalizedText(*bundle, "(STR_WELCOME_DIALOG_TITLE)"), showAgain,
                                          "file://" + page);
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
