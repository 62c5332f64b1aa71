// The controller's wrappers bound to the window's outlets, with the slider ranges, and the
// sources of the two lists.

#include <list>

#include "dialog/KV2FrameworkImages.h"
#include "dialog/KVFocusBugListDataSource.h"
#include "dialog/KVMainDialogController.h"
#include "dialog/KVOutlineDataSource.h"
#include "engine/KVMainDialogModel.h"
#include "shared/LumakFileUtils.h"

namespace {

// The extension is written without its dot, as GetFolderContents is given it here.
constexpr const char* kLensPresetExtension = "kvp";

// The control is bound first, because the limits are meant for it. Every slider bound through here
// starts at 0, and the maximum is in the slider's own units.
void BindSlider(LumakSliderWrapper& slider, ui::Control* control, unsigned long maximum)
{
    slider.Init(control);
    slider.Min(0);
    slider.Max(maximum);
}

} // namespace

// Needs both the window and the model, which it uses unchecked. Init calls it with enabled off, so
// messages caused by setting ranges and filling lists do not reach the handlers. The outlet names
// are plain strings that the compiler cannot check, so renaming an outlet means changing its
// string here too.
void KVMainDialogController::BindControls()
{
    KV2MainDialogMac& window = *m_window;
    _fitButton.Init(window.Outlet("_fitButton"));
    _oneToOneButton.Init(window.Outlet("_oneToOneButton"));
    _twoToOneButton.Init(window.Outlet("_twoToOneButton"));
    _fourToOneButton.Init(window.Outlet("_fourToOneButton"));
    _maskBrushModeButton.Init(window.Outlet("_maskBrushModeButton"));
    _focusBugModeButton.Init(window.Outlet("_focusBugModeButton"));
    _panModeButton.Init(window.Outlet("_panModeButton"));
    _zoomModeButton.Init(window.Outlet("_zoomModeButton"));
    _presetsList.Init(window.Outlet("_presetsList"));
    // The steps build on each other: the list is bound, then gets a source over the model's preset
    // tree, then is filled, and only then reloaded.
    _presetsList.SetDataSource(std::make_unique<PresetsDataSource>(m_model->GetPresetTree()));
    _presetsList.Fill();
    // The list shows the rows it has taken.
    _presetsList.ReloadData();

    BindFocusBugPane();
    BindBlurPane();
    BindLensPresets();
    BindVignetteOptionsAndMaskingPanes();
}

void KVMainDialogController::BindFocusBugPane()
{
    KV2MainDialogMac& window = *m_window;
    _apertureShapePopupButton.Init(window.Outlet("_apertureShapePopupButton"));
    BindSlider(_apertureFeatherSlider, window.Outlet("_apertureFeatherSlider"), 100);
    _apertureFeatherEditTextField.Init(window.Outlet("_apertureFeatherEditTextField"));
    BindSlider(_apertureOpacitySlider, window.Outlet("_apertureOpacitySlider"), 100);
    _apertureOpacityEditTextField.Init(window.Outlet("_apertureOpacityEditTextField"));
    _apertureList.Init(window.Outlet("_apertureList"));
    // The source keeps the model pointer and reads the count and names when asked, so the model
    // has to outlive it.
    _apertureList.SetDataSource(std::make_unique<KVFocusBugListDataSource>(m_model));
    // These two are kept as bare control pointers that belong to the window, so they must not be
    // used once it is released.
    _apertureAddButton = window.Outlet("_apertureAddButton");
    _apertureDelButton = window.Outlet("_apertureDelButton");
    m_addButtonImages.own = kv2_frameworkImageNamed(kAddButtonImage);
    // The disabled picture is derived from the button's own image, which therefore has to be
    // loaded first; the delete button follows the same order.
    m_addButtonImages.disabled = CreateDisabledImage(m_addButtonImages.own);
    m_delButtonImages.own = kv2_frameworkImageNamed(kDeleteButtonImage);
    m_delButtonImages.disabled = CreateDisabledImage(m_delButtonImages.own);
}

void KVMainDialogController::BindBlurPane()
{
    KV2MainDialogMac& window = *m_window;
    BindSlider(_blurAmountSlider, window.Outlet("_blurAmountSlider"), 100);
    _blurAmountEditTextField.Init(window.Outlet("_blurAmountEditTextField"));
    BindSlider(_blurMotionSlider, window.Outlet("_blurMotionSlider"), 100);
    _blurMotionEditTextField.Init(window.Outlet("_blurMotionEditTextField"));
    _blurVersionPopUpButton.Init(window.Outlet("_blurVersionPopUpButton"));
    _lensPresetsPopUpButton.Init(window.Outlet("_lensPresetsPopUpButton"));
    _irisShapePopUpButton.Init(window.Outlet("_irisShapePopUpButton"));
    // The ranges differ within this pane: curvature runs to 200 and rotation to 360, against 100
    // for amount and motion. Code that converts a position has to use the range of that slider.
    BindSlider(_irisCurvatureSlider, window.Outlet("_irisCurvatureSlider"), 200);
    _irisCurvatureTextField.Init(window.Outlet("_irisCurvatureTextField"));
    BindSlider(_irisRotationSlider, window.Outlet("_irisRotationSlider"), 360);
    _irisRotationTextField.Init(window.Outlet("_irisRotationTextField"));
}

