#pragma once
// The palette window: built in code under the nib name "MainPalette", it forwards every user
// action as a numbered message to its event handler and runs modally until the handler ends it.
// The close box and Escape end it like Cancel. Main thread only.

#include <memory>
#include <string_view>

#include "dialog/KVAutoSizeHierListViewWrapper.h"
#include "dialog/LumakMessageHandler.h"
#include "ui/Window.h"

class KVPaletteModel;

// The messages the window sends, with the tag of the chosen item or 0/1 as their value.
enum KVPaletteMessage {
    kPaletteColorSpaceChanged = 0,
    kPaletteFileFormatChanged = 1,
    kPaletteBitDepthChanged = 2,
    kPaletteEditWithAppChanged = 3,
    kPaletteApplyPreset = 4,
    kPaletteOpen = 5,
    kPaletteCancel = 6,
    kPaletteStackWithOriginalChanged = 7,
    kPaletteEditOriginal = 8,
    kPaletteEditCopyWithAdjustments = 9,
    kPalettePresetSelectionChanged = 10,
    kPaletteMainDialogVisible = 11,
    kPaletteSearchTextChanged = 12,
    kPaletteHelp = 13,
    kPaletteEditAsSmartObject = 14,
};

// The code the palette ends with after Cancel, the close box or Escape.
inline constexpr int kPaletteCancelledCode = 1007;

class MainPalette {
public:
    static constexpr const char* kNibName = "MainPalette";

    // The built window, its list filled from the model and row 0 selected; null when the window
    // cannot be built (logged).
    static std::unique_ptr<MainPalette> init(KVPaletteModel* model);
    ~MainPalette();
    MainPalette(const MainPalette&) = delete;
    MainPalette& operator=(const MainPalette&) = delete;

    // Stores the handler and enables it; until then the window sends nothing.
    void setEventHandler(LumakMessageHandler* handler);
    // Shows the window in front, runs it modally and closes it: the code the session ended with.
    // A session nobody can answer ends like Cancel.
    int doModal();

    ui::Window& Window() const { return *window_; }
    // The control bound to an outlet name; null for an unknown name.
    ui::Control* Outlet(std::string_view name) const { return window_->Outlet(name); }
    KVAutoSizeHierListViewWrapper& PresetListWrapper() const { return *presetListWrapper_; }

private:
    MainPalette(std::unique_ptr<ui::Window> window, KVPaletteModel* model);

    void Send(int message, long value = 0);
    void ConnectActions();
    void FillPresetList();
    void FillEditWithItems();

    std::unique_ptr<ui::Window> window_;
    LumakMessageHandler* m_pEventHandler = nullptr;
    KVPaletteModel* m_pModel = nullptr;
    std::unique_ptr<KVAutoSizeHierListViewWrapper> presetListWrapper_;
};
