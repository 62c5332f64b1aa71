#pragma once
// The controller of the filter's main dialog: owns the window object, the preview and the
// navigator and a wrapper for each control it reads or writes. Every action of the window, the
// preview and the navigator arrives as a numbered message; handlers turn it into a model change
// with one undo step and the smallest re-render. Main thread only.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dialog/DialogBaseController.h"
#include "dialog/KV2MainDialogMac.h"
#include "dialog/KVAutoSizeHierListViewWrapper.h"
#include "dialog/KVNavView.h"
#include "dialog/KVPreviewView.h"
#include "dialog/LumakAutoSizeListViewWrapper.h"
#include "dialog/LumakControlWrappers.h"
#include "dialog/LumakCursor.h"
#include "dialog/LumakMouse.h"
#include "dialog/LumakNativeControls.h"
#include "engine/LumakImageUtils.h"
#include "launch/KVDialogControllerSeam.h"
#include "pluginapi/PITypes.h"

class KVMainDialogModel;
class LumakPSImageCache;

class KVMainDialogController : public DialogBaseController, public KVDialogControllerSeam {
public:
    using Handler = long (KVMainDialogController::*)(int message, long value, double extra);
    struct DispatchRow {
        int id;
        Handler handler;
    };

    // Tests hand in recording views; null makes the dialog's own.
    explicit KVMainDialogController(std::unique_ptr<KVPreviewView> previewView = nullptr,
                                    std::unique_ptr<KVNavView> navView = nullptr);
    ~KVMainDialogController() override;
    KVMainDialogController(const KVMainDialogController&) = delete;
    KVMainDialogController& operator=(const KVMainDialogController&) = delete;

    // Gives the model to the controller, the preview and the navigator; not owned.
    void SetModel(KVMainDialogModel* model);
    // 0 while disabled or for an id without a handler; otherwise the handler's answer.
    long HandleMessage(int message, long value, double extra) override;
    // Restores the construction defaults of the fields.
    void Reset();

    // The run: 1 applied, 2 otherwise; the persistent values are stored either way. Without a
    // display (nobody to answer the dialog) it logs so and answers 2 at once.
    int Run() override;
    // Playback without a modal loop: 0 applied, -128 otherwise. Its alerts wait for nobody.
    int RunAutoPilot() override;
    // Renders the whole image and writes it back to the host: 1, or 0 after a failure (alerted
    // unless the user cancelled the render).
    long OnApplyButton(int message, long value, double extra);
    void HideMainDialog();
    void BringToFront() override;

    KV2MainDialogMac* Window() const { return m_window.get(); }
    KVPreviewView& PreviewView() { return *m_previewView; }
    KVNavView& NavView() { return *m_navView; }

    // ---- Controller core and pane handlers (KVMainDialogController.cpp, KVMainDialogControllerPanes.cpp
    // and the KVMainDialogController*.cpp files named after what they hold)
    // The message rows of the pane handlers.
    static std::span<const DispatchRow> PaneRows();
    // The preview's refresh codes: parameters only, focus-bug geometry, auto-brush mask, all.
    static constexpr int kRefreshParameters = 0;
    static constexpr int kRefreshFocusBug = 2;
    static constexpr int kRefreshAutoBrushMask = 8;
    static constexpr int kRefreshEverything = 15;
    // Builds the window and binds its controls; messages are ignored until it ends. 0, -128 after
    // the alert for a document that is not 8- or 16-bit RGB (before any window), 1002 without a
    // window, 1018 without shader support, or the code of the preview's or the navigator's set-up;
    // a failure releases the window it made.
    int Init() override;
    // The graphics hardware runs the effect's shaders; without, the user is told so.
    bool CanWeRun();
    // A copy whose alpha is halved (8-bit samples with alpha only); the look of a disabled button.
    static plat::RasterImage CreateDisabledImage(const plat::RasterImage& image);
    // A fraction as the controls show it: 100 × f in single precision, rounded in double.
    static long ShownPercent(float fraction);
    // The images the focus-bug list's add and delete buttons show; null before Init.
    const plat::RasterImage* AddButtonImage() const { return m_addButtonImages.shown; }
    const plat::RasterImage* DeleteButtonImage() const { return m_delButtonImages.shown; }
    // True while a nested dialog runs (and before the dialog's run starts).
    bool SubDialogOpen() const { return m_subDialogOpen; }
    KVAutoSizeHierListViewWrapper& PresetsList() { return _presetsList; }
    // The skin's names of those buttons' own images.
    static constexpr const char* kAddButtonImage = "FocusBugAdd";
    static constexpr const char* kDeleteButtonImage = "FocusBugDelete";

