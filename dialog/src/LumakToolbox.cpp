/*
 * Shows three modal windows: an about box, an update notice and a welcome page. Each goes through
 * Load, which registers the builders, makes the window and wires its closing, and then through
 * Run, which blocks until the modal session stops. Titles and texts come from the bundle's strings
 * and info values, with fallbacks when there is no bundle. When a window cannot be loaded, the
 * functions return without showing anything.
 */
#include "dialog/LumakToolbox.h"

#include <memory>

#include "platform/Bundle.h"
#include "ui/Builders.h"
#include "ui/Modal.h"

namespace {

constexpr int kOK = 1;
// Wide enough for the title bar to show "About" and the product's name whole.
constexpr int kAboutWidth = 360;

void RegisterWindows()
{
    // The static's initializer runs on the first call only, so later loads do not register again
    // and replace builders already in place.
    static const bool registered = [] {
        const auto message = [](ui::Window& window) {
            window.Add(ui::ControlKind::Label, "_text");
            window.NewRow();
            window.Add(ui::ControlKind::Button, "_ok", "OK");
            window.SetDefaultButton("_ok");
            return true;
        };
        // Outlet names here must match those the functions below look up; Load itself needs "_ok"
        // in every window.
        ui::RegisterBuilder(kLumakAboutBoxName, [](ui::Window& window) {
            for (const char* line : {"_product", "_version", "_maker"}) {
                window.Add(ui::ControlKind::Label, line);
                window.NewRow();
            }
            window.Add(ui::ControlKind::Button, "_ok", "OK");
            window.SetDefaultButton("_ok");
            window.SetContentSize(kAboutWidth, 0);
            return true;
        });
        ui::RegisterBuilder(kLumakUpdateCheckName, message);
        ui::RegisterBuilder(kLumakWelcomePageName, [](ui::Window& window) {
            window.Add(ui::ControlKind::Page, "_page");
            window.NewRow();
            window.Add(ui::ControlKind::CheckBox, kLumakShowAgainName, "Show this page at launch");
            window.Add(ui::ControlKind::Button, "_ok", "OK");
            window.SetDefaultButton("_ok");
            return true;
        });
        return true;
    }();
    (void)registered;
}

std::string Localized(const char* bundleIdentifier, const char* table, const char* key, const char* fallback)
{
    // A null or unknown identifier leaves no bundle, and the fallback is returned as it stands; a
    // null table is passed on as an empty name.
    std::shared_ptr<plat::Bundle> bundle = bundleIdentifier ? plat::Bundle::WithIdentifier(bundleIdentifier) : nullptr;
    return bundle ? bundle->localizedString(key, fallback, table ? table : "") : fallback;
}

std::string InfoText(const char* bundleIdentifier, const char* key)
{
    std::shared_ptr<plat::Bundle> bundle = bundleIdentifier ? plat::Bundle::WithIdentifier(bundleIdentifier) : nullptr;
    plat::Plist value = bundle ? bundle->infoValue(key) : plat::Plist();
    // A missing bundle or a value of another plist type yields an empty string, so the about box
    // then shows just "Version ".
    return value.type() == plat::PlistType::String ? value.stringValue() : std::string();
}

std::unique_ptr<ui::Window> Load(const char* nibName, const std::string& title)
{
    RegisterWindows();
    std::unique_ptr<ui::Window> window = ui::LoadNib(nibName);
    if (!window)
        return nullptr;
    window->SetTitle(title);
    // The button, cancel and unattended paths share this one action, so each ends the modal loop
    // with the same code and callers cannot tell them apart.
    const auto close = [] { ui::stopModal(kOK); };
    window->Outlet("_ok")->SetAction([close](ui::Control&) { close(); });
    window->SetCancelAction(close);
    window->SetUnattendedAction(close);
    return window;
}

void Run(ui::Window& window)
{
    window.Center();
    ui::runModal(window);
    // Only hides the window; the caller still owns it and can read its controls afterwards.
    window.OrderOut();
}

void ShowMessage(const char* nibName, const std::string& title, const std::string& text)
{
    if (std::unique_ptr<ui::Window> window = Load(nibName, title)) {
        window->Outlet("_text")->SetText(text);
        Run(*window);
    }
}

} // namespace

void LumakAboutProduct(const char* bundleIdentifier, const char* stringsTable)
{
    std::unique_ptr<ui::Window> window =
        Load(kLumakAboutBoxName, Localized(bundleIdentifier, stringsTable, "(STR_ABOUT_TITLE)", "About"));
    if (!window)
        return;
    const std::string name = InfoText(bundleIdentifier, "CFBundleName");
    // The bundle's own name is the fallback, so a product without this string still shows its
    // CFBundleName.
    window->Outlet("_product")->SetText(Localized(bundleIdentifier, stringsTable, "(STR_ABOUT_PRODUCT)", name.c_str()));
    window->Outlet("_version")->SetText("Version " + InfoText(bundleIdentifier, "CFBundleVersion"));
    window->Outlet("_maker")->SetText(Localized(bundleIdentifier, stringsTable, "(STR_ABOUT_MAKER)", ""));
    Run(*window);
}

void LumakCheckUpdate(const char* bundleIdentifier, const char* stringsTable, bool userAsked)
{
    // Checks not asked for by the user end here, without a window.
    if (!userAsked)
        return;
    const std::string message =
        Localized(bundleIdentifier, stringsTable, "(STR_UPDATE_NO_NETWORK)",
                  "Updates cannot be checked: this version does not use the network.");
    // The version goes below the message after a blank line.
    ShowMessage(kLumakUpdateCheckName,
                Localized(bundleIdentifier, stringsTable, "(STR_UPDATE_TITLE)", "Check for Updates"),
                message + "\n\n" + InfoText(bundleIdentifier, "CFBundleVersion"));
}

int doWelcomeDialog(const std::string& title, bool showAgain, const std::string& url)
{
    std::unique_ptr<ui::Window> window = Load(kLumakWelcomePageName, title);
    // Without a window the user made no choice, so the setting passed in comes back unchanged, as
    // 1 or 0.
    if (!window)
        return showAgain;
    window->Outlet("_page")->SetText(url);
    // This reference points into the window, which lives until the function returns, so the box
    // can be read after Run.
    ui::Control& choice = *window->Outlet(kLumakShowAgainName);
    choice.SetValue(showAgain ? 1.0 : 0.0);
    Run(*window);
    return choice.Value() != 0.0 ? 1 : 0;
}
