/*
 * Holds the tables that say what the main dialog does for each control and menu command, with
 * small lookups over them. A click goes through kBindings to an action name, a menu command goes
 * through kCommands, and both end at a row of kActions, which says how to act and what to send.
 * The dialog class reads the tables and does the work; nothing here changes at run time. The
 * tables are joined by name alone, so renaming an action means changing each row that points to
 * it.
 */
#include "dialog/KV2MainDialogActions.h"

#include <algorithm>
#include <array>

#include "ui/Control.h"
#include "ui/Menu.h"

namespace KV2MainDialogActions {
namespace {

using K = KV2ActionKind;
using V = KV2ActionValue;
using ui::FourCharCode;

// Turns an edit command into the long that the constant column holds; performEdit casts it back,
// so the row for "cut:" yields EditCommand::Cut again.
constexpr long Edit(ui::EditCommand command) { return static_cast<long>(command); }

// Each row gives the action name, its kind, the message number, the way the value is found, a
// constant, and the outlet and twin names where the value needs them. "onFitButton:" sends message
// 98 with 0 and "onOneToOneButton:" sends 98 with 8, so the constant is all that tells those
// buttons apart. For the kinds Opacity, Grid and Pane a constant of 0 means that the menu item
// index makes the choice instead. Names must stay unique, because Find stops at the first match.
const KV2Action kActions[] = {
    // Toolbar and buttons.
    {"onApplyButton:", K::Apply, 0, V::Zero},
    {"onCancelButton:", K::Cancel, 1, V::Zero},
    {"onApply:", K::Apply, 0, V::Zero},
    {"onCancel:", K::Cancel, 1, V::Zero},
    {"onFitButton:", K::Message, 98, V::Constant, 0},
    {"onOneToOneButton:", K::Message, 98, V::Constant, 8},
    {"onTwoToOneButton:", K::Message, 98, V::Constant, 5},
    {"onFourToOneButton:", K::Message, 98, V::Constant, 3},
    {"onZoomButton:", K::Message, 76, V::Zero},
    {"onPanButton:", K::Message, 78, V::Zero},
    {"onFocusBugButton:", K::Message, 75, V::Zero},
    {"onMaskBrushButton:", K::Message, 74, V::Zero},
    {"onAutoBrushButton:", K::Message, 73, V::Zero},
    {"onPanZoomDoubleClick:", K::PanZoomDoubleClick, 0, V::Zero},
    {"onShowPreviewCheckBox:", K::Message, 82, V::OutletValue, 0, "_showPreviewCheckBox"},
    {"onLogoButton:", K::Message, 122, V::Zero},
    {"onFindMoreOnlineButton:", K::Message, 123, V::Zero},
    // Focus-bug pane.
    {"onApertureResetButton:", K::Message, 11, V::Zero},
    {"onApertureShapePopupButton:", K::Message, 12, V::OutletIndex, 0, "_apertureShapePopupButton"},
    {"onApertureFeatherSliderChanged:", K::Message, 13, V::OutletValue, 0, "_apertureFeatherSlider"},
    {"onApertureFeatherEditTextChanged:", K::Message, 14, V::LimitedTwin, 0, "_apertureFeatherEditTextField",
     "_apertureFeatherSlider"},
    {"onApertureOpacitySliderChanged:", K::Message, 15, V::OutletValue, 0, "_apertureOpacitySlider"},
    {"onApertureOpacityEditTextChanged:", K::Message, 16, V::LimitedTwin, 0, "_apertureOpacityEditTextField",
     "_apertureOpacitySlider"},
    {"onApertureInsert:", K::Message, 17, V::Zero},
    {"onApertureDelete:", K::Message, 18, V::Zero},
    {"onApertureSelect:", K::Message, 19, V::SelectedRow, 0, "_apertureList"},
    // Blur pane.
    {"onBlurResetButton:", K::Message, 21, V::Zero},
    {"onBlurAmountSliderChanged:", K::Message, 22, V::OutletValue, 0, "_blurAmountSlider"},
    {"onBlurAmountEditTextChanged:", K::Message, 23, V::OutletValue, 0, "_blurAmountEditTextField"},
    {"onBlurMotionSliderChanged:", K::Message, 24, V::OutletValue, 0, "_blurMotionSlider"},
    {"onBlurMotionEditTextChanged:", K::Message, 25, V::OutletValue, 0, "_blurMotionEditTextField"},
    {"onBlurMotionTypePopupButton:", K::Message, 26, V::OutletIndex, 0, "_blurMotionTypePopupButton"},
    {"onBlurVersionPopUpButton:", K::BlurVersion, 27, V::SenderIndex},
    {"onLensPresetsPopUpButton:", K::Message, 28, V::SenderIndex},
    {"onIrisShapePopUpButton:", K::Message, 29, V::SenderIndex},
    {"onIrisCurvatureSlider:", K::Message, 30, V::SenderValue},
    {"onIrisCurvatureTextField:", K::Message, 31, V::SenderValue},
    {"onIrisRotationSlider:", K::Message, 32, V::SenderValue},
    {"onIrisRotationTextField:", K::Message, 33, V::SenderValue},
    // Vignette pane.
    {"onVignetteResetButton:", K::Message, 34, V::Zero},
    {"onVignetteLightnessSliderChanged:", K::Message, 35, V::OutletValue, 0, "_vignetteLightnessSlider"},
    {"onVignetteLightnessEditTextChanged:", K::Message, 36, V::LimitedTwin, 0, "_vignetteLightnessEditTextField",
     "_vignetteLightnessSlider"},
    {"onVignetteMidpointSliderChanged:", K::Message, 37, V::OutletValue, 0, "_vignetteMidpointSlider"},
    {"onVignetteMidpointEditTextChanged:", K::Message, 38, V::LimitedTwin, 0, "_vignetteMidpointEditTextField",
     "_vignetteMidpointSlider"},
    {"onVignetteBlendModeCheckBox:", K::Message, 39, V::SenderValue},
    {"onVignetteFollowsFocusBug:", K::Message, 40, V::SenderValue},
    // Options pane.
    {"onHiliteEnabledCheckBox:", K::Message, 41, V::SenderOn},
    {"onHiliteBoostSlider:", K::Message, 42, V::SenderValue},
    {"onHiliteBoostEditText:", K::Message, 43, V::SenderValue},
    {"onImageEnabledCheckBox:", K::Message, 44, V::SenderOn},
    {"onImageBrightnessSlider:", K::Message, 45, V::SenderValue},
    {"onImageBrightnessEditText:", K::Message, 46, V::SenderValue},
    {"onImageContrastSlider:", K::Message, 47, V::SenderValue},
    {"onImageContrastEditText:", K::Message, 48, V::SenderValue},
    {"onGrainNoiseEnableToggled:", K::Message, 49, V::OutletStateOn, 0, "_grainEnabledCheckBox"},
    {"onOptionsResetButton:", K::Message, 50, V::Zero},
    {"onGrainNoiseAmountSliderChanged:", K::Message, 51, V::OutletValue, 0, "_grainStrengthSlider"},
    {"onGrainNoiseAmountEditTextChanged:", K::Message, 52, V::LimitedTwin, 0, "_grainStrengthEditText",
     "_grainStrengthSlider"},
    // Masking pane.
    {"onMaskReset:", K::Message, 53, V::Zero},
    {"onMaskMode:", K::Message, 54, V::SenderOn},
    {"onMaskAuto:", K::Message, 55, V::Zero},
    {"onMaskShow:", K::Message, 56, V::Zero},
    {"onMaskBrushSizeText:", K::Message, 57, V::SenderValue},
    {"onMaskBrushSizeSlider:", K::Message, 58, V::SenderValue},
    {"onMaskBrushFeather:", K::Message, 59, V::SenderValue},
    {"onMaskBrushOpacity:", K::Message, 60, V::SenderValue},
    {"onMaskBrushSizePressure:", K::Message, 61, V::SenderValue},
    {"onMaskBrushOpacityPressure:", K::Message, 62, V::SenderValue},
    {"onSelectionMaskAsDofMask:", K::Message, 63, V::SenderValue},
    {"onInvertSelectionMask:", K::Message, 64, V::SenderValue},
    {"onSaveMaskAsAlpha:", K::Message, 65, V::SenderValue},
    // Presets pane.
    {"onPresetListSingleClick:", K::Message, 67, V::Zero},
    {"onPresetAdd:", K::Message, 68, V::Zero},
    {"onPresetEdit:", K::Message, 69, V::Zero},
    {"onPresetRename:", K::Message, 70, V::Zero},
    {"onPresetDelete:", K::Message, 71, V::Zero},
    {"onPresetListDoubleClick:", K::Message, 72, V::Zero},
    {"onImportPreset:", K::Message, 132, V::Zero},
    // Menu commands.
    {"onFocusBugInfo:", K::Message, 9, V::Zero},
    {"onAboutKestrovane:", K::Message, 83, V::Zero},
    {"onPreferences:", K::Message, 84, V::Zero},
    {"onSavePreset:", K::SavePreset, 85, V::Zero},
    {"onShowPresetsFolder:", K::Message, 86, V::Zero},
    {"onUndo:", K::Message, 87, V::Zero},
    {"onRedo:", K::Message, 88, V::Zero},
    {"onUndoRedo:", K::Message, 89, V::Zero},
    {"onResetAll:", K::Message, 90, V::Zero},
    {"onZoomIn:", K::Message, 91, V::Zero},
    {"onZoomOut:", K::Message, 92, V::Zero},
    {"onFitToScreen:", K::Message, 93, V::Zero},
    {"onActualPixels:", K::Message, 94, V::Zero},
    {"onShowAperture:", K::Message, 95, V::Zero},
    {"onPreview:", K::Message, 103, V::Zero},
    {"onShowWelcome:", K::Message, 104, V::Zero},
    {"onDescriptionInspector:", K::Message, 105, V::Zero},
    {"onGettingStartedMovie:", K::Message, 106, V::Zero},
    {"onBatchProcessingMovie:", K::Message, 107, V::Zero},
    {"onFilmGrainMovie:", K::Message, 108, V::Zero},
    {"onFocusBugShapesMovie:", K::Message, 109, V::Zero},
    {"onFocusBugUseMovie:", K::Message, 110, V::Zero},
    {"onLayerMasksMovie:", K::Message, 111, V::Zero},
    {"onPresetsMovie:", K::Message, 112, V::Zero},
    {"onTiltMovie:", K::Message, 113, V::Zero},
    {"onUserInterfaceMovie:", K::Message, 114, V::Zero},
    {"onVignettingMovie:", K::Message, 115, V::Zero},
    {"onViewAllTutorials:", K::Message, 116, V::Zero},
    {"onHelp:", K::Message, 117, V::Zero},
    {"onFindTutorialsOnline:", K::Message, 118, V::Zero},
    {"onCheckForUpdates:", K::Message, 119, V::Zero},
    // Opacity, grid and pane choices.
    {"onFocusBugOpacity100:", K::Opacity, 8, V::Zero, 1},
    {"onFocusBugOpacity80:", K::Opacity, 8, V::Zero, 2},
    {"onFocusBugOpacity60:", K::Opacity, 8, V::Zero, 3},
    {"onFocusBugOpacity40:", K::Opacity, 8, V::Zero, 4},
    {"onFocusBugOpacity20:", K::Opacity, 8, V::Zero, 5},
    {"onFocusBugOpacity:", K::Opacity, 8, V::Zero, 0},
    {"onFocusBugGridAuto:", K::Grid, 10, V::Zero, 1},
    {"onFocusBugGridOn:", K::Grid, 10, V::Zero, 2},
    {"onFocusBugGridOff:", K::Grid, 10, V::Zero, 3},
    {"onFocusBugGrid:", K::Grid, 10, V::Zero, 0},
    {"onToggleNavigatorPane:", K::Pane, 129, V::Zero, 1},
    {"onToggleFocusBugPane:", K::Pane, 129, V::Zero, 2},
    {"onToggleBlurPane:", K::Pane, 129, V::Zero, 3},
    {"onToggleOptionsPane:", K::Pane, 129, V::Zero, 4},
    {"onToggleFocusBrushPane:", K::Pane, 129, V::Zero, 5},
    {"onToggleVignettePane:", K::Pane, 129, V::Zero, 6},
    {"onTogglePresetsPane:", K::Pane, 129, V::Zero, 7},
    {"onCollapsiblePane:", K::Pane, 129, V::Zero, 0},
    // Standard edit actions of the focused text field, and the one nothing answers.
    {"cut:", K::Edit, 0, V::Zero, Edit(ui::EditCommand::Cut)},
    {"copy:", K::Edit, 0, V::Zero, Edit(ui::EditCommand::Copy)},
    {"paste:", K::Edit, 0, V::Zero, Edit(ui::EditCommand::Paste)},
    {"delete:", K::Edit, 0, V::Zero, Edit(ui::EditCommand::Delete)},
    {"selectAll:", K::Edit, 0, V::Zero, Edit(ui::EditCommand::SelectAll)},
    {"onBatch:", K::Unperformed, 0, V::Zero},
};

// Ties an outlet name to the action its control runs and, in some rows, to a second action for a
// double click. The names are matched at run time: one with no equal in kActions still builds, but
// performAction returns false and the control does nothing. The mask feather slider and its text
// field can share "onMaskBrushFeather:" because that action reads its value from the sender. The
// aperture feather pair has two actions, since the typed value must be limited and compared with
// the slider.
const KV2ControlBinding kBindings[] = {
    {"_applyButton", "onApplyButton:"},
    {"_cancelButton", "onCancelButton:"},
    {"_fitButton", "onFitButton:"},
    {"_oneToOneButton", "onOneToOneButton:"},
    {"_twoToOneButton", "onTwoToOneButton:"},
    {"_fourToOneButton", "onFourToOneButton:"},
    {"_panModeButton", "onPanButton:", "onPanZoomDoubleClick:"},
    {"_zoomModeButton", "onZoomButton:", "onPanZoomDoubleClick:"},
    {"_focusBugModeButton", "onFocusBugButton:", "onPanZoomDoubleClick:"},
    {"_maskBrushModeButton", "onMaskBrushButton:", "onPanZoomDoubleClick:"},
    {"_autoBrushModeButton", "onAutoBrushButton:", "onPanZoomDoubleClick:"},
    {"_showPreviewCheckBox", "onShowPreviewCheckBox:"},
    {"_logoButton", "onLogoButton:"},
    {"_findMoreOnlineButton", "onFindMoreOnlineButton:"},
    {"_apertureResetButton", "onApertureResetButton:"},
    {"_apertureShapePopupButton", "onApertureShapePopupButton:"},
    {"_apertureFeatherSlider", "onApertureFeatherSliderChanged:"},
    {"_apertureFeatherEditTextField", "onApertureFeatherEditTextChanged:"},
    {"_apertureOpacitySlider", "onApertureOpacitySliderChanged:"},
    {"_apertureOpacityEditTextField", "onApertureOpacityEditTextChanged:"},
    {"_apertureAddButton", "onApertureInsert:"},
    {"_apertureDelButton", "onApertureDelete:"},
    {"_apertureList", "onApertureSelect:"},
    {"_blurResetButton", "onBlurResetButton:"},
    {"_blurAmountSlider", "onBlurAmountSliderChanged:"},
    {"_blurAmountEditTextField", "onBlurAmountEditTextChanged:"},
    {"_blurMotionSlider", "onBlurMotionSliderChanged:"},
    {"_blurMotionEditTextField", "onBlurMotionEditTextChanged:"},
    {"_blurMotionTypePopupButton", "onBlurMotionTypePopupButton:"},
    {"_blurVersionPopUpButton", "onBlurVersionPopUpButton:"},
    {"_lensPresetsPopUpButton", "onLensPresetsPopUpButton:"},
    {"_irisShapePopUpButton", "onIrisShapePopUpButton:"},
    {"_irisCurvatureSlider", "onIrisCurvatureSlider:"},
    {"_irisCurvatureTextField", "onIrisCurvatureTextField:"},
    {"_irisRotationSlider", "onIrisRotationSlider:"},
    {"_irisRotationTextField", "onIrisRotationTextField:"},
    {"_vignetteResetButton", "onVignetteResetButton:"},
    {"_vignetteLightnessSlider", "onVignetteLightnessSliderChanged:"},
    {"_vignetteLightnessEditTextField", "onVignetteLightnessEditTextChanged:"},
    {"_vignetteMidpointSlider", "onVignetteMidpointSliderChanged:"},
    {"_vignetteMidpointEditTextField", "onVignetteMidpointEditTextChanged:"},
    {"_vignetteBlendModeCheckBox", "onVignetteBlendModeCheckBox:"},
    {"_vignetteFollowsFocusBugCheckBox", "onVignetteFollowsFocusBug:"},
    {"_hiliteEnabledCheckBox", "onHiliteEnabledCheckBox:"},
    {"_hiliteBoostSlider", "onHiliteBoostSlider:"},
    {"_hiliteBoostEditText", "onHiliteBoostEditText:"},
    {"_imageEnabledCheckBox", "onImageEnabledCheckBox:"},
    {"_imageBrightnessSlider", "onImageBrightnessSlider:"},
    {"_imageBrightnessEditText", "onImageBrightnessEditText:"},
    {"_imageContrastSlider", "onImageContrastSlider:"},
    {"_imageContrastEditText", "onImageContrastEditText:"},
    {"_grainEnabledCheckBox", "onGrainNoiseEnableToggled:"},
    {"_optionsResetButton", "onOptionsResetButton:"},
    {"_grainStrengthSlider", "onGrainNoiseAmountSliderChanged:"},
    {"_grainStrengthEditText", "onGrainNoiseAmountEditTextChanged:"},
    {"_maskResetButton", "onMaskReset:"},
    {"_maskPaintModeButton", "onMaskMode:"},
    {"_maskAutoButton", "onMaskAuto:"},
    {"_maskShowButton", "onMaskShow:"},
    {"_maskBrushSizeTextField", "onMaskBrushSizeText:"},
    {"_maskBrushSizeSlider", "onMaskBrushSizeSlider:"},
    {"_maskBrushFeatherSlider", "onMaskBrushFeather:"},
    {"_maskBrushFeatherTextField", "onMaskBrushFeather:"},
    {"_maskBrushOpacitySlider", "onMaskBrushOpacity:"},
    {"_maskBrushOpacityTextField", "onMaskBrushOpacity:"},
    {"_maskBrushSizePressureCheckbox", "onMaskBrushSizePressure:"},
    {"_maskBrushOpacityPressureCheckbox", "onMaskBrushOpacityPressure:"},
    {"_selectionMaskAsDofMaskCheckbox", "onSelectionMaskAsDofMask:"},
    {"_invertSelectionMaskCheckbox", "onInvertSelectionMask:"},
    {"_saveMaskAsAlphaCheckbox", "onSaveMaskAsAlpha:"},
    {"_presetsList", "onPresetListSingleClick:", "onPresetListDoubleClick:"},
    {"_addPresetButton", "onPresetAdd:"},
    {"_deletePresetButton", "onPresetDelete:"},
};

// Maps a four-character command code to an action name, with an optional gate that
// actionForCommand checks. Codes compare as whole 32-bit numbers, so case and padding count: "Zin
// " needs its trailing space and "ok  " has two. The codes fbOP, fbGR and Pnel lead to rows with
// constant 0, where the menu item index picks the opacity, grid state or pane. Bach is found like
// the others, but its action is of kind Unperformed, so the command is reported as not handled.
const KV2Command kCommands[] = {
    {FourCharCode("abou"), "onAboutKestrovane:"},
    {FourCharCode("Zin "), "onZoomIn:"},
    {FourCharCode("Zout"), "onZoomOut:"},
    {FourCharCode("Fit "), "onFitToScreen:"},
    {FourCharCode("APix"), "onActualPixels:"},
    {FourCharCode("Aptr"), "onShowAperture:"},
    {FourCharCode("Prvw"), "onPreview:"},
    {FourCharCode("RstA"), "onResetAll:"},
    {FourCharCode("undo"), "onUndoRedo:", KV2CommandGate::UndoEnabled},
    {FourCharCode("save"), "onSavePreset:"},
    {FourCharCode("Impt"), "onImportPreset:"},
    {FourCharCode("ShPF"), "onShowPresetsFolder:"},
    {FourCharCode("Welc"), "onShowWelcome:"},
    {FourCharCode("ahlp"), "onHelp:"},
    {FourCharCode("Cupd"), "onCheckForUpdates:"},
    {FourCharCode("FTOL"), "onFindTutorialsOnline:"},
    {FourCharCode("VATu"), "onViewAllTutorials:"},
    {FourCharCode("GStr"), "onGettingStartedMovie:"},
    {FourCharCode("mvBP"), "onBatchProcessingMovie:"},
    {FourCharCode("mvFG"), "onFilmGrainMovie:"},
    {FourCharCode("mvBS"), "onFocusBugShapesMovie:"},
    {FourCharCode("mvBU"), "onFocusBugUseMovie:"},
    {FourCharCode("mvLM"), "onLayerMasksMovie:"},
    {FourCharCode("mvPR"), "onPresetsMovie:"},
    {FourCharCode("mvTL"), "onTiltMovie:"},
    {FourCharCode("mvUI"), "onUserInterfaceMovie:"},
    {FourCharCode("mvVG"), "onVignettingMovie:"},
    {FourCharCode("fbOP"), "onFocusBugOpacity:"},
    {FourCharCode("fbGR"), "onFocusBugGrid:"},
    {FourCharCode("fbIN"), "onFocusBugInfo:"},
    {FourCharCode("Pnel"), "onCollapsiblePane:"},
    {FourCharCode("DsIn"), "onDescriptionInspector:"},
    {FourCharCode("Bach"), "onBatch:"},
    {FourCharCode("ok  "), "onApply:", KV2CommandGate::ApplyEnabled},
    {FourCharCode("clos"), "onCancel:"},
    {FourCharCode("cut "), "cut:"},
    {FourCharCode("copy"), "copy:"},
    {FourCharCode("past"), "paste:"},
    {FourCharCode("clea"), "delete:"},
    {FourCharCode("sall"), "selectAll:"},
    {FourCharCode("pref"), "onPreferences:", KV2CommandGate::HostPreferences},
};

} // namespace

// The span points at a constant array that lives as long as the program, so a caller may keep it
// and pointers to its rows.
std::span<const KV2Action> Actions() { return kActions; }
// bindControls walks these rows once per dialog, so wiring a further control takes a row here and
// an outlet of the same name in a nib.
std::span<const KV2ControlBinding> ControlBindings() { return kBindings; }
// Gives the whole command table with the gates unchecked; a single code is looked up with
// FindCommand.
std::span<const KV2Command> Commands() { return kCommands; }

// Looks an action up by its full name, closing colon included, with a scan from the top of the
// table: "onApply:" is found, "onApply" is not. The pointer refers to the table row itself, so
// nothing has to be freed. performAction takes null to mean an unknown name and returns false.
const KV2Action* Find(std::string_view name)
{
    const auto found = std::find_if(std::begin(kActions), std::end(kActions),
                                    [name](const KV2Action& action) { return action.name == name; });
    return found == std::end(kActions) ? nullptr : &*found;
}

// Finds the row for a command code, or null when no row has it. The host's commands come through
// here as well as the dialog's own, so null is an ordinary result and makes handleMenuCommand
// return false. The gate is left to the caller: the row is returned even while its gate is shut.
const KV2Command* FindCommand(uint32_t commandID)
{
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [commandID](const KV2Command& command) { return command.commandID == commandID; });
    return found == std::end(kCommands) ? nullptr : &*found;
}

// Turns an opacity choice from 1 to 5 into a percentage: 1 gives 100, 2 gives 80 and 5 gives 20.
// Any other index, such as 0 or 6, gives 100 and never reaches the array. The order must match the
// constants in the opacity rows of kActions and the item list in markBugOpacity, or the check mark
// and the sent value would disagree.
int OpacityPercent(int index)
{
    static constexpr std::array<int, 5> kPercents = {100, 80, 60, 40, 20};
    return index >= 1 && index <= 5 ? kPercents[index - 1] : 100;
}

// Limits a number to the range 0 to 100 for LimitedTwin values: 150 gives 100, 42 stays 42 and -3
// gives 0. Both ends are tested while the value is still a long, so the final cast sees just 1 to
// 99 and cannot overflow. actionValue compares the result with the twin control and writes it back
// into the field.
int LimitedTwinValue(long value)
{
    if (value > 99)
        return 100;
    return value <= 0 ? 0 : static_cast<int>(value);
}

} // namespace KV2MainDialogActions
