/*
 * Builds the small dialogs' windows in code, one builder function per nib name, so that
 * ui::LoadNib can find them by name. Register must run before a window is loaded, and each builder
 * adds its controls row by row under outlet names. Controllers look the controls up by those
 * names, so a renamed outlet must change on both sides.
 */
#include "dialog/DialogNibs.h"

#include "ui/Builders.h"

namespace DialogNibs {
namespace {

using ui::ControlKind;

bool BuildLaunchProgress(ui::Window& window)
{
    window.SetTitle("Kestrovane 2");
    window.Add(ControlKind::Spinner, "_progress");
    window.NewRow();
    window.Add(ControlKind::Label, "_text", " ");
    return true;
}

// The title text is a printf format with one int: 40 gives "Rendering the final image: 40% done".
// Translations or edits must keep the single %d and the doubled percent sign.
bool BuildProgressDialog(ui::Window& window)
{
    window.SetTitle("Rendering");
    // The title's text is the format of the percentage line.
    window.Add(ControlKind::Label, "_title", "Rendering the final image: %d%% done");
    window.NewRow();
    window.Add(ControlKind::ProgressBar, "_progress");
    window.NewRow();
    window.Add(ControlKind::Button, "_cancel", "Cancel");
    return true;
}

bool BuildErrorDialog(ui::Window& window)
{
    window.SetTitle("Kestrovane 2 Error");
    window.Add(ControlKind::Label, "m_errorDescTextField");
    window.NewRow();
    window.Add(ControlKind::Label, "m_errorCodeTextField");
    window.Add(ControlKind::Button, "_ok", "OK");
    window.SetDefaultButton("_ok");
    return true;
}

// The labels and buttons start without text here; whoever shows the window has to fill them in.
bool BuildConfirmation(ui::Window& window)
{
    window.SetTitle("Kestrovane 2");
    window.Add(ControlKind::Label, "_message");
    window.NewRow();
    window.Add(ControlKind::Label, "_informative");
    window.NewRow();
    window.Add(ControlKind::Button, "_other");
    window.Add(ControlKind::Button, "_alternate");
    window.Add(ControlKind::Button, "_default");
    window.SetDefaultButton("_default");
    return true;
}

bool BuildPreferences(ui::Window& window)
{
    window.SetTitle("Kestrovane 2 Preferences");
    window.Add(ControlKind::Label, "_applyToLabel", "Apply to:");
    // A choice is known by its position, 0 to 2 in the order added, so reordering these items
    // changes what a given index means.
    ui::Control& popUp = window.Add(ControlKind::PopUp, "_applyToPopUpButton");
    popUp.AddItem("New merged layer on top");
    popUp.AddItem("Rasterized duplicate of the current layer");
    popUp.AddItem("Current layer");
    window.NewRow();
    window.Add(ControlKind::Button, "_cancel", "Cancel");
    window.Add(ControlKind::Button, "_ok", "OK");
    window.SetDefaultButton("_ok");
    return true;
}

// Has no controls, so no click can end it; KV2AcknowledgeDialog closes it from a timer.
bool BuildAcknowledge(ui::Window& window)
{
    window.SetTitle("Kestrovane 2");
    return true;
}

} // namespace

void Register()
{
    // The static's initializer runs on the first call only, so repeated calls to Register add no
    // second set of builders.
    static const bool registered = [] {
        ui::RegisterBuilder(kLaunchProgress, BuildLaunchProgress);
        ui::RegisterBuilder(kProgressDialog, BuildProgressDialog);
        ui::RegisterBuilder(kErrorDialog, BuildErrorDialog);
        ui::RegisterBuilder(kConfirmation, BuildConfirmation);
        ui::RegisterBuilder(kPreferences, BuildPreferences);
        ui::RegisterBuilder(kAcknowledge, BuildAcknowledge);
        return true;
    }();
    (void)registered;
}

} // namespace DialogNibs
