/*
 * Connects the palette window to the shared palette model. Control events arrive in HandleMessage
 * as numbered messages, and their handlers change the model, the preset details or the modal
 * session. Init has to succeed before Run, because it creates the window, binds the control
 * wrappers and registers this object for events. Run then blocks until a button handler ends the
 * session with a code, and lets the window go. Handlers that change the model return early while
 * Init has not set it.
 */
#include "conduit/KVPaletteController.h"

#include "conduit/KVPaletteModel.h"
#include "conduit/LKVPresetModel.h"
#include "conduit/MainPalette.h"
#include "platform/Bundle.h"
#include "platform/OpenWithDefaultApp.h"
#include "platform/SpecialFolders.h"
#include "shared/LumakErrors.h"
#include "shared/LumakStringUtils.h"
#include "ui/Modal.h"

namespace {

constexpr int kErrorNoPalette = 1002;
constexpr int kErrorHelpNotOpened = 1016;

// Owned here and created on demand; a call to SharedInstance after Destroy makes a fresh
// controller with no window.
KVPaletteController* gShared = nullptr;

std::string Localized(const char* key) { return LumakStringUtils::GetUTF8Ex(key, plat::Bundle::Main().get()); }

} // namespace

KVPaletteController* KVPaletteController::SharedInstance()
{
    if (!gShared)
        gShared = new KVPaletteController();
    return gShared;
}

void KVPaletteController::Destroy()
{
    delete gShared;
    gShared = nullptr;
}

KVPaletteController::KVPaletteController() = default;

KVPaletteController::~KVPaletteController() { ReleaseWindow(); }

// The meaning of value depends on the message: a menu tag, a checkbox state, or nothing. The three
// edit-mode messages carry the mode in the message number itself, which is why 0, 1 and 2 are
// written out below. The result is 0 even for unknown messages and while the controller is
// disabled.
long KVPaletteController::HandleMessage(int message, long value, double)
{
    if (!enabled)
        return 0;
    switch (message) {
    case kPaletteColorSpaceChanged:
        OnColorSpaceChanged(value);
        break;
    case kPaletteFileFormatChanged:
        OnFileFormatChanged(value);
        break;
    case kPaletteBitDepthChanged:
        OnBitDepthChanged(value);
        break;
    case kPaletteEditWithAppChanged:
        OnEditAppChanged(value);
        break;
    case kPaletteApplyPreset:
        OnApplyPreset();
        break;
    case kPaletteOpen:
        OnOpenButton();
        break;
    case kPaletteCancel:
        OnCancelButton();
        break;
    case kPaletteStackWithOriginalChanged:
        OnStackWithOriginal(value);
        break;
    case kPaletteEditOriginal:
        OnEditModeChanged(0);
        break;
    case kPaletteEditCopyWithAdjustments:
        OnEditModeChanged(1);
        break;
    case kPalettePresetSelectionChanged:
        OnPresetSelectionChanged();
        break;
    case kPaletteMainDialogVisible:
        OnMainDialogVisible();
        break;
    case kPaletteSearchTextChanged:
        OnSearchTextChanged();
        break;
    case kPaletteHelp:
        OnHelpButton();
        break;
    case kPaletteEditAsSmartObject:
        OnEditModeChanged(2);
        break;
    default:
        break;
    }
    return 0;
}

int KVPaletteController::Init()
{
    model_ = KVPaletteModel::SharedInstance();
    if (!model_) {
        LUMAK_LOG_ERROR(kErrorNoPalette);
        return kErrorNoPalette;
    }
    window_ = MainPalette::init(model_);
    if (!window_) {
        LUMAK_LOG_ERROR(kErrorNoPalette);
        return kErrorNoPalette;
    }
    window_->setEventHandler(this);
    // Binding comes before the refresh, since RefreshFromModel writes through the wrappers and
    // reads the list's selection.
    BindWrappers();
    RefreshFromModel();
    return 0;
}

