// The value handlers of the side panes: each turns its control's value into a model value and,
// when that changed, records one undo step, puts the twin control in step and asks the preview
// for the smallest sufficient refresh.

#include <algorithm>
#include <array>
#include <cmath>

#include "dialog/KVMainDialogController.h"
#include "engine/KVMainDialogModel.h"

namespace {

// Turns the values of the side panes' controls into model settings. A handler converts or limits
// the value and stores it through StorePercent, StoreInt or StoreBool, whose answer tells whether
// anything changed; only then does CommitChange record the undo step, set the twin control and
// refresh the views. Should setting the twin send its own message, the value is already stored and
// the handler stops there. The shape popup and the grain toggle record without this test, and the
// brush values are static and bypass undo.
constexpr bool kNavigator = true;
constexpr bool kNoNavigator = false;

// Control value v as the model's fraction.
float PercentToFraction(long value)
{
    // The cast comes before the division, so 37 gives 0.37; dividing whole numbers would give 0.
    return static_cast<float>(value) / 100.0f;
}

} // namespace

std::span<const KVMainDialogController::DispatchRow> KVMainDialogController::PaneRows()
{
    using C = KVMainDialogController;
    // Static storage keeps the returned span valid after the call. Numbers 3 to 6 report drags in
    // the preview rather than pane controls, and 56 and 95 share one handler.
    static constexpr std::array rows = {
        DispatchRow{3, &C::OnPreviewBugLeftAntennaChanged},
        DispatchRow{4, &C::OnPreviewBugRightAntennaChanged},
        DispatchRow{5, &C::OnPreviewBugLegChanged},
        DispatchRow{6, &C::OnPreviewBugTiltChanged},
        DispatchRow{11, &C::OnApertureResetButton},
        DispatchRow{12, &C::OnApertureShapePopupButton},
        DispatchRow{13, &C::OnApertureFeatherSliderChanged},
        DispatchRow{14, &C::OnApertureFeatherEditTextChanged},
        DispatchRow{15, &C::OnApertureOpacitySliderChanged},
        DispatchRow{16, &C::OnApertureOpacityEditTextChanged},
        DispatchRow{17, &C::OnApertureInsert},
        DispatchRow{18, &C::OnApertureDelete},
        DispatchRow{19, &C::OnApertureSelect},
        DispatchRow{21, &C::OnBlurResetButton},
        DispatchRow{22, &C::OnBlurAmountSliderChanged},
        DispatchRow{23, &C::OnBlurAmountEditTextChanged},
        DispatchRow{24, &C::OnBlurMotionSliderChanged},
        DispatchRow{25, &C::OnBlurMotionEditTextChanged},
        DispatchRow{27, &C::OnBlurVersionPopUp},
        DispatchRow{28, &C::OnLensPresetsPopUp},
        DispatchRow{29, &C::OnIrisShapePopUp},
        DispatchRow{30, &C::OnIrisCurvatureSlider},
        DispatchRow{31, &C::OnIrisCurvatureTextField},
        DispatchRow{32, &C::OnIrisRotationSlider},
        DispatchRow{33, &C::OnIrisRotationTextField},
        DispatchRow{34, &C::OnVignetteResetButton},
        DispatchRow{35, &C::OnVignetteLightnessSliderChanged},
        DispatchRow{36, &C::OnVignetteLightnessEditTextChanged},
        DispatchRow{37, &C::OnVignetteMidpointSliderChanged},
        DispatchRow{38, &C::OnVignetteMidpointEditTextChanged},
        DispatchRow{39, &C::OnVignetteBlendModeChanged},
        DispatchRow{40, &C::OnVignetteFollowsFocusBugChanged},
        DispatchRow{41, &C::OnHiliteEnableToggled},
        DispatchRow{42, &C::OnHiliteBoostSliderChanged},
        DispatchRow{43, &C::OnHiliteBoostTextChanged},
        DispatchRow{44, &C::OnImageEnableToggled},
        DispatchRow{45, &C::OnImageBrightnessSliderChanged},
        DispatchRow{46, &C::OnImageBrightnessTextChanged},
        DispatchRow{47, &C::OnImageContrastSliderChanged},
        DispatchRow{48, &C::OnImageContrastTextChanged},
        DispatchRow{49, &C::OnGrainEnableToggled},
        DispatchRow{50, &C::OnOptionsResetButton},
        DispatchRow{51, &C::OnGrainStrengthSliderChanged},
        DispatchRow{52, &C::OnGrainStrengthEditTextChanged},
        DispatchRow{53, &C::OnMaskReset},
        DispatchRow{54, &C::OnMaskMode},
        DispatchRow{56, &C::OnPreviewShowAperture},
        DispatchRow{57, &C::OnMaskBrushSize},
        DispatchRow{58, &C::OnMaskBrushSizeSlider},
        DispatchRow{59, &C::OnMaskBrushFeather},
        DispatchRow{60, &C::OnMaskBrushOpacity},
        DispatchRow{61, &C::OnMaskBrushSizePressure},
        DispatchRow{62, &C::OnMaskBrushOpacityPressure},
        DispatchRow{63, &C::OnSelectionMaskAsDofMask},
        DispatchRow{64, &C::OnInvertSelectionMask},
        DispatchRow{65, &C::OnSaveMaskAsAlpha},
        DispatchRow{68, &C::OnAddPreset},
        DispatchRow{69, &C::OnEditPreset},
        DispatchRow{70, &C::OnRenamePreset},
        DispatchRow{71, &C::OnDeletePreset},
        DispatchRow{72, &C::OnPresetsListDoubleClick},
        DispatchRow{85, &C::OnSavePreset},
        DispatchRow{95, &C::OnPreviewShowAperture},
        DispatchRow{132, &C::OnImportPreset},
    };
    return rows;
}