    // ---- Messages and keys (KVMainDialogControllerMessages.cpp)
    // The message rows of everything that is not a pane control.
    static std::span<const DispatchRow> MessageRows();
    // Message 0, the Apply button and command (KVMainDialogControllerRun.cpp).
    static std::span<const DispatchRow> ApplyRows();

    // Buttons, check box and menus from the model; none records or re-renders.
    void RefreshZoomStop();
    void RefreshToolbarButtons();
    void RefreshViewMenu();
    // The window title and the document menu text: document name, mode, depth and zoom.
    void RefreshDialogTitle();
    // Everything from the model after undo, redo, reset or a preset: the views re-render, every
    // pane and menu is filled again; the cursor kind is kept.
    void RefreshAllFromModel();
    // The navigator's frame follows what the preview shows.
    void UpdateNavROI();
    // For a preset row: new copies of its category dictionary and its name; false for a
    // category, a loose preset or an empty row.
    bool CreateCategoryAndPresetName(int row, plat::Plist& category, plat::Plist& name) const;

    // The zoom stop of a magnification: 3, 5 or 8 at 25, 50 or 100 %, otherwise 10 (free).
    static int ZoomStopForMagnification(float magnification);

private:
    Handler FindHandler(int message) const;

    std::unique_ptr<KV2MainDialogMac> m_window;
    KVMainDialogModel* m_model = nullptr;
    std::unique_ptr<KVPreviewView> m_previewView;
    std::unique_ptr<KVNavView> m_navView;
    VPoint m_lastNavPoint{};

    // Zoom stops 0, 8, 5, 3.
    LumakNativeButton _fitButton;
    LumakNativeButton _oneToOneButton;
    LumakNativeButton _twoToOneButton;
    LumakNativeButton _fourToOneButton;
    LumakNativeToolbarButton _maskBrushModeButton;
    LumakNativeToolbarButton _focusBugModeButton;
    LumakNativeToolbarButton _panModeButton;
    LumakNativeToolbarButton _zoomModeButton;
    KVAutoSizeHierListViewWrapper _presetsList;
    LumakCheckBoxWrapper _showPreviewCheckBox;
    LumakNativeButton _applyButton;

    // Focus-bug pane.
    LumakPopUpButtonWrapper _apertureShapePopupButton;
    LumakSliderWrapper _apertureFeatherSlider;
    LumakTextFieldWrapper _apertureFeatherEditTextField;
    LumakSliderWrapper _apertureOpacitySlider;
    LumakTextFieldWrapper _apertureOpacityEditTextField;
    LumakAutoSizeListViewWrapper _apertureList;
    ui::Control* _apertureAddButton = nullptr;
    ui::Control* _apertureDelButton = nullptr;

