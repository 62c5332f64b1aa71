#include "dialog/KVMainDialogNibs.h"

#include "ui/Builders.h"

namespace KVMainDialogNibs {
namespace {

using ui::ControlKind;

// A slider with its number field, and the label before them when it has a title.
void AddSliderRow(ui::Window& window, const char* title, const char* slider, const char* field)
{
    if (title)
        window.Add(ControlKind::Label, std::string(slider) + "Label", title);
    window.Add(ControlKind::Slider, slider);
    window.Add(ControlKind::NumberField, field);
    window.NewRow();
}

// A list pane's list, and the bar below it with the add and delete buttons.
void AddListWithButtons(ui::Window& window, const char* list, const char* add, const char* del, const char* bar)
{
    window.Add(ControlKind::List, list);
    window.NewRow();
    window.Add(ControlKind::Button, add, "+");
    window.Add(ControlKind::Button, del, "−");
    window.Add(ControlKind::View, bar);
    window.NewRow();
}

bool BuildMainDialog(ui::Window& window)
{
    window.SetTitle("Kestrovane 2");
    window.Add(ControlKind::View, "_toolbarView");
    window.Add(ControlKind::Button, "_fitButton", "Fit");
    window.Add(ControlKind::Button, "_oneToOneButton", "1:1");
    window.Add(ControlKind::Button, "_twoToOneButton", "2:1");
    window.Add(ControlKind::Button, "_fourToOneButton", "4:1");
    window.Add(ControlKind::Button, "_panModeButton", "Pan");
    window.Add(ControlKind::Button, "_zoomModeButton", "Zoom");
    window.Add(ControlKind::Button, "_focusBugModeButton", "Focus Bug");
    window.Add(ControlKind::Button, "_maskBrushModeButton", "Mask Brush");
    window.Add(ControlKind::CheckBox, "_showPreviewCheckBox", "Preview");
    window.Add(ControlKind::Button, "_logoButton");
    window.Add(ControlKind::Button, "_applyButton", "Apply");
    window.NewRow();
    window.Add(ControlKind::View, "_previewWell");
    window.Add(ControlKind::View, "_previewView");
    window.Add(ControlKind::View, "_spacerView");
    window.Add(ControlKind::View, "_panesWell");
    window.Add(ControlKind::View, "_panesScrollView");
    window.Add(ControlKind::View, "_collapsiblePanesView");
    window.NewRow();
    window.Add(ControlKind::View, "_collapsibleNavigatorPane");
    window.Add(ControlKind::View, "_navigatorWell");
    window.Add(ControlKind::View, "_navView");
    window.Add(ControlKind::View, "_presetImageView");
    return true;
}

bool BuildAperturePane(ui::Window& window)
{
    window.SetTitle("Focus Bugs");
    window.Add(ControlKind::Label, "_apertureLabel", "Focus bugs");
    window.NewRow();
    AddListWithButtons(window, "_apertureList", "_apertureAddButton", "_apertureDelButton",
                       "_apertureBottomMarginView");
    window.Add(ControlKind::Label, "_apertureShapeLabel", "Shape:");
    window.Add(ControlKind::PopUp, "_apertureShapePopupButton");
    window.NewRow();
    AddSliderRow(window, "Feather:", "_apertureFeatherSlider", "_apertureFeatherEditTextField");
    AddSliderRow(window, "Opacity:", "_apertureOpacitySlider", "_apertureOpacityEditTextField");
    return true;
}

bool BuildBlurPane(ui::Window& window)
{
    window.SetTitle("Blur");
    AddSliderRow(window, "Amount:", "_blurAmountSlider", "_blurAmountEditTextField");
    window.Add(ControlKind::Label, "_blurMotionTitle", "Motion:");
    window.Add(ControlKind::Label, "_irisQualityTitle", "Optic quality:");
    AddSliderRow(window, nullptr, "_blurMotionSlider", "_blurMotionEditTextField");
    window.Add(ControlKind::PopUp, "_blurMotionTypePopupButton");
    window.Add(ControlKind::PopUp, "_blurVersionPopUpButton");
    window.NewRow();
    window.Add(ControlKind::Label, "_lensLabel", "Lens:");
    window.Add(ControlKind::PopUp, "_lensPresetsPopUpButton");
    window.NewRow();
    window.Add(ControlKind::Label, "_irisShapeLabel", "Iris:");
    window.Add(ControlKind::PopUp, "_irisShapePopUpButton");
    window.NewRow();
    window.Add(ControlKind::Label, "_curvatureLabel", "Curvature:");
    AddSliderRow(window, nullptr, "_irisCurvatureSlider", "_irisCurvatureTextField");
    window.Add(ControlKind::Label, "_rotationLabel", "Rotation:");
    AddSliderRow(window, nullptr, "_irisRotationSlider", "_irisRotationTextField");
    window.Add(ControlKind::Label, "_previewLabel", "Preview:");
    window.Add(ControlKind::View, "_irisShapePreview");
    return true;
}

bool BuildOptionsPane(ui::Window& window)
{
    window.SetTitle("Options");
    window.Add(ControlKind::CheckBox, "_hiliteEnabledCheckBox", "Highlights");
    window.NewRow();
    AddSliderRow(window, "Boost:", "_hiliteBoostSlider", "_hiliteBoostEditText");
    window.Add(ControlKind::CheckBox, "_imageEnabledCheckBox", "Image");
    window.NewRow();
    AddSliderRow(window, "Brightness:", "_imageBrightnessSlider", "_imageBrightnessEditText");
    AddSliderRow(window, "Contrast:", "_imageContrastSlider", "_imageContrastEditText");
    window.Add(ControlKind::CheckBox, "_grainEnabledCheckBox", "Grain");
    window.NewRow();
    AddSliderRow(window, "Strength:", "_grainStrengthSlider", "_grainStrengthEditText");
    return true;
}

bool BuildMaskingPane(ui::Window& window)
{
    window.SetTitle("Masking");
    window.Add(ControlKind::Button, "_maskPaintModeButton", "Paint");
    window.Add(ControlKind::Button, "_maskShowButton", "Show Mask");
    window.NewRow();
    AddSliderRow(window, "Size:", "_maskBrushSizeSlider", "_maskBrushSizeTextField");
    window.Add(ControlKind::CheckBox, "_maskBrushSizePressureCheckbox", "Pressure");
    window.NewRow();
    AddSliderRow(window, "Feather:", "_maskBrushFeatherSlider", "_maskBrushFeatherTextField");
    AddSliderRow(window, "Opacity:", "_maskBrushOpacitySlider", "_maskBrushOpacityTextField");
    window.Add(ControlKind::CheckBox, "_maskBrushOpacityPressureCheckbox", "Pressure");
    window.NewRow();
    window.Add(ControlKind::CheckBox, "_selectionMaskAsDofMaskCheckbox", "Use selection as mask");
    window.NewRow();
    window.Add(ControlKind::CheckBox, "_invertSelectionMaskCheckbox", "Invert selection mask");
    window.NewRow();
    window.Add(ControlKind::CheckBox, "_saveMaskAsAlphaCheckbox", "Save mask as alpha channel");
    return true;
}

bool BuildVignettePane(ui::Window& window)
{
    window.SetTitle("Vignette");
    AddSliderRow(window, "Lightness:", "_vignetteLightnessSlider", "_vignetteLightnessEditTextField");
    AddSliderRow(window, "Midpoint:", "_vignetteMidpointSlider", "_vignetteMidpointEditTextField");
    window.Add(ControlKind::CheckBox, "_vignetteBlendModeCheckBox", "Soft blend");
    window.NewRow();
    window.Add(ControlKind::CheckBox, "_vignetteFollowsFocusBugCheckBox", "Follow the focus bug");
    return true;
}

bool BuildPresetsPane(ui::Window& window)
{
    window.SetTitle("Presets");
    AddListWithButtons(window, "_presetsList", "_addPresetButton", "_deletePresetButton", "_presetsBottomMarginView");
    return true;
}

} // namespace

void Register()
{
    static const bool registered = [] {
        ui::RegisterBuilder(kMainDialog, BuildMainDialog);
        ui::RegisterBuilder(kPanes[0], BuildAperturePane);
        ui::RegisterBuilder(kPanes[1], BuildBlurPane);
        ui::RegisterBuilder(kPanes[2], BuildOptionsPane);
        ui::RegisterBuilder(kPanes[3], BuildMaskingPane);
        ui::RegisterBuilder(kPanes[4], BuildVignettePane);
        ui::RegisterBuilder(kPanes[5], BuildPresetsPane);
        return true;
    }();
    (void)registered;
}

} // namespace KVMainDialogNibs