// Adds the preset files found in the lens preset folder to the pop-up. A missing folder or a
// failed listing is no error: the pop-up then keeps just the items from the nib, and
// m_lensPresetNames is left as it was.
void KVMainDialogController::BindLensPresets()
{
    // The nib's first item stands for no lens preset: name k has item k.
    std::string folder;
    std::list<std::string> names;
    // The folder is listed only if its path was found, since the second call depends on the first
    // having filled it in.
    if (!GetLensPresetFolderPath(folder) || !GetFolderContents(folder, names, kLensPresetExtension, nullptr))
        return;
    // The names are kept in the order of the pop-up, so a chosen item can be traced back to its
    // file: item 1 is m_lensPresetNames[0] and item 2 is m_lensPresetNames[1]. Sorting or
    // filtering one without the other would break this.
    m_lensPresetNames.assign(names.begin(), names.end());
    // The count is read anew on each pass, so every name lands just past the last item. With one
    // item from the nib, the first name goes to index 1 and the second to index 2.
    for (const std::string& name : m_lensPresetNames)
        _lensPresetsPopUpButton.SetItemTextAtIndex(name.c_str(), _lensPresetsPopUpButton.CountItems());
}

// Binds the controls of the remaining panes and the labels. Like the other Bind methods it sets
// only limits; no slider gets its value from the model here.
void KVMainDialogController::BindVignetteOptionsAndMaskingPanes()
{
    KV2MainDialogMac& window = *m_window;
    _apertureLabel.Init(window.Outlet("_apertureLabel"));
    _curvatureLabel.Init(window.Outlet("_curvatureLabel"));
    _rotationLabel.Init(window.Outlet("_rotationLabel"));
    _previewLabel.Init(window.Outlet("_previewLabel"));
    _lensLabel.Init(window.Outlet("_lensLabel"));

    BindSlider(_vignetteLightnessSlider, window.Outlet("_vignetteLightnessSlider"), 100);
    _vignetteLightnessEditTextField.Init(window.Outlet("_vignetteLightnessEditTextField"));
    BindSlider(_vignetteMidpointSlider, window.Outlet("_vignetteMidpointSlider"), 100);
    _vignetteMidpointEditTextField.Init(window.Outlet("_vignetteMidpointEditTextField"));
    _vignetteBlendModeCheckBox.Init(window.Outlet("_vignetteBlendModeCheckBox"));
    _vignetteFollowsFocusBugCheckBox.Init(window.Outlet("_vignetteFollowsFocusBugCheckBox"));

    _hiliteEnabledCheckBox.Init(window.Outlet("_hiliteEnabledCheckBox"));
    // This range is ten times that of the vignette sliders, so a position of 100 is a tenth of the
    // way here and the far end there.
    BindSlider(_hiliteBoostSlider, window.Outlet("_hiliteBoostSlider"), 1000);
    _hiliteBoostEditText.Init(window.Outlet("_hiliteBoostEditText"));
    _imageEnabledCheckBox.Init(window.Outlet("_imageEnabledCheckBox"));
    BindSlider(_imageBrightnessSlider, window.Outlet("_imageBrightnessSlider"), 200);
    _imageBrightnessEditText.Init(window.Outlet("_imageBrightnessEditText"));
    BindSlider(_imageContrastSlider, window.Outlet("_imageContrastSlider"), 200);
    _imageContrastEditText.Init(window.Outlet("_imageContrastEditText"));
    _grainEnabledCheckBox.Init(window.Outlet("_grainEnabledCheckBox"));
    BindSlider(_grainStrengthSlider, window.Outlet("_grainStrengthSlider"), 100);
    _grainStrengthEditText.Init(window.Outlet("_grainStrengthEditText"));

    // This is a different control from _maskBrushModeButton, which BindControls binds with the
    // other mode buttons.
    _maskPaintModeButton.Init(window.Outlet("_maskPaintModeButton"));
    _maskShowButton.Init(window.Outlet("_maskShowButton"));
    // The slider picks one of kBrushStops stops, counted from 0, so its position is an index and
    // not a size. The last stop is kBrushStops - 1; a maximum of kBrushStops would allow one
    // position too many.
    BindSlider(_maskBrushSizeSlider, window.Outlet("_maskBrushSizeSlider"), KVMainDialogModel::kBrushStops - 1);
    _maskBrushSizeTextField.Init(window.Outlet("_maskBrushSizeTextField"));
    BindSlider(_maskBrushFeatherSlider, window.Outlet("_maskBrushFeatherSlider"), 100);
    _maskBrushFeatherTextField.Init(window.Outlet("_maskBrushFeatherTextField"));
    BindSlider(_maskBrushOpacitySlider, window.Outlet("_maskBrushOpacitySlider"), 100);
    _maskBrushOpacityTextField.Init(window.Outlet("_maskBrushOpacityTextField"));
    _maskBrushSizePressureCheckbox.Init(window.Outlet("_maskBrushSizePressureCheckbox"));
    _maskBrushOpacityPressureCheckbox.Init(window.Outlet("_maskBrushOpacityPressureCheckbox"));
    _selectionMaskAsDofMaskCheckbox.Init(window.Outlet("_selectionMaskAsDofMaskCheckbox"));
    _invertSelectionMaskCheckbox.Init(window.Outlet("_invertSelectionMaskCheckbox"));
    _saveMaskAsAlphaCheckbox.Init(window.Outlet("_saveMaskAsAlphaCheckbox"));
}
