// The pane refreshers fill the controls from the model (after Run starts, after undo, redo,
// reset and preset loading); they record nothing and render nothing. Beside them the iris preview
// and the disabled look of the focus-bug list's buttons.

#include <algorithm>

#include "dialog/KVMainDialogController.h"
#include "engine/KVMainDialogModel.h"
#include "platform/PropertyList.h"
#include "shared/KVStringUtils.h"

namespace {

// Stored values are converted into what the controls can hold: fractions become percentages, and
// signed values are shifted for the slider while the text field keeps the signed number.
// RefreshPanes runs the five pane refreshers in turn, and controls that depend on a switch or a
// blur version are enabled or disabled along the way. The blur pane also rebuilds the iris table,
// which UpdateBlurShapePreview keeps in m_shapeBlurTable and shows in the window.
void ShowPercent(LumakSliderWrapper& slider, LumakTextFieldWrapper& field, float fraction)
{
    const long percent = KVMainDialogController::ShownPercent(fraction);
    slider.Value(static_cast<unsigned long>(percent));
    field.IntValue(percent);
}

// A value of -100..100 (or -180..180) on a slider that starts at 0.
void ShowOffset(LumakSliderWrapper& slider, LumakTextFieldWrapper& field, long value, long offset)
{
    // With an offset of 100, a value of -30 puts the slider at 70 while the field shows -30. The
    // sum must not be negative, since the unsigned cast would turn it into a huge position.
    slider.Value(static_cast<unsigned long>(value + offset));
    field.IntValue(value);
}

} // namespace

void KVMainDialogController::ShowButtonEnabled(ui::Control* button, ButtonImages& images, bool enabled)
{
    if (button)
        button->SetEnabled(enabled);
    // The pointer refers to an image inside the same record, so the record has to stay in place
    // while the pointer is used. It is switched even when there is no button.
    images.shown = enabled ? &images.own : &images.disabled;
}

void KVMainDialogController::RefreshAperturePane()
{
    const int bug = CurrentBug();
    const int count = m_model->focusBugCount;
    _apertureShapePopupButton.SelectedItem(m_model->ApertureShape[bug]);
    ShowPercent(_apertureFeatherSlider, _apertureFeatherEditTextField, m_model->ApertureFeather[bug]);
    ShowPercent(_apertureOpacitySlider, _apertureOpacityEditTextField, m_model->ApertureOpacity[bug]);
    _apertureList.BeginUpdate();
    _apertureList.ReloadData();
    // The list runs in reverse order of the focus bugs: with three of them, bug 0 is row 2 and bug
    // 2 is row 0. The rows are reloaded first so that the selection meets the current count.
    _apertureList.SelectedItem(count - 1 - bug);
    _apertureList.EndUpdate();
    ShowButtonEnabled(_apertureAddButton, m_addButtonImages, count < KVMainDialogModel::kMaxFocusBugs);
    // Delete is enabled only above one, so that the last focus bug cannot be removed with this
    // button.
    ShowButtonEnabled(_apertureDelButton, m_delButtonImages, count > 1);
}