    // Blur pane.
    LumakSliderWrapper _blurAmountSlider;
    LumakTextFieldWrapper _blurAmountEditTextField;
    LumakSliderWrapper _blurMotionSlider;
    LumakTextFieldWrapper _blurMotionEditTextField;
    LumakPopUpButtonWrapper _blurVersionPopUpButton;
    LumakPopUpButtonWrapper _lensPresetsPopUpButton;
    LumakPopUpButtonWrapper _irisShapePopUpButton;
    LumakSliderWrapper _irisCurvatureSlider;
    LumakTextFieldWrapper _irisCurvatureTextField;
    LumakSliderWrapper _irisRotationSlider;
    LumakTextFieldWrapper _irisRotationTextField;
    LumakLabelWrapper _apertureLabel;
    LumakLabelWrapper _curvatureLabel;
    LumakLabelWrapper _rotationLabel;
    LumakLabelWrapper _previewLabel;
    LumakLabelWrapper _lensLabel;
    // One kernel, drawn as the iris preview.
    std::unique_ptr<LumakImageUtils::ShapeBlurTable> m_shapeBlurTable;

    // Vignette pane.
    LumakSliderWrapper _vignetteLightnessSlider;
    LumakTextFieldWrapper _vignetteLightnessEditTextField;
    LumakSliderWrapper _vignetteMidpointSlider;
    LumakTextFieldWrapper _vignetteMidpointEditTextField;
    LumakCheckBoxWrapper _vignetteBlendModeCheckBox;
    LumakCheckBoxWrapper _vignetteFollowsFocusBugCheckBox;

    // Options pane.
    LumakCheckBoxWrapper _hiliteEnabledCheckBox;
    LumakSliderWrapper _hiliteBoostSlider;
    LumakTextFieldWrapper _hiliteBoostEditText;
    LumakCheckBoxWrapper _imageEnabledCheckBox;
    LumakSliderWrapper _imageBrightnessSlider;
    LumakTextFieldWrapper _imageBrightnessEditText;
    LumakSliderWrapper _imageContrastSlider;
    LumakTextFieldWrapper _imageContrastEditText;
    LumakCheckBoxWrapper _grainEnabledCheckBox;
    LumakSliderWrapper _grainStrengthSlider;
    LumakTextFieldWrapper _grainStrengthEditText;

    // Masking pane.
    LumakNativeButton _maskPaintModeButton;
    LumakButtonWrapper _maskShowButton;
    LumakSliderWrapper _maskBrushSizeSlider;
    LumakTextFieldWrapper _maskBrushSizeTextField;
    LumakSliderWrapper _maskBrushFeatherSlider;
    LumakTextFieldWrapper _maskBrushFeatherTextField;
    LumakSliderWrapper _maskBrushOpacitySlider;
    LumakTextFieldWrapper _maskBrushOpacityTextField;
    LumakCheckBoxWrapper _maskBrushSizePressureCheckbox;
    LumakCheckBoxWrapper _maskBrushOpacityPressureCheckbox;
    LumakCheckBoxWrapper _selectionMaskAsDofMaskCheckbox;
    LumakCheckBoxWrapper _invertSelectionMaskCheckbox;
    LumakCheckBoxWrapper _saveMaskAsAlphaCheckbox;

    LumakCursor m_cursor;
    // A nested modal window is up: the cursor timer does nothing.
    bool m_subDialogOpen = true;
    // The code of the render that failed on Apply, 0 while none did.
    int m_applyError = 0;
    // The tool active when Space went down; 7 for none.
    int m_keptTool = 7;
    bool m_spaceHeld = false;
    int m_strokeBrushSize = 0;
    int m_strokeBrushOpacity = 0;
    // Position (-30000, -30000) for none.
    LumakMouse m_lastDragMouse{-30000, -30000};
    // Lens preset names in folder order; pop-up item k (from 1) is name k.
    std::vector<std::string> m_lensPresetNames;

    // The first refresh of the preview and then the navigator: 0 or the failing code.
    int RefreshViewsFirst();
    // The views are disposed and the window object goes with its handler cleared, so nothing it
    // still holds calls back; nothing without a window.
    void ReleaseWindow();
    void DisposeViews();
    // Writes the focus mask into the mask cache handed over for it; silent on every failure.
    void WriteFocusMaskOutput();

