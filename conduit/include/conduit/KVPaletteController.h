#pragma once
// The palette's controller: takes the window object's numbered messages, changes the palette
// model and updates the controls through their wrappers. One process-wide instance. Main thread
// only.

#include <memory>

#include "conduit/LKVPresetDataSource.h"
#include "dialog/LumakControlWrappers.h"
#include "dialog/LumakMessageHandler.h"
#include "dialog/LumakNativeControls.h"

class KVPaletteModel;
class MainPalette;

class KVPaletteController : public LumakMessageHandler {
public:
    static KVPaletteController* SharedInstance();
    static void Destroy();

    long HandleMessage(int message, long value, double extra) override;

    // 0, or 1002 (logged) when the model or the window cannot be had.
    int Init();
    // The modal code: 0 after Open or Apply Preset, 1007 after Cancel or the close button.
    int Run();
    void RefreshFromModel();
    void OnPresetSelectionChanged();
    void OnSearchTextChanged();
    // 0, or 1016 (logged) when the help file cannot be opened.
    int OnHelpButton();
    void FactoryDefaults();

    // One operation per message.
    void OnColorSpaceChanged(long tag);
    void OnFileFormatChanged(long tag);
    void OnBitDepthChanged(long tag);
    void OnEditAppChanged(long tag);
    void OnApplyPreset();
    void OnOpenButton();
    void OnCancelButton();
    void OnStackWithOriginal(long value);
    void OnEditModeChanged(int mode);
    void OnMainDialogVisible();

    MainPalette* Window() const { return window_.get(); }
    // The wrapper of the window's preset list the controller reads.
    LumakAutoSizeHierListViewWrapper& PresetList() { return presetList_; }

private:
    KVPaletteController();
    ~KVPaletteController() override;

    // Binds the wrappers to the window's controls, or unbinds them without a window.
    void BindWrappers();
    void ReleaseWindow();
    void ShowPresetDetails(const plat::Plist& preset);
    void ShowNoPreset();
    void EndModal(int code);

    std::unique_ptr<MainPalette> window_;
    KVPaletteModel* model_ = nullptr;
    LumakNativeTextField searchField_;
    LumakAutoSizeHierListViewWrapper presetList_;
    LumakNativeLabel description_;
    LumakNativeButton cancelButton_;
    LumakNativeButton openButton_;
    LumakNativeButton applyPresetButton_;
    LumakNativeRadioButton editOriginalRadio_;
    LumakNativeRadioButton editCopyRadio_;
    LumakNativeLabel fileFormatLabel_;
    LumakNativeLabel colorSpaceLabel_;
    LumakNativeLabel bitDepthLabel_;
    LumakNativeLabel editWithAppLabel_;
    LumakPopUpButtonWrapper fileFormatPopUp_;
    LumakPopUpButtonWrapper colorSpacePopUp_;
    LumakPopUpButtonWrapper bitDepthPopUp_;
    LumakPopUpButtonWrapper editWithPopUp_;
    LumakNativeCheckBox stackWithOriginalCheckBox_;
    LumakNativeImageView preview_;
    LumakNativeLabel noPreviewText_;
    LumakNativeRadioButton editAsSmartObjectRadio_;
};