// ---- Shared steps ------------------------------------------------------------------------------

bool KVMainDialogController::StorePercent(float& field, long value)
{
    // The exact comparison works because the same whole percentage converts to the same float each
    // time. A fraction left by a drag, such as 0.374, differs from 0.37, so typing 37 then counts
    // as a change.
    const float fraction = PercentToFraction(value);
    if (field == fraction)
        return false;
    field = fraction;
    return true;
}

long KVMainDialogController::ShownPercent(float fraction)
{
    // Rounds to the nearest whole percentage: 0.374 shows as 37 and 0.376 as 38. This holds for
    // fractions of zero or more, since the cast cuts toward zero.
    return static_cast<long>(static_cast<double>(100.0f * fraction) + 0.5);
}

// Answers true only when the field changed, which callers use to decide about undo and refresh.
// The comparison is made before the value is narrowed to 32 bits.
bool KVMainDialogController::StoreInt(int32_t& field, long value)
{
    if (field == value)
        return false;
    field = static_cast<int32_t>(value);
    return true;
}

bool KVMainDialogController::StoreBool(bool& field, bool value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// To be called after the new value is in the model. The slider takes an unsigned position, so
// settings that can be negative must be shifted by the caller: a brightness of -20 is passed as
// 80.
void KVMainDialogController::CommitChange(LumakSliderWrapper& twin, long shown, int code, bool navigator)
{
    RecordUndoStep();
    twin.Value(static_cast<unsigned long>(shown));
    RefreshViews(code, navigator);
}

// The text field shows the setting itself, sign included, so no shift is applied: the same
// brightness is passed as -20.
void KVMainDialogController::CommitChange(LumakTextFieldWrapper& twin, long shown, int code, bool navigator)
{
    RecordUndoStep();
    twin.IntValue(shown);
    RefreshViews(code, navigator);
}

// Gives an index that fits the per-bug arrays even when the model's own is out of range; -1
// becomes 0. The upper bound is the greatest number of bugs allowed, not the number present.
int KVMainDialogController::CurrentBug() const
{
    return std::clamp<int>(m_model->currentFocusBug, 0, KVMainDialogModel::kMaxFocusBugs - 1);
}

// ---- Focus-bug pane ----------------------------------------------------------------------------

long KVMainDialogController::OnApertureShapePopupButton(int, long value, double)
{
    // Recorded even when the shape stays.
    m_model->ApertureShape[CurrentBug()] = static_cast<int32_t>(value);
    // There is no twin control to set, so the step and the refresh are called directly instead of
    // through CommitChange.
    RecordUndoStep();
    RefreshViews(kRefreshFocusBug, kNavigator);
    return 0;
}

// Slider and text field share one setting, and each handler passes the other control as the twin.
// A slider at 40 stores 0.4 for the current bug and puts 40 in the field; opacity works the same
// way.
long KVMainDialogController::OnApertureFeatherSliderChanged(int, long value, double)
{
    if (StorePercent(m_model->ApertureFeather[CurrentBug()], value))
        CommitChange(_apertureFeatherEditTextField, value, kRefreshFocusBug, kNavigator);
    return 0;
}

long KVMainDialogController::OnApertureFeatherEditTextChanged(int, long value, double)
{
    if (StorePercent(m_model->ApertureFeather[CurrentBug()], value))
        CommitChange(_apertureFeatherSlider, value, kRefreshFocusBug, kNavigator);
    return 0;
}

long KVMainDialogController::OnApertureOpacitySliderChanged(int, long value, double)
{
    if (StorePercent(m_model->ApertureOpacity[CurrentBug()], value))
        CommitChange(_apertureOpacityEditTextField, value, kRefreshFocusBug, kNavigator);
    return 0;
}

long KVMainDialogController::OnApertureOpacityEditTextChanged(int, long value, double)
{
    if (StorePercent(m_model->ApertureOpacity[CurrentBug()], value))
        CommitChange(_apertureOpacitySlider, value, kRefreshFocusBug, kNavigator);
    return 0;
}

// ---- Blur pane ---------------------------------------------------------------------------------

namespace {

// Version 1 is the special case; any other number is handled as the second version.
bool IsFirstBlurVersion(const KVMainDialogModel& model)
{
    return model.BlurVersion == 1;
}

// The box and radial blur re-render from the parameters; the lens blur needs everything.
int BlurRefreshCode(const KVMainDialogModel& model)
{
    return IsFirstBlurVersion(model) ? KVMainDialogController::kRefreshParameters
                                     : KVMainDialogController::kRefreshEverything;
}

// Returns a reference so that StorePercent writes straight into the model. As the versions have
// separate amounts, changing one leaves the other as it was for when its version is chosen again.
float& BlurAmountOf(KVMainDialogModel& model)
{
    return IsFirstBlurVersion(model) ? model.BlurAmount : model.BlurAmount2;
}

} // namespace

long KVMainDialogController::OnBlurAmountSliderChanged(int, long value, double)
{
    if (StorePercent(BlurAmountOf(*m_model), value))
        CommitChange(_blurAmountEditTextField, value, BlurRefreshCode(*m_model), kNavigator);
    return 0;
}

long KVMainDialogController::OnBlurAmountEditTextChanged(int, long value, double)
{
    // Limited as the fields with a twin slider are: a typed 500 must not store 5.0.
    const long percent = std::clamp(value, 0L, 100L);
    // Written back before the change test: with 100 already stored, a typed 500 still turns into
    // 100 in the field although nothing is recorded.
    _blurAmountEditTextField.IntValue(percent);
    if (StorePercent(BlurAmountOf(*m_model), percent))
        CommitChange(_blurAmountSlider, percent, BlurRefreshCode(*m_model), kNavigator);
    return 0;
}

long KVMainDialogController::OnBlurMotionSliderChanged(int, long value, double)
{
    // One slider serves two settings. In version 1 its position is the blend percentage; otherwise
    // positions 0 to 200 stand for a quality of -100 to 100, so 130 means 30.
    if (IsFirstBlurVersion(*m_model)) {
        if (StorePercent(m_model->BlurMotionBlend, value))
            CommitChange(_blurMotionEditTextField, value, kRefreshParameters, kNavigator);
        return 0;
    }
    if (!StoreInt(m_model->BlurOpticQuality, value - 100))
        return 0;
    // The shape preview is updated after the quality is stored and before the step is recorded.
    // Version 1 leaves earlier and does not touch it.
    UpdateBlurShapePreview(true);
    CommitChange(_blurMotionEditTextField, value - 100, kRefreshEverything, kNavigator);
    return 0;
}

long KVMainDialogController::OnBlurMotionEditTextChanged(int, long value, double)
{
    // Both versions share the upper limit of 100, while the lower one depends on the version: 0
    // for the blend, -100 for the quality.
    const long limited = std::min(value, 100L);
    if (IsFirstBlurVersion(*m_model)) {
        const long percent = std::max(limited, 0L);
        _blurMotionEditTextField.IntValue(percent);
        if (StorePercent(m_model->BlurMotionBlend, percent))
            CommitChange(_blurMotionSlider, percent, kRefreshParameters, kNavigator);
        return 0;
    }
    const long quality = std::max(limited, -100L);
    _blurMotionEditTextField.IntValue(quality);
    if (!StoreInt(m_model->BlurOpticQuality, quality))
        return 0;
    UpdateBlurShapePreview(true);
    // The slider needs the shift back: a typed quality of -30 puts it at 70.
    CommitChange(_blurMotionSlider, quality + 100, kRefreshEverything, kNavigator);
    return 0;
}

long KVMainDialogController::OnIrisShapePopUp(int, long value, double)
{
    // Rows count up from the smallest number of blades, so row 0 means kMinIrisBlades. The last
    // valid row is the difference between the two limits; a cleared selection of -1 is refused.
    if (value < 0 || value > KVMainDialogModel::kMaxIrisBlades - KVMainDialogModel::kMinIrisBlades)
        return 0;
    if (!StoreInt(m_model->BlurShape2, value + KVMainDialogModel::kMinIrisBlades))
        return 0;
    UpdateBlurShapePreview(true);
    RecordUndoStep();
    RefreshViews(kRefreshEverything, kNavigator);
    return 0;
}

long KVMainDialogController::OnIrisCurvatureSlider(int, long value, double)
{
    // With a limit of 100, slider positions 0 to 200 become curvatures of -100 to 100.
    return IrisSliderChanged(m_model->BlurCurvature, _irisCurvatureTextField, value, 100);
}

long KVMainDialogController::OnIrisCurvatureTextField(int, long value, double)
{
    return IrisFieldChanged(m_model->BlurCurvature, _irisCurvatureTextField, _irisCurvatureSlider, value, 100);
}

long KVMainDialogController::OnIrisRotationSlider(int, long value, double)
{
    // With a limit of 180, positions 0 to 360 become angles of -180 to 180, so 270 is stored as
    // 90.
    return IrisSliderChanged(m_model->BlurRotation, _irisRotationTextField, value, 180);
}

long KVMainDialogController::OnIrisRotationTextField(int, long value, double)
{
    return IrisFieldChanged(m_model->BlurRotation, _irisRotationTextField, _irisRotationSlider, value, 180);
}

// Shared by curvature and rotation, which differ in their limit. The middle position equals the
// limit and means 0. The setting must be stored before UpdateBlurShapePreview and the undo step,
// so that both use the new value.
long KVMainDialogController::IrisSliderChanged(int32_t& stored, LumakTextFieldWrapper& field, long position,
                                               long limit)
{
    const long setting = std::clamp(position - limit, -limit, limit);
    if (!StoreInt(stored, setting))
        return 0;
    field.IntValue(setting);
    UpdateBlurShapePreview(true);
    RecordUndoStep();
    RefreshViews(kRefreshEverything, kNavigator);
    return 0;
}

long KVMainDialogController::IrisFieldChanged(int32_t& stored, LumakTextFieldWrapper& field,
                                              LumakSliderWrapper& slider, long value, long limit)
{
    const long setting = std::clamp(value, -limit, limit);
    // The limited number goes back into the field even when it equals the stored one; otherwise a
    // typed 250 would stay visible beside a stored 180.
    field.IntValue(setting);
    if (!StoreInt(stored, setting))
        return 0;
    UpdateBlurShapePreview(true);
    // Shifts the setting to a position that is never negative: a rotation of -45 puts the slider
    // at 135.
    CommitChange(slider, setting + limit, kRefreshEverything, kNavigator);
    return 0;
}

// ---- Vignette pane -----------------------------------------------------------------------------

long KVMainDialogController::OnVignetteLightnessSliderChanged(int, long value, double)
{
    // Vignette percentages are stored as fractions like those of the focus bug, but belong to the
    // whole picture, so no bug index is involved.
    if (StorePercent(m_model->VignetteLightness, value))
        CommitChange(_vignetteLightnessEditTextField, value, kRefreshParameters, kNavigator);
    return 0;
}

long KVMainDialogController::OnVignetteLightnessEditTextChanged(int, long value, double)
{
    if (StorePercent(m_model->VignetteLightness, value))
        CommitChange(_vignetteLightnessSlider, value, kRefreshParameters, kNavigator);
    return 0;
}

long KVMainDialogController::OnVignetteMidpointSliderChanged(int, long value, double)
{
    if (StorePercent(m_model->VignetteMidpoint, value))
        CommitChange(_vignetteMidpointEditTextField, value, kRefreshParameters, kNavigator);
    return 0;
}

long KVMainDialogController::OnVignetteMidpointEditTextChanged(int, long value, double)
{
    if (StorePercent(m_model->VignetteMidpoint, value))
        CommitChange(_vignetteMidpointSlider, value, kRefreshParameters, kNavigator);
    return 0;
}

namespace {

// At lightness 50 % the vignette draws nothing, whatever its blend or centre.
bool VignetteIsNeutral(const KVMainDialogModel& model)
{
    // Compares the rounded percentage, because a drag can leave a fraction such as 0.497 that
    // shows as 50. 0.494 shows as 49 and is not neutral.
    return KVMainDialogController::ShownPercent(model.VignetteLightness) == 50;
}

} // namespace

long KVMainDialogController::OnVignetteBlendModeChanged(int, long value, double)
{
    if (!StoreInt(m_model->VignetteBlendMode, value))
        return 0;
    RecordUndoStep();
    // The new blend mode is recorded for undo either way; only the redraw is spared when the
    // vignette would not show it.
    if (!VignetteIsNeutral(*m_model))
        RefreshViews(kRefreshParameters, kNavigator);
    return 0;
}

long KVMainDialogController::OnVignetteFollowsFocusBugChanged(int, long value, double)
{
    if (!StoreBool(m_model->VignetteFollowsFocusBug, value != 0))
        return 0;
    // As with the blend mode, the step is recorded even when the neutral vignette makes a redraw
    // pointless.
    RecordUndoStep();
    if (!VignetteIsNeutral(*m_model))
        RefreshViews(kRefreshParameters, kNavigator);
    return 0;
}

// ---- Options pane ------------------------------------------------------------------------------

long KVMainDialogController::OnHiliteEnableToggled(int, long value, double)
{
    if (!StoreBool(m_model->HiliteEnabled, value != 0))
        return 0;
    // The boost controls are usable only while highlights are enabled. They follow the stored
    // flag, not the raw value, and an unchanged flag never gets this far.
    _hiliteBoostSlider.Enable(m_model->HiliteEnabled);
    _hiliteBoostEditText.Enable(m_model->HiliteEnabled);
    RecordUndoStep();
    RefreshViews(kRefreshEverything, kNoNavigator);
    return 0;
}

long KVMainDialogController::OnHiliteBoostSliderChanged(int, long value, double)
{
    // Limited before the store, so the model, the text field and the undo step all get the same
    // number.
    const long boost = std::clamp(value, 0L, long(KVMainDialogModel::kMaxHiliteBoost));
    if (StoreInt(m_model->HiliteBoost, boost))
        CommitChange(_hiliteBoostEditText, boost, kRefreshEverything, kNoNavigator);
    return 0;
}

long KVMainDialogController::OnHiliteBoostTextChanged(int, long value, double)
{
    const long boost = std::clamp(value, 0L, long(KVMainDialogModel::kMaxHiliteBoost));
    // Rewritten even without a change, so a number beyond kMaxHiliteBoost does not stay in the
    // field.
    _hiliteBoostEditText.IntValue(boost);
    if (StoreInt(m_model->HiliteBoost, boost))
        CommitChange(_hiliteBoostSlider, boost, kRefreshEverything, kNoNavigator);
    return 0;
}

long KVMainDialogController::OnImageEnableToggled(int, long value, double)
{
    if (!StoreBool(m_model->ImageAdjustmentsEnabled, value != 0))
        return 0;
    // One flag governs both brightness and contrast, so all four controls are switched together.
    const bool on = m_model->ImageAdjustmentsEnabled;
    _imageBrightnessSlider.Enable(on);
    _imageBrightnessEditText.Enable(on);
    _imageContrastSlider.Enable(on);
    _imageContrastEditText.Enable(on);
    RecordUndoStep();
    RefreshViews(kRefreshParameters, kNoNavigator);
    return 0;
}

long KVMainDialogController::OnImageBrightnessSliderChanged(int, long value, double)
{
    // The slider runs from 0 to 200 with its middle at 0: position 130 means 30. Limiting comes
    // before the shift, so 250 ends as 100.
    const long brightness = std::clamp(value, 0L, 200L) - 100;
    if (StoreInt(m_model->ImageBrightness, brightness))
        CommitChange(_imageBrightnessEditText, brightness, kRefreshParameters, kNoNavigator);
    return 0;
}

long KVMainDialogController::OnImageBrightnessTextChanged(int, long value, double)
{
    const long brightness = std::clamp(value, -100L, 100L);
    _imageBrightnessEditText.IntValue(brightness);
    // The field holds the signed setting and the slider needs the shifted one: -40 is shown there
    // as 60.
    if (StoreInt(m_model->ImageBrightness, brightness))
        CommitChange(_imageBrightnessSlider, brightness + 100, kRefreshParameters, kNoNavigator);
    return 0;
}

long KVMainDialogController::OnImageContrastSliderChanged(int, long value, double)
{
    // The same scale as brightness, so position 100 leaves the contrast at 0.
    const long contrast = std::clamp(value, 0L, 200L) - 100;
    if (StoreInt(m_model->ImageContrast, contrast))
        CommitChange(_imageContrastEditText, contrast, kRefreshParameters, kNoNavigator);
    return 0;
}

long KVMainDialogController::OnImageContrastTextChanged(int, long value, double)
{
    const long contrast = std::clamp(value, -100L, 100L);
    _imageContrastEditText.IntValue(contrast);
    if (StoreInt(m_model->ImageContrast, contrast))
        CommitChange(_imageContrastSlider, contrast + 100, kRefreshParameters, kNoNavigator);
    return 0;
}

long KVMainDialogController::OnGrainEnableToggled(int, long value, double)
{
    // Stored and recorded even when unchanged; the snapshot comes before the controls follow.
    m_model->GrainNoiseEnabled = value != 0;
    m_model->PushModel();
    _grainStrengthSlider.Enable(m_model->GrainNoiseEnabled);
    _grainStrengthEditText.Enable(m_model->GrainNoiseEnabled);
    // The menu depends on the undo position and the number of recorded models, so it is refreshed
    // after the push.
    RefreshUndoRedoMenu();
    RefreshViews(kRefreshParameters, kNavigator);
    return 0;
}

long KVMainDialogController::OnGrainStrengthSliderChanged(int, long value, double)
{
    // Moving the strength slider does not test whether grain is enabled; the toggle above governs
    // that by enabling the controls.
    if (StorePercent(m_model->GrainNoiseAmount, value))
        CommitChange(_grainStrengthEditText, value, kRefreshParameters, kNavigator);
    return 0;
}

long KVMainDialogController::OnGrainStrengthEditTextChanged(int, long value, double)
{
    if (StorePercent(m_model->GrainNoiseAmount, value))
        CommitChange(_grainStrengthSlider, value, kRefreshParameters, kNavigator);
    return 0;
}

// ---- Masking pane: the model's parameters --------------------------------------------------------

long KVMainDialogController::OnSelectionMaskAsDofMask(int, long value, double)
{
    if (!StoreBool(m_model->SelectionMaskAsDofMask, value != 0))
        return 0;
    m_model->PushModel();
    // The masking pane is refreshed between the push and the menu, once the flag is stored. The
    // navigator is not redrawn.
    RefreshMaskingPane();
    RefreshUndoRedoMenu();
    RefreshViews(kRefreshEverything, kNoNavigator);
    return 0;
}

long KVMainDialogController::OnInvertSelectionMask(int, long value, double)
{
    if (!StoreBool(m_model->InvertSelectionMask, value != 0))
        return 0;
    RecordUndoStep();
    RefreshViews(kRefreshEverything, kNoNavigator);
    return 0;
}

// ---- Masking pane: the class-wide brush values, never part of undo ------------------------------

long KVMainDialogController::OnMaskBrushSize(int message, long value, double)
{
    const long size = std::clamp(value, 1L, 1000L);
    // A brush value already in force causes neither a slider move nor a redraw. Message 0 sets the
    // value silently; the preview keys pass a nonzero number and so do redraw.
    if (size != KVMainDialogModel::m_brushSize) {
        KVMainDialogModel::m_brushSize = static_cast<int32_t>(size);
        _maskBrushSizeSlider.Value(static_cast<unsigned long>(KVMainDialogModel::MaskBrushSizeToControl(size)));
        if (message != 0)
            m_previewView->RefreshFromModel(kRefreshParameters);
    }
    _maskBrushSizeTextField.IntValue(size);
    return 0;
}

long KVMainDialogController::OnMaskBrushSizeSlider(int message, long value, double)
{
    // The slider position is converted to a size and then limited, so the result stays within 1 to
    // 1000 whatever the conversion gives. The slider itself is not set again, since the value came
    // from it.
    const long size = std::clamp(KVMainDialogModel::ControlToMaskBrushSize(value), 1L, 1000L);
    if (size != KVMainDialogModel::m_brushSize) {
        KVMainDialogModel::m_brushSize = static_cast<int32_t>(size);
        if (message != 0)
            m_previewView->RefreshFromModel(kRefreshParameters);
    }
    _maskBrushSizeTextField.IntValue(size);
    return 0;
}

namespace {

// Stores a 0..100 brush value; true when it changed.
bool StoreBrushPercent(int32_t& field, long value, long& stored)
{
    // The limited value is handed out even when the answer is false, because callers show it in
    // the text field either way. A typed 140 with 100 in force reports no change but still gives
    // 100.
    stored = std::clamp(value, 0L, 100L);
    if (stored == field)
        return false;
    field = static_cast<int32_t>(stored);
    return true;
}

} // namespace

long KVMainDialogController::OnMaskBrushFeather(int message, long value, double)
{
    long feather = 0;
    if (StoreBrushPercent(KVMainDialogModel::m_brushFeather, value, feather)) {
        _maskBrushFeatherSlider.Value(static_cast<unsigned long>(feather));
        if (message != 0)
            m_previewView->RefreshFromModel(kRefreshParameters);
    }
    // Outside the change test on purpose: a number beyond the range is replaced in the field even
    // if the feather stays.
    _maskBrushFeatherTextField.IntValue(feather);
    return 0;
}

long KVMainDialogController::OnMaskBrushOpacity(int message, long value, double)
{
    long opacity = 0;
    // Follows the feather's path; key 0 arrives as 100 and key 7 as 70.
    if (StoreBrushPercent(KVMainDialogModel::m_brushOpacity, value, opacity)) {
        _maskBrushOpacitySlider.Value(static_cast<unsigned long>(opacity));
        if (message != 0)
            m_previewView->RefreshFromModel(kRefreshParameters);
    }
    _maskBrushOpacityTextField.IntValue(opacity);
    return 0;
}

long KVMainDialogController::OnMaskBrushSizePressure(int, long value, double)
{
    // A plain flag for brush handling: no undo step and no refresh follow. The opacity pressure
    // and the save option below work alike.
    KVMainDialogModel::m_brushSizePressure = value != 0;
    return 0;
}

long KVMainDialogController::OnMaskBrushOpacityPressure(int, long value, double)
{
    KVMainDialogModel::m_brushOpacityPressure = value != 0;
    return 0;
}

long KVMainDialogController::OnSaveMaskAsAlpha(int, long value, double)
{
    KVMainDialogModel::m_saveMaskAsAlpha = value != 0;
    return 0;
}

long KVMainDialogController::OnMaskMode(int, long, double)
{
    // The remainder wraps the mode from 2 back to 0. The button is refreshed afterwards, so it can
    // show the new mode.
    KVMainDialogModel::m_maskMode = (KVMainDialogModel::m_maskMode + 1) % 3;
    RefreshMaskingModeButton();
    return 0;
}

long KVMainDialogController::OnPreviewShowAperture(int, long, double)
{
    // The flag is flipped without looking at value, so the button is set from it afterwards. This
    // keeps the button right whichever of the two messages arrived.
    KVMainDialogModel::m_bShowAperture = !KVMainDialogModel::m_bShowAperture;
    _maskShowButton.Selected(KVMainDialogModel::m_bShowAperture);
    RefreshViews(kRefreshParameters, kNavigator);
    return 0;
}
