/*
 * Runs one modal dialog that adds, edits, renames or imports presets, depending on mode_. Init
 * creates the window, binds the control wrappers and fills the category pop-up; Run then repeats
 * the modal loop until the user cancels or Perform reports that the dialog may close. While it is
 * open, the window sends its events to HandleMessage, which keeps the pop-up selection and the
 * text lengths valid. The model does the work on the presets themselves, and Run tears the window
 * down at the end.
 */
#include "dialog/KVPresetDialogController.h"

#include <filesystem>

#include "dialog/KV2PresetDialogMac.h"
#include "dialog/KVCreateCategoryDialogController.h"
#include "dialog/KVPresetDialogTexts.h"
#include "dialog/KVPresetFieldLimit.h"
#include "dialog/LumakConfirmationDialogController.h"
#include "engine/KVMainDialogModel.h"
#include "engine/KVPresetFiles.h"
#include "engine/KVPresetTree.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"
#include "shared/LumakUtils.h"

using KVPresetDialogTexts::Text;

namespace {

constexpr int kOK = 1;
constexpr int kShowPresetsFolder = 86;
constexpr int kPresetExists = 124;
constexpr int kCategoryChosen = 125;
constexpr int kFieldEdited = 127;

// The result points into text, so the caller must keep that string alive while the pointer is in
// use.
const char* NoneWhenEmpty(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

std::string TextOf(const plat::Plist& string)
{
    return string.type() == plat::PlistType::String ? string.stringValue() : std::string();
}

} // namespace

KVPresetDialogController::KVPresetDialogController() = default;

KVPresetDialogController::~KVPresetDialogController() = default;

long KVPresetDialogController::HandleMessage(int message, long value, double)
{
    // Run sets this just before the modal loop; while it is false, events from the window are
    // ignored.
    if (!enabled)
        return 0;
    switch (message) {
    case kShowPresetsFolder:
        KVMainDialogModel::ShowPresetsFolder();
        return 0;
    case kPresetExists:
        return OnCheckPresetExistence();
    case kCategoryChosen:
        return OnCategoryPopUpSelection();
    case kFieldEdited:
        return OnCheckTextFieldValidity(value);
    default:
        return 0;
    }
}

int KVPresetDialogController::Init(const plat::Plist& category, const plat::Plist& presetName)
{
    window_ = KV2PresetDialogMac::initForImport(mode_ == kImport);
    if (!window_) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
    window_->setEventHandler(this);
    category_ = category;
    presetName_ = presetName;
    categoryPopUp_.Init(window_->categoryPopUpButton());
    nameField_.Init(window_->presetNameTextField());
    creatorField_.Init(window_->creatorTextField());
    descriptionField_.Init(window_->descriptionTextField());
    okButton_.Init(window_->okButton());

    nameField_.StringValue(mode_ == kAdd ? "My Preset" : TextOf(presetName_).c_str());
    // A rename changes nothing but the name, so the other controls are shown but locked. Perform
    // relies on this when it ignores the chosen category in this mode.
    if (mode_ == kRename) {
        categoryPopUp_.Enabled(false);
        creatorField_.Enabled(false);
        descriptionField_.Enabled(false);
    }
    FillCategories();
    if (mode_ == kEdit || mode_ == kRename)
        ReadPresetTexts();
    return 0;
}

void KVPresetDialogController::FillCategories()
{
    const plat::Plist categories = model_ ? model_->GetPresetCategories() : plat::Plist::array();
    for (size_t i = 0; i < categories.count(); ++i) {
        const int index = static_cast<int>(i);
        InsertCategory(categories.at(i), index);
        // Compared by identity, not by name, so category_ must be an object from the model's own
        // tree. An equal copy would not match, and the first category would be selected instead.
        if (categories.at(i).sameObject(category_))
            rememberedIndex_ = index;
    }
    if (categories.count() == 0) {
        // With no category there is nowhere to save, so OK stays off until
        // OnCategoryPopUpSelection has created one.
        rememberedIndex_ = -1;
        okButton_.Enabled(false);
    } else if (rememberedIndex_ < 0) {
        rememberedIndex_ = 0;
    }
    // The fixed items stay enabled: choosing the new-category command is the only way to OK
    // with an empty tree, and the separator only brings the remembered item back.
    categoryPopUp_.SelectedItem(rememberedIndex_);
}

void KVPresetDialogController::InsertCategory(const plat::Plist& category, int index)
{
    itemCategories_.push_back(category);
    categoryPopUp_.InsertItemTextAtIndex(KVPresetTree::CategoryName(category).c_str(), index);
    // The pop-up item keeps the address of the stored element, which ChosenCategory reads back
    // later. Elements of itemCategories_ must therefore not move or be removed while the window is
    // open. Their order there need not match the pop-up's, since the lookup goes through the
    // pointer.
    categoryPopUp_.ItemReferenceAtIndex(&itemCategories_.back(), index);
}

void KVPresetDialogController::ReadPresetTexts()
{
    plat::Plist author;
    plat::Plist description;
    // If the texts cannot be read the two fields are left as they are, and the dialog can still be
    // used.
    if (model_ && model_->CopyAuthorAndDescription(category_, presetName_, &author, &description) == 0) {
        creatorField_.StringValue(TextOf(author).c_str());
        descriptionField_.StringValue(TextOf(description).c_str());
    }
    const bool edit = mode_ == kEdit;
    window_->setWindowTitle(edit ? Text("(STR_EDIT_PRESET_TITLE)", "Edit Preset").c_str()
                                 : Text("(STR_RENAME_PRESET_TITLE)", "Rename Preset").c_str());
    okButton_.SetTitle(edit ? Text("(STR_EDIT_PRESET_OK_BUTTON)", "Save").c_str()
                            : Text("(STR_RENAME_PRESET_OK_BUTTON)", "Rename").c_str());
}

long KVPresetDialogController::OnCheckTextFieldValidity(long field)
{
    LumakNativeTextField* fields[] = {&nameField_, &creatorField_, &descriptionField_};
    const size_t limits[] = {kNameLimit, kCreatorLimit, kDescriptionLimit};
    if (field < 0 || field > 2)
        return 0;
    LumakNativeTextField& target = *fields[field];
    // The limit counts characters, while the caret is a byte offset. The surplus is taken from
    // just before the caret, where the user has typed or pasted: limit 5, text "abcdefg" and caret
    // 7 give "abcde" and caret 5. Multi-byte characters are removed whole.
    const KVFieldCut cut = LimitFieldText(target.StringValue(), target.InsertionPoint(), limits[field]);
    if (!cut.overLimit)
        return 0;
    target.StringValue(cut.text.c_str());
    target.InsertionPoint(cut.caret);
    LumakUtils::beep();
    return 1;
}

long KVPresetDialogController::OnCategoryPopUpSelection()
{
    const int count = categoryPopUp_.NumberOfItems();
    const int selected = categoryPopUp_.SelectedItem();
    // The last two items are fixed, so they are found by counting from the end. With 3 categories
    // there are 5 items: 3 is the separator and 4 is the new-category command. Neither is a valid
    // choice, so the remembered category is selected again unless a new one gets created.
    if (selected == count - 2) {
        ReselectRemembered();
        return 0;
    }
    if (selected != count - 1) {
        rememberedIndex_ = selected;
        return 0;
    }
    KVCreateCategoryDialogController dialog(model_);
    if (dialog.Init() != 0 || dialog.Run() != kOK) {
        ReselectRemembered();
        return 0;
    }
    const plat::Plist category = model_->CreateCategory(plat::Plist::string(dialog.CategoryName()));
    if (category.isNull()) {
        KVPresetDialogTexts::ReportFailure("(STR_CATEGORY_NOT_CREATED)", "The category could not be created:", dialog.CategoryName(), kLumakErrUnavailable);
        ReselectRemembered();
        return 0;
    }
    // The count was taken before the insertion, so count - 2 is the separator's old place. With 3
    // categories the new one becomes item 3, and the separator and the command move to 4 and 5.
    InsertCategory(category, count - 2);
    rememberedIndex_ = count - 2;
    categoryPopUp_.SelectedItem(rememberedIndex_);
    okButton_.Enabled(true);
    return 0;
}

void KVPresetDialogController::ReselectRemembered() { categoryPopUp_.SelectedItem(rememberedIndex_); }

long KVPresetDialogController::OnCheckPresetExistence()
{
    const plat::Plist category = ChosenCategory();
    return model_ && !category.isNull() && model_->PresetExists(category, nameField_.StringValue().c_str()) ? 1 : 0;
}

plat::Plist KVPresetDialogController::ChosenCategory() const
{
    const void* item = categoryPopUp_.ItemReferenceAtIndex(categoryPopUp_.SelectedItem());
    // An item without a reference, such as one InsertCategory did not add, gives a null category,
    // which the callers test for.
    return item ? *static_cast<const plat::Plist*>(item) : plat::Plist();
}

bool KVPresetDialogController::AskShouldReplacePreset()
{
    LumakConfirmationDialogController question;
    question.SetDialogTitle(Text("(STR_DUPLICATE_PRESET_TITLE)", "A preset of this name already exists.").c_str());
    question.SetDescription(
        Text("(STR_DUPLICATE_PRESET_INFO_TEXT)", "Do you want to replace it? Its settings will be lost.").c_str());
    question.SetDefaultButtonTitle(Text("(STR_DUPLICATE_PRESET_REPLACE_BUTTON)", "Replace").c_str());
    question.SetAlternateButtonTitle(Text("(STR_CANCEL_BUTTON)", "Cancel").c_str());
    return question.DoModal() == LumakConfirmationDialogController::kDefault;
}

int KVPresetDialogController::Run(KVPreviewImageSource* preview)
{
    enabled = true;
    if (!window_)
        return 1;
    // Perform returns false when the user should try again, for example after a refused name or a
    // failed save. The same window then opens again with its fields as they were left.
    while (window_->doModal() == kOK && !Perform(preview)) {
    }
    CloseWindow();
    return 1;
}

void KVPresetDialogController::CloseWindow()
{
    window_->endModal();
    // The wrappers are detached first because they refer to controls that go away with the window.
    for (LumakControlWrapper* wrapper :
         std::initializer_list<LumakControlWrapper*>{&categoryPopUp_, &nameField_, &creatorField_, &descriptionField_, &okButton_})
        wrapper->Init(nullptr);
    window_.reset();
}

bool KVPresetDialogController::Perform(KVPreviewImageSource* preview)
{
    const plat::Plist category = ChosenCategory();
    // True here means only that the dialog may close, not that anything was saved. A rename passes
    // without a category because it works on category_.
    if (!model_ || (mode_ != kRename && category.isNull()))
        return true;
    // Handled before the name check, since imported presets take their names from their files and
    // not from the name field.
    if (mode_ == kImport) {
        PerformImport(category, preview);
        return true;
    }
    const std::string name = nameField_.StringValue();
    if (!IsValidPresetName(name)) {
        KVPresetDialogTexts::RefuseName(false, name);
        return false;
    }
    switch (mode_) {
    case kAdd:
        return PerformAdd(category, name, preview);
    case kEdit:
        return PerformEdit(category, name);
    case kRename:
        return PerformRename(name);
    default:
        return true;
    }
}

bool KVPresetDialogController::PerformAdd(const plat::Plist& category, const std::string& name,
                                          KVPreviewImageSource* preview)
{
    if (model_->PresetExists(category, name.c_str()) && !AskShouldReplacePreset())
        return false;
    // Named variables, because NoneWhenEmpty hands out pointers into them that must last through
    // SavePreset.
    const std::string creator = creatorField_.StringValue();
    const std::string description = descriptionField_.StringValue();
    const int result =
        model_->SavePreset(category, name.c_str(), NoneWhenEmpty(creator), NoneWhenEmpty(description), preview, nullptr);
    if (result != 0)
        KVPresetDialogTexts::ReportFailure("(STR_PRESET_NOT_SAVED)", "The preset could not be saved:", name, result);
    return result == 0;
}

bool KVPresetDialogController::PerformEdit(const plat::Plist& category, const std::string& name)
{
    // Without this test, saving under the same name in the same category would find the preset
    // itself and ask whether to replace it. Changing either the name or the category makes it a
    // move, and then the target is checked.
    const bool inPlace = category.sameObject(category_) && name == TextOf(presetName_);
    if (!inPlace && model_->PresetExists(category, name.c_str()) && !AskShouldReplacePreset())
        return false;
    const int result = model_->MovePreset(category_, presetName_, category, name.c_str(),
                                          creatorField_.StringValue().c_str(),
                                          descriptionField_.StringValue().c_str());
    if (result != 0)
        KVPresetDialogTexts::ReportFailure("(STR_PRESET_NOT_SAVED)", "The preset could not be saved:", name, result);
    return result == 0;
}

bool KVPresetDialogController::PerformRename(const std::string& name)
{
    // An unchanged name counts as done; going on would report the preset as a duplicate of itself.
    if (name == TextOf(presetName_))
        return true;
    if (model_->PresetExists(category_, name.c_str()) && !AskShouldReplacePreset())
        return false;
    const int result = model_->RenamePreset(category_, presetName_, name.c_str());
    if (result != 0)
        KVPresetDialogTexts::ReportFailure("(STR_PRESET_NOT_RENAMED)", "The preset could not be renamed:", name, result);
    return result == 0;
}

void KVPresetDialogController::PerformImport(const plat::Plist& category, KVPreviewImageSource* preview)
{
    const std::vector<std::string> paths = window_->importPaths();
    // The result is ignored on purpose of the loop: a file that is refused, declined or fails has
    // had its own message or question, and the remaining files are still imported.
    for (const std::string& path : paths)
        CreatePreset(category, nullptr, nullptr, nullptr, path.c_str(), preview);
}

bool KVPresetDialogController::CreatePreset(const plat::Plist& category, const char* name, const char* creator,
                                            const char* description, const char* importPath,
                                            KVPreviewImageSource* preview)
{
    const bool importing = importPath && *importPath;
    // The preset is named after the file without folder and last extension, so
    // "/tmp/Soft.Glow.ext" becomes "Soft.Glow".
    const std::string presetName =
        importing ? std::filesystem::path(importPath).stem().string() : std::string(name ? name : "");
    if (!IsValidPresetName(presetName)) {
        KVPresetDialogTexts::RefuseName(false, importing ? std::string(importPath) : presetName);
        return false;
    }
    if (model_->PresetExists(category, presetName.c_str()) && !AskShouldReplacePreset())
        return false;
    // An import passes no creator or description, even if the caller gave them; the file's path
    // goes in their place.
    const int result = importing ? model_->SavePreset(category, presetName.c_str(), nullptr, nullptr, preview, importPath)
                                 : model_->SavePreset(category, presetName.c_str(), creator, description, preview, nullptr);
    if (result != 0)
        KVPresetDialogTexts::ReportFailure("(STR_PRESET_NOT_IMPORTED)", "The preset file could not be imported:", importing ? importPath : presetName, result);
    return result == 0;
}
