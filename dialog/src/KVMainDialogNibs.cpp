/*
 * Builds the main window, its six panes, the menu bar and the presets list's menu in code.
 * Register ties a builder to the name of each window, pane and the menu bar, while
 * BuildPresetsListMenu fills a menu that its caller passes in. Controls are laid out in the order
 * they are added, with NewRow ending a row and EndInside closing the innermost open view. The
 * outlet strings match member names such as the controller's _fitButton, so renaming one here
 * means renaming it there too. Menu items act through a four-character command or a selector.
 */
#include "dialog/KVMainDialogNibs.h"

#include <string>

#include "ui/Builders.h"
#include "ui/Menu.h"

namespace KVMainDialogNibs {
namespace {

using ui::ControlKind;
using ui::FourCharCode;
using ui::KeyEquivalent;

// Of the 1100 units across, the panes take 320 and the spacer 6, which leaves at most 774 for the
// preview.
constexpr int kContentWidth = 1100;
constexpr int kContentHeight = 760;
constexpr int kPanesWidth = 320;
constexpr int kBarHeight = 24;
// Has to agree with the width at which the presets bar is painted. The focus bug list's bar uses
// kBarHeight, 24, for its segments instead.
constexpr int kPresetsBarSegment = 26;
constexpr int kControl = ui::kModifierControl;
constexpr int kFewestBlades = 3;
constexpr int kMostBlades = 20;

// A slider with its number field, and the label before them when it has a title.
void AddSliderRow(ui::Window& window, const char* title, const char* slider, const char* field)
{
    // The label's outlet is derived from the slider's, as in "_blurAmountSliderLabel". Callers
    // that need a label under a name of their own, such as "_curvatureLabel", add it first and
    // pass a null title; it then shares the slider's row.
    if (title)
        window.Add(ControlKind::Label, std::string(slider) + "Label", title);
    // Only the control is created: no builder here gives a slider its range or value.
    window.Add(ControlKind::Slider, slider);
    window.Add(ControlKind::NumberField, field);
    // The helper ends the row itself, so callers add no NewRow after it.
    window.NewRow();
}

// A list pane's list, and the bar below it whose first two segments, `segment` wide as the bar's
// painters draw them, are the add and delete buttons.
void AddListWithButtons(ui::Window& window, const char* list, const char* add, const char* del, const char* bar,
                        int segment)
{
    window.Add(ControlKind::List, list);
    window.NewRow();
    ui::Control& barView = window.Add(ControlKind::View, bar);
    // A size of 0 leaves that direction to the layout, so the bar is as wide as the list allows
    // and 24 high.
    barView.SetFixedSize(0, kBarHeight);
    // Both buttons go inside the bar, until EndInside returns to the pane.
    window.BeginSegments(barView);
    window.Add(ControlKind::Button, add, "+").SetFixedSize(segment, kBarHeight);
    window.Add(ControlKind::Button, del, "−").SetFixedSize(segment, kBarHeight);
    window.EndInside();
    window.NewRow();
}

// A pop-up with its items, the first selected.
ui::Control& AddPopUp(ui::Window& window, const char* outlet, std::initializer_list<const char*> items)
{
    // The reference is returned so that a caller can go on to hide the pop-up or add further
    // items.
    ui::Control& popUp = window.Add(ControlKind::PopUp, outlet);
    for (const char* item : items)
        popUp.AddItem(item);
    popUp.Select(0);
    return popUp;
}

// A view whose controls follow in it until EndInside.
ui::Control& BeginView(ui::Window& window, const char* outlet, int width = 0, int height = 0, bool across = false,
                       ControlKind kind = ControlKind::View)
{
    // Each call needs its own EndInside, or the controls that follow land inside this view. With
    // no size given, both directions are left to the layout.
    ui::Control& view = window.Add(kind, outlet);
    view.SetFixedSize(width, height);
    window.BeginInside(view, across);
    return view;
}

void AddToolbar(ui::Window& window)
{
    // The bar has a fixed height of 44, and its controls run across it in the order they are
    // added.
    BeginView(window, "_toolbarView", 0, 44, true);
    window.Add(ControlKind::Button, "_fitButton", "Fit");
    window.Add(ControlKind::Button, "_oneToOneButton", "1:1");
    window.Add(ControlKind::Button, "_twoToOneButton", "2:1");
    window.Add(ControlKind::Button, "_fourToOneButton", "4:1");
    window.Add(ControlKind::Button, "_panModeButton", "Pan");
    window.Add(ControlKind::Button, "_zoomModeButton", "Zoom");
    window.Add(ControlKind::Button, "_focusBugModeButton", "Focus Bug");
    window.Add(ControlKind::Button, "_maskBrushModeButton", "Mask Brush");
    window.Add(ControlKind::Button, "_autoBrushModeButton", "Auto Brush");
    window.Add(ControlKind::CheckBox, "_showPreviewCheckBox", "Preview");
    window.Add(ControlKind::Button, "_logoButton");
    window.Add(ControlKind::Button, "_cancelButton", "Cancel");
    window.Add(ControlKind::Button, "_applyButton", "Apply");
    window.EndInside();
}

// The navigator pane above the scroll area of the panes, in the column right of the preview.
void AddPanesColumn(ui::Window& window)
{
    BeginView(window, "_panesWell", kPanesWidth);
    BeginView(window, "_collapsibleNavigatorPane");
    BeginView(window, "_navigatorWell");
    window.Add(ControlKind::View, "_navView");
    window.Add(ControlKind::View, "_presetImageView");
    // This closes "_navigatorWell" and the next line closes "_collapsibleNavigatorPane", so the
    // scroll view becomes a child of "_panesWell", below the navigator. Dropping either one would
    // nest it inside the navigator.
    window.EndInside();
    window.EndInside();
    BeginView(window, "_panesScrollView", 0, 0, false, ControlKind::ScrollView);
    // Stays empty here, because each pane has a builder of its own under a name in kPanes.
    window.Add(ControlKind::View, "_collapsiblePanesView");
    window.EndInside();
    window.EndInside();
}

bool BuildMainDialog(ui::Window& window)
{
    window.SetTitle("Kestrovane 2");
    window.SetContentSize(kContentWidth, kContentHeight);
    AddToolbar(window);
    // The toolbar has the first row to itself; the preview, the spacer and the panes column share
    // the second.
    window.NewRow();
    BeginView(window, "_previewWell");
    window.Add(ControlKind::View, "_previewView");
    window.EndInside();
    window.Add(ControlKind::View, "_spacerView").SetFixedSize(6, 0);
    AddPanesColumn(window);
    return true;
}

// The outlets say aperture where the user reads focus bugs. The controls for the iris itself, with
// its blades, curvature and rotation, are in the blur pane.
bool BuildAperturePane(ui::Window& window)
{
    window.SetTitle("Focus Bugs");
    // The heading stays enabled in every blur version: the Classic blur greys "_apertureLabel",
    // which is the blur pane's "Iris:" label here.
    window.Add(ControlKind::Label, "_apertureHeadingLabel", "Focus bugs");
    window.Add(ControlKind::Button, "_apertureResetButton", "Reset");
    window.NewRow();
    // The bar's segments are as wide as it is high.
    AddListWithButtons(window, "_apertureList", "_apertureAddButton", "_apertureDelButton",
                       "_apertureBottomMarginView", kBarHeight);
    window.Add(ControlKind::Label, "_apertureShapeLabel", "Shape:");
    // Round is item 0 and Planar item 1, so code that works with the selected index depends on
    // this order.
    AddPopUp(window, "_apertureShapePopupButton", {"Round", "Planar"});
    window.NewRow();
    AddSliderRow(window, "Feather:", "_apertureFeatherSlider", "_apertureFeatherEditTextField");
    AddSliderRow(window, "Opacity:", "_apertureOpacitySlider", "_apertureOpacityEditTextField");
    return true;
}

bool BuildBlurPane(ui::Window& window)
{
    window.SetTitle("Blur");
    window.Add(ControlKind::Button, "_blurResetButton", "Reset");
    window.NewRow();
    AddSliderRow(window, "Amount:", "_blurAmountSlider", "_blurAmountEditTextField");
    // Both labels are added ahead of the same slider and field, and neither is hidden here. The
    // slider row below gets a null title because its labels already exist.
    window.Add(ControlKind::Label, "_blurMotionTitle", "Motion:");
    window.Add(ControlKind::Label, "_irisQualityTitle", "Optic quality:");
    AddSliderRow(window, nullptr, "_blurMotionSlider", "_blurMotionEditTextField");
    // The motion type has one kind, which nothing reads: the pop-up stays out of sight.
    AddPopUp(window, "_blurMotionTypePopupButton", {"Radial"}).SetHidden(true);
    // Item k is version k + 1.
    AddPopUp(window, "_blurVersionPopUpButton", {"Classic", "Optic"});
    // The hidden motion type and the version pop-up belong to one row, which ends here.
    window.NewRow();
    window.Add(ControlKind::Label, "_lensLabel", "Lens:");
    // Item 0 stands for no lens preset; the controller adds the Lens Presets folder's names.
    AddPopUp(window, "_lensPresetsPopUpButton", {"None"});
    window.NewRow();
    window.Add(ControlKind::Label, "_apertureLabel", "Iris:");
    // Item k has k + 3 blades.
    ui::Control& iris = AddPopUp(window, "_irisShapePopUpButton", {});
    // Gives 18 items, from "3 blades" at index 0 to "20 blades" at index 17; index 5 reads "8
    // blades". Changing kFewestBlades shifts every index against its blade count.
    for (int blades = kFewestBlades; blades <= kMostBlades; ++blades)
        iris.AddItem(std::to_string(blades) + " blades");
    // Selected once more because AddPopUp made its selection while the list was still empty.
    iris.Select(0);
    window.NewRow();
    window.Add(ControlKind::Label, "_curvatureLabel", "Curvature:");
    AddSliderRow(window, nullptr, "_irisCurvatureSlider", "_irisCurvatureTextField");
    window.Add(ControlKind::Label, "_rotationLabel", "Rotation:");
    AddSliderRow(window, nullptr, "_irisRotationSlider", "_irisRotationTextField");
    window.Add(ControlKind::Label, "_previewLabel", "Preview:");
    // A fixed size: the preview's bitmap is made once, for this size.
    window.Add(ControlKind::View, "_irisShapePreview").SetFixedSize(41, 37);
    return true;
}

// Three groups, each a check box on its own row with its sliders below: one for Highlights, two
// for Image, one for Grain. The number fields' outlets end in "EditText" here, unlike the
// "EditTextField" and "TextField" of other panes, so a name copied from another pane will not
// match.
bool BuildOptionsPane(ui::Window& window)
{
    window.SetTitle("Options");
    window.Add(ControlKind::Button, "_optionsResetButton", "Reset");
    window.NewRow();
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
    // Each click moves to the next mask mode, which its title names.
    window.Add(ControlKind::Button, "_maskPaintModeButton", "Paint");
    // The four buttons stand side by side, as no NewRow comes between them.
    window.Add(ControlKind::Button, "_maskAutoButton", "Auto");
    window.Add(ControlKind::Button, "_maskShowButton", "Show Mask");
    window.Add(ControlKind::Button, "_maskResetButton", "Reset");
    window.NewRow();
    AddSliderRow(window, "Size:", "_maskBrushSizeSlider", "_maskBrushSizeTextField");
    // Belongs to the size slider above it. The opacity slider has a check box with the same title,
    // so only the outlets tell the two apart; feather has none.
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
    // Counterpart of the model's m_saveMaskAsAlpha, which OnApplyButton looks at only after the
    // image itself has been written.
    window.Add(ControlKind::CheckBox, "_saveMaskAsAlphaCheckbox", "Save mask as alpha channel");
    return true;
}

// The two sliders come first, then the two check boxes on separate rows. The last control of a
// pane needs no NewRow, since nothing follows it.
bool BuildVignettePane(ui::Window& window)
{
    window.SetTitle("Vignette");
    window.Add(ControlKind::Button, "_vignetteResetButton", "Reset");
    window.NewRow();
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
    // The outlets are passed as list, add, delete and bar. All are plain strings, so the compiler
    // would not notice two of them swapped.
    AddListWithButtons(window, "_presetsList", "_addPresetButton", "_deletePresetButton", "_presetsBottomMarginView",
                       kPresetsBarSegment);
    window.Add(ControlKind::Button, "_findMoreOnlineButton", "Find More Online");
    return true;
}

// All the items share one command, so only an item's position tells the handler which was chosen,
// and reordering the titles changes what they do. In the opacity menu "80%" is the second item,
// which is also the one RefreshViewMenu ticks for 0.8. Outlets pair with titles by position;
// titles beyond the last outlet get no name, as in the Panes submenu.
void AddMenuItems(ui::Menu& menu, std::initializer_list<const char*> titles, uint32_t commandID,
                  std::initializer_list<const char*> outlets = {})
{
    auto outlet = outlets.begin();
    for (const char* title : titles)
        menu.AddItem(title, outlet != outlets.end() ? *outlet++ : "", commandID);
}

void AddApplicationMenus(ui::MenuBar& bar)
{
    ui::Menu& application = bar.AddMenu("Kestrovane 2");
    application.AddItem("About Kestrovane 2", {}, FourCharCode("abou"));
    // Has command 0 and acts through its selector, whereas the items around it carry a command
    // code.
    application.AddItem("Preferences…", {}, 0, "onPreferences:");
    application.AddSeparator();
    application.AddItem("Check for Updates…", {}, FourCharCode("Cupd"));

    ui::Menu& file = bar.AddMenu("File");
    // The title is a placeholder: RefreshDialogTitle replaces it with the document's name, mode
    // and zoom. The item has no command.
    file.AddItem("Untitled", "_documentMenuItem");
    file.AddSeparator();
    file.AddItem("Save Preset…", {}, FourCharCode("save"), {}, KeyEquivalent{'S', kControl});
    file.AddItem("Import Preset…", {}, FourCharCode("Impt"));
    file.AddItem("Show Presets Folder", {}, FourCharCode("ShPF"));
    file.AddSeparator();
    // The blanks are part of the code, which must be four characters long; the same goes for "cut
    // " and "Zin ".
    file.AddItem("Apply", "_applyMenuItem", FourCharCode("ok  "));
    file.AddItem("Cancel", {}, FourCharCode("clos"), {}, KeyEquivalent{'W', kControl});

    ui::Menu& edit = bar.AddMenu("Edit");
    edit.AddItem("Undo", "_undoMenuItem", FourCharCode("undo"), {}, KeyEquivalent{'Z', kControl});
    // Undo and Redo send the same command, so the code alone does not tell them apart. They differ
    // in their outlets and in the Shift key.
    edit.AddItem("Redo", "_redoMenuItem", FourCharCode("undo"), {}, KeyEquivalent{'Z', kControl | ui::kModifierShift});
    edit.AddSeparator();
    edit.AddItem("Cut", {}, FourCharCode("cut "), {}, KeyEquivalent{'X', kControl});
    edit.AddItem("Copy", {}, FourCharCode("copy"), {}, KeyEquivalent{'C', kControl});
    edit.AddItem("Paste", {}, FourCharCode("past"), {}, KeyEquivalent{'V', kControl});
    edit.AddItem("Delete", {}, FourCharCode("clea"));
    edit.AddItem("Select All", {}, FourCharCode("sall"), {}, KeyEquivalent{'A', kControl});
    edit.AddSeparator();
    edit.AddItem("Reset All", {}, FourCharCode("RstA"));
}

void AddViewMenu(ui::MenuBar& bar)
{
    ui::Menu& view = bar.AddMenu("View");
    // On a US keyboard plus is Shift with this key, so the shortcut works without Shift.
    view.AddItem("Zoom In", {}, FourCharCode("Zin "), {}, KeyEquivalent{'=', kControl});
    view.AddItem("Zoom Out", {}, FourCharCode("Zout"), {}, KeyEquivalent{'-', kControl});
    view.AddItem("Fit on Screen", {}, FourCharCode("Fit "), {}, KeyEquivalent{'0', kControl});
    view.AddItem("Actual Pixels", {}, FourCharCode("APix"), {}, KeyEquivalent{'1', kControl});
    view.AddSeparator();
    view.AddItem("Show Mask", {}, FourCharCode("Aptr"));
    view.AddItem("Preview", {}, FourCharCode("Prvw"));
    view.AddSeparator();
    // The item's place in its menu chooses the opacity, the grid state and the pane.
    AddMenuItems(view.AddSubmenu("Focus Bug Opacity"), {"100%", "80%", "60%", "40%", "20%"}, FourCharCode("fbOP"),
                 {"_focusBugOpacity100MenuItem", "_focusBugOpacity80MenuItem", "_focusBugOpacity60MenuItem",
                  "_focusBugOpacity40MenuItem", "_focusBugOpacity20MenuItem"});
    // RefreshViewMenu passes m_focusBugGridMode on unchanged to set the tick here, without the
    // search it makes for the opacity.
    AddMenuItems(view.AddSubmenu("Focus Bug Grid"), {"Auto", "On", "Off"}, FourCharCode("fbGR"),
                 {"_focusBugGridAutoMenuItem", "_focusBugGridOnMenuItem", "_focusBugGridOffMenuItem"});
    view.AddItem("Focus Bug Info", {}, FourCharCode("fbIN"));
    view.AddSeparator();
    // The panes follow the order of kPanes in Register, but Navigator comes first and moves them
    // by one: counted from 0, Blur is item 2 here and kPanes[1] there. A new pane has to be added
    // in both places.
    AddMenuItems(view.AddSubmenu("Panes"),
                 {"Navigator", "Focus Bugs", "Blur", "Options", "Masking", "Vignette", "Presets"},
                 FourCharCode("Pnel"));
    view.AddItem("Description Inspector", {}, FourCharCode("DsIn"));
}

// Each item has its own command, so unlike the View menu's submenus these can be reordered freely.
void AddHelpMenu(ui::MenuBar& bar)
{
    ui::Menu& help = bar.AddMenu("Help");
    help.AddItem("Kestrovane 2 Help", {}, FourCharCode("ahlp"), {}, KeyEquivalent{'/', kControl});
    help.AddItem("Welcome", {}, FourCharCode("Welc"));
    help.AddSeparator();
    help.AddItem("Getting Started", {}, FourCharCode("GStr"));
    ui::Menu& movies = help.AddSubmenu("Movies");
    movies.AddItem("Batch Processing", {}, FourCharCode("mvBP"));
    movies.AddItem("Film Grain", {}, FourCharCode("mvFG"));
    movies.AddItem("Focus Bug Shapes", {}, FourCharCode("mvBS"));
    movies.AddItem("Using the Focus Bug", {}, FourCharCode("mvBU"));
    movies.AddItem("Layer Masks", {}, FourCharCode("mvLM"));
    movies.AddItem("Presets", {}, FourCharCode("mvPR"));
    movies.AddItem("Tilt", {}, FourCharCode("mvTL"));
    movies.AddItem("User Interface", {}, FourCharCode("mvUI"));
    movies.AddItem("Vignetting", {}, FourCharCode("mvVG"));
    help.AddItem("View All Tutorials", {}, FourCharCode("VATu"));
    help.AddItem("Find Tutorials Online", {}, FourCharCode("FTOL"));
}

// The order of the calls is the order of the menus in the bar.
bool BuildMenu(ui::MenuBar& bar)
{
    AddApplicationMenus(bar);
    AddViewMenu(bar);
    AddHelpMenu(bar);
    return true;
}

} // namespace

// Sits outside the unnamed namespace so that other code can call it. It appends to the given menu,
// so filling the same menu twice would double the items. They carry command 0 and are told apart
// by their selectors.
void BuildPresetsListMenu(ui::Menu& menu)
{
    menu.AddItem("New Preset…", {}, 0, "onPresetAdd:");
    menu.AddItem("Edit Preset…", {}, 0, "onPresetEdit:");
    menu.AddItem("Rename Preset…", {}, 0, "onPresetRename:");
    menu.AddItem("Delete Preset", {}, 0, "onPresetDelete:");
    menu.AddSeparator();
    menu.AddItem("Import Preset…", {}, 0, "onImportPreset:");
}

// Has to run before a window or menu is requested by one of these names. Further calls do nothing,
// because the static is initialised only once, even if several threads arrive together.
void Register()
{
    static const bool registered = [] {
        ui::RegisterMenuBuilder(kMenu, BuildMenu);
        ui::RegisterBuilder(kMainDialog, BuildMainDialog);
        // The index decides which pane a name stands for, so the order of kPanes and these lines
        // must change together.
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