void KVMainDialogController::RefreshBlurPane()
{
    // Version 1 and the later blur keep separate amounts in the model, and the motion slider
    // serves a different value in each.
    const bool firstVersion = m_model->BlurVersion == 1;
    ShowPercent(_blurAmountSlider, _blurAmountEditTextField,
                firstVersion ? m_model->BlurAmount : m_model->BlurAmount2);
    if (firstVersion) {
        _blurMotionSlider.Max(100);
        ShowPercent(_blurMotionSlider, _blurMotionEditTextField, m_model->BlurMotionBlend);
    } else {
        // The range is widened before the value is set: an optic quality of 60 goes to position
        // 160, beyond the maximum of 100 used for version 1.
        _blurMotionSlider.Max(200);
        ShowOffset(_blurMotionSlider, _blurMotionEditTextField, m_model->BlurOpticQuality, 100);
    }
    m_window->updateMotionTitle(firstVersion ? 0 : 1);
    _blurVersionPopUpButton.SelectedItem(m_model->BlurVersion - 1);
    // The popup starts at the smallest blade count, so that count selects entry 0.
    _irisShapePopUpButton.SelectedItem(m_model->BlurShape2 - KVMainDialogModel::kMinIrisBlades);
    ShowOffset(_irisCurvatureSlider, _irisCurvatureTextField, m_model->BlurCurvature, 100);
    ShowOffset(_irisRotationSlider, _irisRotationTextField, m_model->BlurRotation, 180);

    const plat::Plist& lensName = m_model->GetLensPresetName();
    const auto found = lensName.type() == plat::PlistType::String
                           ? std::find(m_lensPresetNames.begin(), m_lensPresetNames.end(), lensName.stringValue())
                           : m_lensPresetNames.end();
    // Entry 0 means no lens preset, so names are shifted by one: the name at index 2 selects entry
    // 3. A missing or unknown name selects entry 0.
    _lensPresetsPopUpButton.SelectedItem(
        found == m_lensPresetNames.end() ? 0 : static_cast<int>(found - m_lensPresetNames.begin()) + 1);

    // The iris belongs to the lens blur alone.
    const bool lens = !firstVersion;
    _lensPresetsPopUpButton.Enabled(lens);
    _irisShapePopUpButton.Enabled(lens);
    _irisCurvatureSlider.Enable(lens);
    _irisCurvatureTextField.Enable(lens);
    _irisRotationSlider.Enable(lens);
    _irisRotationTextField.Enable(lens);
    for (LumakLabelWrapper* label : {&_apertureLabel, &_curvatureLabel, &_rotationLabel, &_previewLabel, &_lensLabel})
        label->Enable(lens);
    // False keeps the lens preset name, which a mere refresh must not wipe from the model.
    UpdateBlurShapePreview(false);
}

void KVMainDialogController::RefreshVignettePane()
{
    ShowPercent(_vignetteLightnessSlider, _vignetteLightnessEditTextField, m_model->VignetteLightness);
    ShowPercent(_vignetteMidpointSlider, _vignetteMidpointEditTextField, m_model->VignetteMidpoint);
    _vignetteBlendModeCheckBox.Selected(m_model->VignetteBlendMode == 1);
    _vignetteFollowsFocusBugCheckBox.Selected(m_model->VignetteFollowsFocusBug);
}

void KVMainDialogController::RefreshOptionsPane()
{
    const bool hilite = m_model->HiliteEnabled;
    _hiliteEnabledCheckBox.Selected(hilite);
    ShowOffset(_hiliteBoostSlider, _hiliteBoostEditText, m_model->HiliteBoost, 0);
    // The value is shown even when the effect is off; only the controls are disabled. The image
    // and grain groups below follow the same pattern.
    _hiliteBoostSlider.Enable(hilite);
    _hiliteBoostEditText.Enable(hilite);

    const bool image = m_model->ImageAdjustmentsEnabled;
    _imageEnabledCheckBox.Selected(image);
    ShowOffset(_imageBrightnessSlider, _imageBrightnessEditText, m_model->ImageBrightness, 100);
    ShowOffset(_imageContrastSlider, _imageContrastEditText, m_model->ImageContrast, 100);
    _imageBrightnessSlider.Enable(image);
    _imageBrightnessEditText.Enable(image);
    _imageContrastSlider.Enable(image);
    _imageContrastEditText.Enable(image);

    const bool grain = m_model->GrainNoiseEnabled;
    _grainEnabledCheckBox.Selected(grain);
    ShowPercent(_grainStrengthSlider, _grainStrengthEditText, m_model->GrainNoiseAmount);
    _grainStrengthSlider.Enable(grain);
    _grainStrengthEditText.Enable(grain);
}

