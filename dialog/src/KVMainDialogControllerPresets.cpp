// The presets pane: the preset dialog in its four modes, delete after a confirmation, and loading
// a preset by a double click. While a nested dialog runs, the cursor timer stands still.

#include "dialog/KVMainDialogController.h"
#include "dialog/KVPresetDialogController.h"
#include "dialog/LumakConfirmationDialogController.h"
#include "engine/KVMainDialogModel.h"
#include "engine/KVPreviewImageSource.h"
#include "shared/KVStringUtils.h"
#include "shared/LumakStringUtils.h"
#include "shared/LumakUtils.h"

namespace {

// The selection in the presets list decides what the handlers act on: a string item counts as a
// preset held by its parent, and delete treats other items as categories. Adding, editing,
// renaming, importing and saving share one routine that runs the preset dialog and then reloads
// the list. Deleting asks first and changes the model only on the default button, while loading
// fills the model and then refreshes the views and panes. Handlers that open a dialog keep
// m_subDialogOpen true for as long as their scope object lives.
bool IsPreset(const plat::Plist& item)
{
    return item.type() == plat::PlistType::String;
}

std::string Localized(const char* key)
{
    return LumakStringUtils::GetLocalizedStringUTF8(plat::Plist::string(KVStringUtils::kBundleIdentifier),
                                                    plat::Plist::string(KVStringUtils::kTable),
                                                    plat::Plist::string(key));
}

// The texts that name the item hold "%@" where its name goes; the name is never read as a format.
std::string WithName(const std::string& text, const std::string& name)
{
    return LumakStringUtils::FindAndReplace(text, "%@", name);
}

// Clears the sub-dialog flag on every way out.
class SubDialogScope {
public:
    // The destructor writes false, not the value found here, so scopes must not nest: an inner one
    // would clear the flag while the outer dialog still runs.
    explicit SubDialogScope(bool& open) : open_(open) { open_ = true; }
    ~SubDialogScope() { open_ = false; }
    SubDialogScope(const SubDialogScope&) = delete;
    SubDialogScope& operator=(const SubDialogScope&) = delete;

private:
    bool& open_;
};

} // namespace

void KVMainDialogController::RunPresetDialog(int mode)
{
    SubDialogScope scope(m_subDialogOpen);
    KVPresetDialogController dialog;
    dialog.SetModel(m_model);
    dialog.SetMode(mode);
    // Edit and rename need both an item and its parent. Without them the routine returns before
    // the dialog opens or the list reloads, and the scope still clears the flag.
    if (mode == KVPresetDialogController::kEdit || mode == KVPresetDialogController::kRename) {
        const plat::Plist item = _presetsList.SelectedItem();
        const plat::Plist parent = _presetsList.ParentOfItem(item);
        if (item.isNull() || parent.isNull())
            return;
        dialog.Init(parent, item);
    } else {
        dialog.Init(plat::Plist(), plat::Plist());
    }
    // The preview renders the preset's picture once it can render the whole effect.
    dialog.Run(dynamic_cast<KVPreviewImageSource*>(m_previewView.get()));
    // The result of Run is not looked at, so the list is reloaded after a cancelled dialog too.
    _presetsList.ReloadData();
}

long KVMainDialogController::OnAddPreset(int, long, double)
{
    RunPresetDialog(KVPresetDialogController::kAdd);
    return 0;
}

long KVMainDialogController::OnEditPreset(int, long, double)
{
    RunPresetDialog(KVPresetDialogController::kEdit);
    return 0;
}

long KVMainDialogController::OnRenamePreset(int, long, double)
{
    RunPresetDialog(KVPresetDialogController::kRename);
    return 0;
}

long KVMainDialogController::OnImportPreset(int, long, double)
{
    RunPresetDialog(KVPresetDialogController::kImport);
    return 0;
}

// Uses the same add mode as OnAddPreset, but afterwards also has the preview take up the model's
// parameters.
long KVMainDialogController::OnSavePreset(int, long, double)
{
    RunPresetDialog(KVPresetDialogController::kAdd);
    m_previewView->RefreshFromModel(kRefreshParameters);
    return 0;
}

long KVMainDialogController::OnDeletePreset(int, long, double)
{
    SubDialogScope scope(m_subDialogOpen);
    const plat::Plist item = _presetsList.SelectedItem();
    if (item.isNull())
        return 0;
    const plat::Plist parent = _presetsList.ParentOfItem(item);
    const bool preset = IsPreset(item);
    // A preset is deleted out of its parent, so one without a parent ends in a beep before any
    // question is asked. A category is deleted by itself and needs no parent.
    if (preset && parent.isNull()) {
        LumakUtils::beep();
        return 0;
    }
    // A preset item is its own name, while a category keeps its name under a key.
    const std::string name = (preset ? item : item.get("name")).stringValue();
    LumakConfirmationDialogController confirmation;
    confirmation.SetDialogTitle(
        WithName(Localized(preset ? "(STR_DELETE_PRESET_TITLE)" : "(STR_DELETE_CATEGORY_TITLE)"), name).c_str());
    confirmation.SetDescription(
        WithName(Localized(preset ? "(STR_DELETE_PRESET_DESC)" : "(STR_DELETE_CATEGORY_DESC)"), name).c_str());
    confirmation.SetDefaultButtonTitle(Localized("(STR_DELETE_PRESET_DEF_BUTTON)").c_str());
    confirmation.SetAlternateButtonTitle(Localized("(STR_CANCEL_BUTTON)").c_str());
    if (confirmation.DoModal() != LumakConfirmationDialogController::kDefault)
        return 0;
    if (preset)
        m_model->DeletePreset(parent, item);
    else
        m_model->DeleteCategory(item);
    _presetsList.ReloadData();
    return 0;
}

long KVMainDialogController::OnPresetsListDoubleClick(int, long, double)
{
    const plat::Plist item = _presetsList.SelectedItem();
    if (!IsPreset(item)) {
        LumakUtils::beep();
        return 0;
    }
    // The refresh must follow the load, because the controls are filled from the model and would
    // otherwise show the previous settings.
    m_model->LoadPreset(_presetsList.ParentOfItem(item), item.stringValue().c_str());
    RefreshAllFromModel();
    return 0;
}