    // ---- Controller core and pane handlers: private members
    // Binds every wrapper to its outlet with its range, and gives the lists their sources.
    void BindControls();
    void BindFocusBugPane();
    void BindBlurPane();
    void BindLensPresets();
    void BindVignetteOptionsAndMaskingPanes();
    int InitViews();
    void RefreshUndoRedoMenu();
    // refresh(code), then the navigator when asked.
    void RefreshViews(int code, bool navigator);
    // The tail of a changed value: undo step, twin, refresh.
    void CommitChange(LumakSliderWrapper& twin, long shown, int code, bool navigator);
    void CommitChange(LumakTextFieldWrapper& twin, long shown, int code, bool navigator);
    // Stores value / 100; false when the model holds it already.
    static bool StorePercent(float& field, long value);
    static bool StoreInt(int32_t& field, long value);
    static bool StoreBool(bool& field, bool value);
    int CurrentBug() const;

    long OnPreviewBugLeftAntennaChanged(int message, long value, double extra);
    long OnPreviewBugRightAntennaChanged(int message, long value, double extra);
    long OnPreviewBugLegChanged(int message, long value, double extra);
    long OnPreviewBugTiltChanged(int message, long value, double extra);
    long OnApertureResetButton(int message, long value, double extra);
    long OnApertureShapePopupButton(int message, long value, double extra);
    long OnApertureFeatherSliderChanged(int message, long value, double extra);
    long OnApertureFeatherEditTextChanged(int message, long value, double extra);
    long OnApertureOpacitySliderChanged(int message, long value, double extra);
    long OnApertureOpacityEditTextChanged(int message, long value, double extra);
    long OnApertureInsert(int message, long value, double extra);
    long OnApertureDelete(int message, long value, double extra);
    long OnApertureSelect(int message, long value, double extra);
    long OnBlurResetButton(int message, long value, double extra);
    long OnBlurAmountSliderChanged(int message, long value, double extra);
    long OnBlurAmountEditTextChanged(int message, long value, double extra);
    long OnBlurMotionSliderChanged(int message, long value, double extra);
    long OnBlurMotionEditTextChanged(int message, long value, double extra);
    long OnBlurVersionPopUp(int message, long value, double extra);
    long OnLensPresetsPopUp(int message, long value, double extra);
    long OnIrisShapePopUp(int message, long value, double extra);
    long OnIrisCurvatureSlider(int message, long value, double extra);
    long OnIrisCurvatureTextField(int message, long value, double extra);
    long OnIrisRotationSlider(int message, long value, double extra);
    long OnIrisRotationTextField(int message, long value, double extra);
    // The iris's curvature or rotation (-limit..limit) from its slider, centred at limit, or its
    // field; a hand-made change ends the lens preset.
    long IrisSliderChanged(int32_t& stored, LumakTextFieldWrapper& field, long position, long limit);
    long IrisFieldChanged(int32_t& stored, LumakTextFieldWrapper& field, LumakSliderWrapper& slider,
                          long value, long limit);
    long OnVignetteResetButton(int message, long value, double extra);
    long OnVignetteLightnessSliderChanged(int message, long value, double extra);
    long OnVignetteLightnessEditTextChanged(int message, long value, double extra);
    long OnVignetteMidpointSliderChanged(int message, long value, double extra);
    long OnVignetteMidpointEditTextChanged(int message, long value, double extra);
    long OnVignetteBlendModeChanged(int message, long value, double extra);
    long OnVignetteFollowsFocusBugChanged(int message, long value, double extra);
    long OnHiliteEnableToggled(int message, long value, double extra);
    long OnHiliteBoostSliderChanged(int message, long value, double extra);
    long OnHiliteBoostTextChanged(int message, long value, double extra);
    long OnImageEnableToggled(int message, long value, double extra);
    long OnImageBrightnessSliderChanged(int message, long value, double extra);
    long OnImageBrightnessTextChanged(int message, long value, double extra);
    long OnImageContrastSliderChanged(int message, long value, double extra);
    long OnImageContrastTextChanged(int message, long value, double extra);
    long OnGrainEnableToggled(int message, long value, double extra);
    long OnOptionsResetButton(int message, long value, double extra);
    long OnGrainStrengthSliderChanged(int message, long value, double extra);
    long OnGrainStrengthEditTextChanged(int message, long value, double extra);
    long OnMaskReset(int message, long value, double extra);
    long OnMaskMode(int message, long value, double extra);
    long OnPreviewShowAperture(int message, long value, double extra);
    // Message 0 (a pen stroke) stores without refreshing the preview.
    long OnMaskBrushSize(int message, long value, double extra);
    long OnMaskBrushSizeSlider(int message, long value, double extra);
    long OnMaskBrushFeather(int message, long value, double extra);
    long OnMaskBrushOpacity(int message, long value, double extra);
    long OnMaskBrushSizePressure(int message, long value, double extra);
    long OnMaskBrushOpacityPressure(int message, long value, double extra);
    long OnSelectionMaskAsDofMask(int message, long value, double extra);
    long OnInvertSelectionMask(int message, long value, double extra);
    long OnSaveMaskAsAlpha(int message, long value, double extra);
    long OnAddPreset(int message, long value, double extra);
    long OnEditPreset(int message, long value, double extra);
    long OnRenamePreset(int message, long value, double extra);
    long OnDeletePreset(int message, long value, double extra);
    long OnPresetsListDoubleClick(int message, long value, double extra);
    long OnSavePreset(int message, long value, double extra);
    long OnImportPreset(int message, long value, double extra);

