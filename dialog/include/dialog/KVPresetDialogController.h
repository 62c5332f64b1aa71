#pragma once
// The preset dialog in its four modes: add the current settings as a preset, edit a preset's
// name, category, creator and description, rename it, or import preset files into a category.
// The dialog checks what the user typed; every change on disk and in the preset tree is the
// model's. A name the library refuses, a declined replace or a write that fails brings the dialog
// back with the texts as typed.

#include <deque>
#include <memory>
#include <string>

#include "dialog/DialogBaseController.h"
#include "dialog/LumakNativeControls.h"
#include "platform/PropertyList.h"

class KV2PresetDialogMac;
class KVMainDialogModel;
class KVPreviewImageSource;

class KVPresetDialogController : public DialogBaseController {
public:
    enum Mode { kAdd = 0, kEdit = 1, kRename = 2, kImport = 3 };
    static constexpr size_t kNameLimit = 32;
    static constexpr size_t kCreatorLimit = 32;
    static constexpr size_t kDescriptionLimit = 200;

    KVPresetDialogController();
    ~KVPresetDialogController() override;

    void SetModel(KVMainDialogModel* model) { model_ = model; }
    void SetMode(int mode) { mode_ = mode; }

    // 86 opens the presets folder; 124 non-zero when the typed name exists in the chosen
    // category; 125 the category pop-up's choice; 127 the field limit (value: 0 name, 1 creator,
    // 2 description), 1 when the field was cut.
    long HandleMessage(int message, long value, double extra) override;

    // The preset's category and name in edit and rename mode, null handles otherwise. 0, or 1002
    // (logged) without a window.
    int Init(const plat::Plist& category, const plat::Plist& presetName);
    // Runs the dialog and performs the chosen operation; 1.
    int Run(KVPreviewImageSource* preview);

    // The replace question; true for Replace.
    bool AskShouldReplacePreset();
    // Saves one preset after the replace check: with an import path, the file copied unchanged
    // under its own name; false when declined or refused.
    bool CreatePreset(const plat::Plist& category, const char* name, const char* creator,
                      const char* description, const char* importPath, KVPreviewImageSource* preview);

    long OnCheckTextFieldValidity(long field);
    long OnCategoryPopUpSelection();
    long OnCheckPresetExistence();

private:
    void FillCategories();
    void InsertCategory(const plat::Plist& category, int index);
    void ReselectRemembered();
    void ReadPresetTexts();
    plat::Plist ChosenCategory() const;
    // True when the dialog is done; false brings it back.
    bool Perform(KVPreviewImageSource* preview);
    bool PerformAdd(const plat::Plist& category, const std::string& name, KVPreviewImageSource* preview);
    bool PerformEdit(const plat::Plist& category, const std::string& name);
    bool PerformRename(const std::string& name);
    void PerformImport(const plat::Plist& category, KVPreviewImageSource* preview);
    void CloseWindow();

    KVMainDialogModel* model_ = nullptr;
    int mode_ = kAdd;
    std::unique_ptr<KV2PresetDialogMac> window_;
    LumakNativePopUpButton categoryPopUp_;
    LumakNativeTextField nameField_;
    LumakNativeTextField creatorField_;
    LumakNativeTextField descriptionField_;
    LumakNativeButton okButton_;
    plat::Plist category_;
    plat::Plist presetName_;
    // The handles the pop-up's items carry; a deque keeps their addresses.
    std::deque<plat::Plist> itemCategories_;
    int rememberedIndex_ = -1;
};