// Serves for attaching and detaching alike: without a window each outlet is null, and Init then
// leaves the wrapper with no control.
void KVPaletteController::BindWrappers()
{
    const MainPalette* window = window_.get();
    const auto outlet = [window](const char* name) { return window ? window->Outlet(name) : nullptr; };
    searchField_.Init(outlet("SearchField"));
    presetList_.Init(outlet("PresetList"));
    // The model is touched only while a window exists. That lets the destructor come through here
    // after KVPaletteModel::Destroy, the order in which KVPaletteMain tears things down.
    presetList_.SetDataSource(window ? model_->NewPresetDataSource() : nullptr);
    if (window) {
        presetList_.Fill();
        presetList_.ReloadData();
        presetList_.SelectedItem(window->PresetListWrapper().SelectedRow());
    }
    description_.Init(outlet("DescriptionTextBox"));
    preview_.Init(outlet("PresetPreviewView"));
    noPreviewText_.Init(outlet("NoPreviewText"));
    noPreviewText_.StringValue("");
    cancelButton_.Init(outlet("CancelButton"));
    openButton_.Init(outlet("OpenButton"));
    applyPresetButton_.Init(outlet("ApplyPresetButton"));
    editOriginalRadio_.Init(outlet("EditOriginalRadioButton"));
    editCopyRadio_.Init(outlet("EditCopyWithAdjRadioButton"));
    editAsSmartObjectRadio_.Init(outlet("EditAsSmartObjectRadioButton"));
    fileFormatLabel_.Init(outlet("FileFormatLabel"));
    colorSpaceLabel_.Init(outlet("ColorSpaceLabel"));
    bitDepthLabel_.Init(outlet("BitDepthLabel"));
    editWithAppLabel_.Init(outlet("EditWithAppLabel"));
    fileFormatPopUp_.Init(outlet("FileFormatComboBox"));
    colorSpacePopUp_.Init(outlet("ColorSpaceComboBox"));
    bitDepthPopUp_.Init(outlet("BitDepthComboBox"));
    editWithPopUp_.Init(outlet("EditWithComboBox"));
    stackWithOriginalCheckBox_.Init(outlet("StackWithOrigCheckBox"));
}

void KVPaletteController::ReleaseWindow()
{
    // The wrappers forget the controls before the window that owns them goes.
    window_.reset();
    BindWrappers();
}

// Good for one session per Init: the window is released afterwards, so a second call returns the
// cancel code at once.
int KVPaletteController::Run()
{
    if (!window_)
        return kPaletteCancelledCode;
    const int code = window_->doModal();
    ReleaseWindow();
    return code;
}

void KVPaletteController::RefreshFromModel()
{
    if (!model_)
        return;
    // Depends on the list's selection, not on the model, so the row has to be set before this
    // method is called.
    applyPresetButton_.Enabled(LKVPresetModel::ItemIsPreset(presetList_.SelectedItem()));
    editOriginalRadio_.Selected(model_->EditTarget == 0);
    editCopyRadio_.Selected(model_->EditTarget == 1);
    editAsSmartObjectRadio_.Selected(model_->EditTarget == 2);
    // Tag 2 of the format menu has no FileFormat value of its own. The model keeps it as the
    // EditAsSmartObject flag with FileFormat 0, and OnFileFormatChanged does the reverse mapping.
    fileFormatPopUp_.SelectItemWithTag(model_->EditAsSmartObject ? 2 : model_->FileFormat);
    colorSpacePopUp_.SelectItemWithTag(model_->ColorSpace);
    bitDepthPopUp_.SelectItemWithTag(model_->BitDepth);
    editWithPopUp_.SelectItemWithTag(model_->EditWithApp);
    stackWithOriginalCheckBox_.Selected(model_->StackWithOriginal);
    // The options only apply to a copy made with the catalogue's adjustments.
    const bool options = model_->EditTarget == 1;
    for (LumakControlWrapper* control : std::initializer_list<LumakControlWrapper*>{
             &fileFormatLabel_, &colorSpaceLabel_, &bitDepthLabel_, &editWithAppLabel_, &fileFormatPopUp_,
             &colorSpacePopUp_, &bitDepthPopUp_, &editWithPopUp_, &stackWithOriginalCheckBox_})
        control->Enabled(options);
}

void KVPaletteController::OnPresetSelectionChanged()
{
    if (!model_)
        return;
    const plat::Plist item = presetList_.SelectedItem();
    if (LKVPresetModel::ItemIsPreset(item))
        ShowPresetDetails(item);
    else
        ShowNoPreset();
}

// Called only with an item that passed ItemIsPreset and with a model set. Author and description
// are left out, label included, when empty.
void KVPaletteController::ShowPresetDetails(const plat::Plist& preset)
{
    applyPresetButton_.Enabled(true);
    std::string text;
    if (const std::string author = LKVPresetModel::GetPresetAuthor(preset); !author.empty())
        text += Localized("STR_AUTHOR_COLON") + author + "\n";
    if (const std::string description = LKVPresetModel::GetPresetDescription(preset); !description.empty())
        text += Localized("STR_DESC_COLON") + description;
    description_.StringValue(text);
    // Selecting a preset is enough to put it in the model; the Apply and Open handlers do not look
    // at the list again.
    model_->SetPreset(LKVPresetModel::GetPresetPath(preset).c_str());
    const plat::Plist previewData = LKVPresetModel::GetPresetPreviewImageData(preset);
    if (!previewData.isNull()) {
        noPreviewText_.StringValue("");
        preview_.Show();
        preview_.SetImageWithData(previewData);
    } else {
        noPreviewText_.StringValue(Localized("STR_NO_PRESET_PREVIEW"));
        preview_.Hide();
    }
}