    // Runs the preset dialog in a mode; edit and rename only while a preset of a category is
    // selected.
    void RunPresetDialog(int mode);
    // The pane refreshers fill the controls from the model; they record nothing and render
    // nothing.
    void RefreshAperturePane();
    void RefreshBlurPane();
    void RefreshVignettePane();
    void RefreshOptionsPane();
    void RefreshMaskingPane();
    // The five refreshers, in the panes' order.
    void RefreshPanes();
    void RefreshMaskingModeButton();
    // Draws the iris of the current settings; a hand-made change ends the lens preset.
    void UpdateBlurShapePreview(bool clearLensPreset);

    // A focus-bug list button's own image and its disabled look; `shown` is what it shows.
    struct ButtonImages {
        plat::RasterImage own;
        plat::RasterImage disabled;
        const plat::RasterImage* shown = nullptr;
    };
    void ShowButtonEnabled(ui::Control* button, ButtonImages& images, bool enabled);
    ButtonImages m_addButtonImages;
    ButtonImages m_delButtonImages;

    // ---- Messages and keys: private members
    friend class KVMainDialogControllerTestAccess;

    // The model's tools.
    static constexpr int kToolZoom = 0;
    static constexpr int kToolPan = 1;
    static constexpr int kToolFocusBug = 4;
    static constexpr int kToolMaskBrush = 5;
    static constexpr int kToolAutoBrush = 6;
    // m_keptTool when Space kept no tool.
    static constexpr int kNoTool = 7;

