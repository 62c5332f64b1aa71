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
#include "hostbridge/KVDialogControllerSeam.h"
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

    // The run: 1 applied, 2 otherwise; the persistent values are stored either way.
    int Run() override;
    // Playback without a modal loop: 0 applied, -128 otherwise.
    int RunAutoPilot() override;
    // Renders the whole image and writes it back to the host: 1, or 0 after a failure (alerted
    // unless the user cancelled the render).
    long OnApplyButton(int message, long value, double extra);
    void HideMainDialog();
    void BringToFront() override;

    KV2MainDialogMac* Window() const { return m_window.get(); }
    KVPreviewView& PreviewView() { return *m_previewView; }
    KVNavView& NavView() { return *m_navView; }
    bool enabled = true;

    // ---- Controller core and pane handlers (KVMainDialogController.cpp, KVMainDialogControllerPanes.cpp)
    // The message rows of the pane handlers.
    static std::span<const DispatchRow> PaneRows();

    // ---- Messages and keys (KVMainDialogControllerMessages.cpp)
    // The message rows of everything that is not a pane control.
    static std::span<const DispatchRow> MessageRows();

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
    // The window object goes with its handler cleared, so nothing it still holds calls back.
    void ReleaseWindow();
    void DisposeViews();
    // Writes the focus mask into the mask cache handed over for it; silent on every failure.
    void WriteFocusMaskOutput();

    // ---- Controller core and pane handlers: private members

    // ---- Messages and keys: private members
};