void KVPaletteController::ShowNoPreset()
{
    applyPresetButton_.Enabled(false);
    description_.StringValue(Localized("STR_SELECT_PRESET"));
    // With a category or nothing selected the model falls back to the last used preset, so a path
    // from an earlier selection does not linger.
    model_->SetPreset(KVPaletteModel::GetDefaultPreset().c_str());
    noPreviewText_.StringValue("");
    preview_.Hide();
}

void KVPaletteController::OnSearchTextChanged()
{
    if (!model_)
        return;
    const std::string text = searchField_.StringValue();
    if (text.empty()) {
        model_->PresetModel()->ClearSearch();
        presetList_.ReloadData();
        return;
    }
    model_->PresetModel()->PerformSearch(text.c_str());
    presetList_.ShowSearchResults();
    // The results may have another row selected, so the details and the model's preset are brought
    // into line with it. Clearing the search only reloads the list.
    OnPresetSelectionChanged();
}

int KVPaletteController::OnHelpButton()
{
    std::string share;
    // A missing support folder counts as nothing to open and gives 0 without a log entry; 1016 is
    // kept for a file that would not open.
    if (!plat::FindFolder(plat::FolderDomain::Local, plat::kApplicationSupportFolder, share))
        return 0;
    if (plat::OpenFile(share + "/" + Localized("STR_HELP_FILE_PATH")))
        return 0;
    LumakErrors::LogEntry("KVPaletteController::OnHelpButton> ERROR: Help file not launched\n");
    return kErrorHelpNotOpened;
}

// Only gives up the window; the model's values stay as they are.
void KVPaletteController::FactoryDefaults() { ReleaseWindow(); }

void KVPaletteController::OnColorSpaceChanged(long tag)
{
    if (model_)
        model_->ColorSpace = static_cast<int>(tag);
}

void KVPaletteController::OnFileFormatChanged(long tag)
{
    if (!model_)
        return;
    // Tag 1 gives FileFormat 1 with the flag off; tag 2 gives FileFormat 0 with the flag on.
    model_->EditAsSmartObject = tag == 2;
    model_->FileFormat = tag == 2 ? 0 : static_cast<int>(tag);
}

void KVPaletteController::OnBitDepthChanged(long tag)
{
    if (model_)
        model_->BitDepth = static_cast<int>(tag);
}

void KVPaletteController::OnEditAppChanged(long tag)
{
    if (model_)
        model_->EditWithApp = static_cast<int>(tag);
}

void KVPaletteController::OnStackWithOriginal(long value)
{
    if (model_)
        model_->StackWithOriginal = value == 1;
}

void KVPaletteController::OnEditModeChanged(int mode)
{
    if (!model_)
        return;
    model_->SetEditMode(mode);
    // The mode decides whether the copy options are enabled: after mode 0 or 2 the refresh turns
    // off all nine of those controls, after mode 1 it turns them on.
    RefreshFromModel();
}

// Differs from OnOpenButton only in ShowUI. Neither ShowUI nor UsePreset is among the keys Store
// writes; they stay in the model until SaveAsXMLFile puts them in the answer.
void KVPaletteController::OnApplyPreset()
{
    if (!model_)
        return;
    model_->UsePreset = true;
    model_->ShowUI = false;
    model_->Store();
    EndModal(0);
}

void KVPaletteController::OnOpenButton()
{
    if (!model_)
        return;
    model_->UsePreset = true;
    model_->ShowUI = true;
    model_->Store();
    EndModal(0);
}

// Skips Store, so changes made in the palette stay in memory and the saved settings keep their
// earlier values.
void KVPaletteController::OnCancelButton() { EndModal(kPaletteCancelledCode); }

void KVPaletteController::OnMainDialogVisible()
{
    // The first row is selected before the refresh because the Apply button's state is worked out
    // from the selection.
    presetList_.SelectedItem(0);
    RefreshFromModel();
}

void KVPaletteController::EndModal(int code)
{
    // A button message that arrives while no modal session runs is ignored, as there is nothing to
    // stop.
    if (ui::RunningSessions() > 0)
        ui::stopModal(code);
}
