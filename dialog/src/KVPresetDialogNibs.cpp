/*
 * Describes the preset dialogs in code: one for saving a preset, one for importing files and one
 * for naming a new category. Register enters a builder for each under its name, and the builder
 * later fills an empty window with rows of controls. Control names such as "_okButton" are the
 * keys by which the controls are identified, so they must stay in step with the code that looks
 * them up.
 */
#include "dialog/KVPresetDialogNibs.h"

#include "ui/Builders.h"

namespace KVPresetDialogNibs {
namespace {

using ui::ControlKind;

void AddCategoryRow(ui::Window& window)
{
    window.Add(ControlKind::Label, "_categoryLabel", "Category:");
    ui::Control& popUp = window.Add(ControlKind::PopUp, "_categoryPopUpButton");
    // These two must stay last and in this order: KVPresetDialogController recognises them by
    // their distance from the end and inserts categories in front of them.
    popUp.AddItem(kSeparatorTitle);
    popUp.AddItem(kNewCategoryTitle);
    window.NewRow();
}

void AddField(ui::Window& window, const char* label, const char* outlet)
{
    // The label's name is derived from its field's, as in "_creatorTextFieldLabel", which keeps
    // the two distinct.
    window.Add(ControlKind::Label, std::string(outlet) + "Label", label);
    window.Add(ControlKind::TextField, outlet);
    window.NewRow();
}

void AddButtons(ui::Window& window, const char* okTitle)
{
    window.Add(ControlKind::Button, "_openPresetsFolderButton", "Show Presets Folder");
    window.Add(ControlKind::Button, "_cancelButton", "Cancel");
    window.Add(ControlKind::Button, "_okButton", okTitle);
    window.SetDefaultButton("_okButton");
}

bool BuildPresetDialog(ui::Window& window)
{
    // The title and the "Save" button suit a new preset; the controller replaces both texts when
    // editing or renaming.
    window.SetTitle("Save Preset");
    AddCategoryRow(window);
    AddField(window, "Name:", "_presetNameTextField");
    AddField(window, "Creator:", "_creatorTextField");
    AddField(window, "Description:", "_descriptionTextField");
    AddButtons(window, "Save");
    return true;
}

// The panel's file list is a field of quoted paths, the form a file dialog gives several
// chosen files in.
bool BuildPresetCategoryView(ui::Window& window)
{
    // There are no name, creator or description fields here, because each preset is named after
    // its file.
    window.SetTitle("Import Presets");
    window.Add(ControlKind::Label, "_promptLabel", "Import");
    window.NewRow();
    window.Add(ControlKind::Label, "_importPathsTextFieldLabel", "Files:");
    window.Add(ControlKind::TextField, "_importPathsTextField");
    window.Add(ControlKind::Button, "_chooseFilesButton", "Choose…");
    window.NewRow();
    AddCategoryRow(window);
    AddButtons(window, "Import");
    return true;
}

bool BuildCreateCategoryDialog(ui::Window& window)
{
    window.SetTitle("New Category");
    AddField(window, "Category name:", "_categoryNameTextField");
    window.Add(ControlKind::Button, "_cancelButton", "Cancel");
    window.Add(ControlKind::Button, "_okButton", "OK");
    window.SetDefaultButton("_okButton");
    return true;
}

} // namespace

void Register()
{
    // The initialiser of a local static runs once, so repeated calls to Register do not add the
    // builders again.
    static const bool registered = [] {
        ui::RegisterBuilder(kPresetDialog, BuildPresetDialog);
        ui::RegisterBuilder(kPresetCategoryView, BuildPresetCategoryView);
        ui::RegisterBuilder(kCreateCategoryDialog, BuildCreateCategoryDialog);
        return true;
    }();
    (void)registered;
}

} // namespace KVPresetDialogNibs
