/*
 * Supplies the preset dialogs with localized texts and with two kinds of message, a refused name
 * and a failed operation, which are both logged and shown in an alert.
 */
#include "dialog/KVPresetDialogTexts.h"

#include "dialog/KVErrorDialog.h"
#include "shared/KVStringUtils.h"
#include "shared/LumakErrors.h"
#include "shared/LumakUtils.h"

namespace KVPresetDialogTexts {

std::string Text(const char* key, const char* fallback)
{
    const std::string text = KVStringUtils::GetLocalizedString(plat::Plist::string(key));
    // A lookup that yields nothing, or just the key itself, counts as untranslated, so the user
    // sees the fallback instead of a raw key.
    return text.empty() || text == key ? fallback : text;
}

void RefuseName(bool category, const std::string& name)
{
    const std::string reason =
        category ? Text("(STR_BAD_CATEGORY_NAME)",
                        "A category name must not be empty, start with a dot or hold a \"/\".")
                 : Text("(STR_BAD_PRESET_NAME)",
                        "A preset name must not be empty, start with a dot or hold a \"/\".");
    LumakErrors::LogEntry("Preset dialog> refused the name \"%s\"\n", name.c_str());
    LumakUtils::beep();
    KVErrorDialog::DoAlert(("\"" + name + "\": " + reason).c_str());
}

void ReportFailure(const char* key, const char* fallback, const std::string& name, int code)
{
    // With the name "Soft" and code 5 this reads: The preset could not be saved: "Soft" (5). It is
    // logged through "%s" because a name may contain percent signs.
    const std::string message = Text(key, fallback) + " \"" + name +
                                "\" (" + std::to_string(code) + ")";
    LumakErrors::LogEntry("Preset dialog> %s\n", message.c_str());
    KVErrorDialog::DoAlert(message.c_str());
}

} // namespace KVPresetDialogTexts