void KVMainDialogController::RefreshMaskingPane()
{
    RefreshMaskingModeButton();
    _maskShowButton.Selected(KVMainDialogModel::m_bShowAperture);
    // The slider position goes through a conversion of its own, while the text field shows the
    // brush size unchanged.
    _maskBrushSizeSlider.Value(
        static_cast<unsigned long>(KVMainDialogModel::MaskBrushSizeToControl(KVMainDialogModel::m_brushSize)));
    _maskBrushSizeTextField.IntValue(KVMainDialogModel::m_brushSize);
    ShowOffset(_maskBrushFeatherSlider, _maskBrushFeatherTextField, KVMainDialogModel::m_brushFeather, 0);
    ShowOffset(_maskBrushOpacitySlider, _maskBrushOpacityTextField, KVMainDialogModel::m_brushOpacity, 0);
    _maskBrushSizePressureCheckbox.Selected(KVMainDialogModel::m_brushSizePressure);
    _maskBrushOpacityPressureCheckbox.Selected(KVMainDialogModel::m_brushOpacityPressure);

    const bool selection = KVMainDialogModel::m_hasSelectionMask;
    _selectionMaskAsDofMaskCheckbox.Selected(m_model->SelectionMaskAsDofMask);
    _selectionMaskAsDofMaskCheckbox.Enabled(selection);
    _invertSelectionMaskCheckbox.Selected(m_model->InvertSelectionMask);
    // Inverting needs both a selection and its use as the mask. The tick still shows the stored
    // choice while the box is disabled.
    _invertSelectionMaskCheckbox.Enabled(selection && m_model->SelectionMaskAsDofMask);

    // Only a focus-mask cache handed over by the automation plug-in can take the mask.
    LumakPSImageCache* maskOutput = nullptr;
    m_model->GetFocusMaskCache(maskOutput);
    _saveMaskAsAlphaCheckbox.Selected(KVMainDialogModel::m_saveMaskAsAlpha);
    _saveMaskAsAlphaCheckbox.Enabled(maskOutput != nullptr);
}

void KVMainDialogController::RefreshMaskingModeButton()
{
    static constexpr const char* kModeTitles[] = {
        "(STR_MASK_MODE_PAINT_FOCUS)", "(STR_MASK_MODE_PAINT_BLUR)", "(STR_MASK_MODE_PAINT_ERASE)"};
    const int mode = KVMainDialogModel::m_maskMode;
    // A mode outside 0..2 gives an empty title instead of reading past the three keys.
    const std::string title = mode >= 0 && mode < 3
                                  ? KVStringUtils::GetLocalizedString(plat::Plist::string(kModeTitles[mode]))
                                  : std::string();
    _maskPaintModeButton.SetTitle(title.c_str());
}

void KVMainDialogController::UpdateBlurShapePreview(bool clearLensPreset)
{
    // The old table is released before the new one is built, so the two never take up memory
    // together.
    m_shapeBlurTable.reset();
    const int radius = m_window->blurShapePreviewRadius();
    m_shapeBlurTable.reset(LumakImageUtils::CreateShapeBlurTable(radius, false, m_model->BlurShape2,
                                                                 m_model->BlurCurvature, m_model->BlurRotation,
                                                                 m_model->BlurOpticQuality));
    // The table stays owned by m_shapeBlurTable; the window is given a plain pointer and must not
    // free it.
    m_window->updateBlurShapePreview(m_shapeBlurTable.get());
    // The model's name and the popup are cleared together, so that they keep agreeing.
    if (clearLensPreset) {
        m_model->SetLensPresetName(plat::Plist());
        _lensPresetsPopUpButton.SelectedItem(0);
    }
}

plat::RasterImage KVMainDialogController::CreateDisabledImage(const plat::RasterImage& image)
{
    plat::RasterImage disabled = image;
    // An image without alpha, or with samples that are not 8 bits deep, comes back as an unchanged
    // copy.
    if (!image.HasAlpha() || image.depth != 8)
        return disabled;
    // Alpha is taken to follow the colour channels: with three colours in four channels the loop
    // visits samples 3, 7, 11 and so on. Halving rounds to nearest, so 255 becomes 128 and 0 stays
    // 0.
    for (size_t alpha = size_t(image.ColourChannels()); alpha < disabled.samples.size(); alpha += size_t(image.channels))
        disabled.samples[alpha] = static_cast<uint8_t>(disabled.samples[alpha] * 0.5 + 0.5);
    return disabled;
}

// RefreshAllFromModel lists the same five panes itself, so a new pane has to be added in both
// places.
void KVMainDialogController::RefreshPanes()
{
    RefreshAperturePane();
    RefreshBlurPane();
    RefreshVignettePane();
    RefreshOptionsPane();
    RefreshMaskingPane();
}