    // Messages (KVMainDialogControllerMessages.cpp).
    long OnAnswerOne(int message, long value, double extra);
    long OnPreviewBugMoved(int message, long value, double extra);
    long OnPreviewBugOpacity(int message, long value, double extra);
    long OnPreviewBugToggleInfo(int message, long value, double extra);
    long OnPreviewViewGrid(int message, long value, double extra);
    long OnApertureEnabled(int message, long value, double extra);
    long OnAutoBrushButton(int message, long value, double extra);
    long OnMaskBrushButton(int message, long value, double extra);
    long OnFocusBugButton(int message, long value, double extra);
    long OnZoomButton(int message, long value, double extra);
    long OnPanButton(int message, long value, double extra);
    long OnShowPreviewChanged(int message, long value, double extra);
    long OnToggleShowPreview(int message, long value, double extra);
    long OnAbout(int message, long value, double extra);
    long OnPreferences(int message, long value, double extra);
    long OnShowPresetsFolder(int message, long value, double extra);
    long OnShowWelcome(int message, long value, double extra);
    long OnCheckForUpdate(int message, long value, double extra);
    long OnToggleCollapsiblePane(int message, long value, double extra);
    long OnUpdateDialogTitle(int message, long value, double extra);
    long OnPreviewCreate(int message, long value, double extra);
    long OnPreviewDispose(int message, long value, double extra);
    long OnPreviewDraw(int message, long value, double extra);
    long OnPreviewMouseMoved(int message, long value, double extra);
    long OnNavCreate(int message, long value, double extra);
    long OnNavDispose(int message, long value, double extra);
    long OnNavSizeChanged(int message, long value, double extra);
    long OnNavDraw(int message, long value, double extra);
    // The tool and what shows it, then the views re-render (73 to 75).
    void SelectBrushOrBugTool(int tool);
    void SelectTool(int tool);

    // Help files and web links (KVMainDialogControllerLinks.cpp).
    long OnHelpFile(int message, long value, double extra);
    long OnShowAllTutorials(int message, long value, double extra);
    long OnFindTutorialsOnline(int message, long value, double extra);
    long OnLogoButton(int message, long value, double extra);
    long OnFindMoreOnline(int message, long value, double extra);

    // Keys (KVMainDialogControllerKeys.cpp).
    long OnPreviewKeyDown(int message, long value, double extra);
    long OnPreviewKeyUp(int message, long value, double extra);

    // Cursor and pointer of the preview and the navigator (KVMainDialogControllerPointer.cpp).
    long OnCursorTimer(int message, long value, double extra);
    long OnPreviewEntered(int message, long value, double extra);
    long OnPreviewExited(int message, long value, double extra);
    long OnPreviewMouseDown(int message, long value, double extra);
    long OnPreviewMouseDragged(int message, long value, double extra);
    long OnPreviewMouseUp(int message, long value, double extra);
    long OnNavMouseDown(int message, long value, double extra);
    long OnNavMouseDragged(int message, long value, double extra);
    long OnNavMouseUp(int message, long value, double extra);
    // The cursor of the zoom tool over the preview: in, out (Option) or the limit.
    int ZoomCursorKind() const;
    bool IsPenEvent(const LumakMouse& mouse) const;
    // Brush opacity and size follow the pen's pressure, from the stroke's starting values.
    void ApplyPenPressure(float pressure);
    // A pen stroke with a brush tool is under way, from its mouse down to its mouse up.
    bool m_penStroke = false;

    // Zoom (KVMainDialogControllerZoom.cpp).
    long OnZoomIn(int message, long value, double extra);
    long OnZoomOut(int message, long value, double extra);
    long OnZoomStopChanged(int message, long value, double extra);
    long OnZoomButtonDoubleClick(int message, long value, double extra);
    long OnPanButtonDoubleClick(int message, long value, double extra);
    long OnPreviewSizeChanged(int message, long value, double extra);
    // What follows a change of magnification: zoom stop, buttons, title, navigator.
    void AfterZoom();

    // Undo, redo and reset (KVMainDialogControllerUndo.cpp).
    long OnUndo(int message, long value, double extra);
    long OnRedo(int message, long value, double extra);
    long OnUndoRedo(int message, long value, double extra);
    long OnResetAll(int message, long value, double extra);
    // PushModel, then the undo menu.
    void RecordUndoStep();

    // Presets list tooltip and hover preview (KVMainDialogControllerPresetsHover.cpp).
    long OnTooltipForRow(int message, long value, double extra);
    long OnUpdatePreviewView(int message, long value, double extra);
};
