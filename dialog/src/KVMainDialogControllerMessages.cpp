// The dispatch rows of everything that is not a pane control, and the small handlers: tools,
// focus-bug view options, the show-preview flag, the commands that open other windows, the
// navigator pane's toggle and the views' life cycle.

#include <array>

#include "dialog/KVMainDialogController.h"
#include "dialog/KVPreferencesDialogController.h"
#include "engine/KVMainDialogModel.h"
#include "launch/DoAbout.h"
#include "launch/DoCheckUpdate.h"
#include "launch/DoWelcome.h"

namespace {

// Connects message numbers to member handlers and carries out the short commands that need no pane
// logic. A handler receives the message, a whole number and a double, changes state and then asks
// m_previewView, and often m_navView, to redraw from it. View options are static members of
// KVMainDialogModel, shared by all its objects, while the active tool belongs to the m_model
// object. State has to be stored before the refresh calls, because the views read it back from the
// model.
constexpr int kNavigatorPane = 1;

} // namespace

// The table has static storage, so the returned span stays valid after the call. Several numbers
// may share a handler: 79 and 93 both fit the image, 77 and 94 both show actual pixels, and the
// help numbers all reach OnHelpFile, which tells them apart by its message argument. No number
// here also stands in PaneRows.
std::span<const KVMainDialogController::DispatchRow> KVMainDialogController::MessageRows()
{
    using C = KVMainDialogController;
    // Apply (0) and the pane controls are dispatched elsewhere; ids that arrive but do nothing
    // (26, 55, 67, 105, 128, 10012, 10013) have no row and answer 0.
    static constexpr std::array kRows = {
        C::DispatchRow{1, &C::OnAnswerOne},
        C::DispatchRow{2, &C::OnCursorTimer},
        C::DispatchRow{7, &C::OnPreviewBugMoved},
        C::DispatchRow{8, &C::OnPreviewBugOpacity},
        C::DispatchRow{9, &C::OnPreviewBugToggleInfo},
        C::DispatchRow{10, &C::OnPreviewViewGrid},
        C::DispatchRow{20, &C::OnApertureEnabled},
        C::DispatchRow{66, &C::OnAnswerOne},
        C::DispatchRow{73, &C::OnAutoBrushButton},
        C::DispatchRow{74, &C::OnMaskBrushButton},
        C::DispatchRow{75, &C::OnFocusBugButton},
        C::DispatchRow{76, &C::OnZoomButton},
        C::DispatchRow{77, &C::OnZoomButtonDoubleClick},
        C::DispatchRow{78, &C::OnPanButton},
        C::DispatchRow{79, &C::OnPanButtonDoubleClick},
        C::DispatchRow{82, &C::OnShowPreviewChanged},
        C::DispatchRow{83, &C::OnAbout},
        C::DispatchRow{84, &C::OnPreferences},
        C::DispatchRow{86, &C::OnShowPresetsFolder},
        C::DispatchRow{87, &C::OnUndo},
        C::DispatchRow{88, &C::OnRedo},
        C::DispatchRow{89, &C::OnUndoRedo},
        C::DispatchRow{90, &C::OnResetAll},
        C::DispatchRow{91, &C::OnZoomIn},
        C::DispatchRow{92, &C::OnZoomOut},
        C::DispatchRow{93, &C::OnPanButtonDoubleClick}, // Fit to Screen
        C::DispatchRow{94, &C::OnZoomButtonDoubleClick}, // Actual Pixels
        C::DispatchRow{98, &C::OnZoomStopChanged},
        C::DispatchRow{103, &C::OnToggleShowPreview},
        C::DispatchRow{104, &C::OnShowWelcome},
        C::DispatchRow{106, &C::OnHelpFile},
        C::DispatchRow{107, &C::OnHelpFile},
        C::DispatchRow{108, &C::OnHelpFile},
        C::DispatchRow{109, &C::OnHelpFile},
        C::DispatchRow{110, &C::OnHelpFile},
        C::DispatchRow{111, &C::OnHelpFile},
        C::DispatchRow{112, &C::OnHelpFile},
        C::DispatchRow{113, &C::OnHelpFile},
        C::DispatchRow{114, &C::OnHelpFile},
        C::DispatchRow{115, &C::OnHelpFile},
        C::DispatchRow{116, &C::OnShowAllTutorials},
        C::DispatchRow{117, &C::OnHelpFile},
        C::DispatchRow{118, &C::OnFindTutorialsOnline},
        C::DispatchRow{119, &C::OnCheckForUpdate},
        C::DispatchRow{122, &C::OnLogoButton},
        C::DispatchRow{123, &C::OnFindMoreOnline},
        C::DispatchRow{129, &C::OnToggleCollapsiblePane},
        C::DispatchRow{130, &C::OnTooltipForRow},
        C::DispatchRow{131, &C::OnUpdatePreviewView},
        C::DispatchRow{133, &C::OnUpdateDialogTitle},
        C::DispatchRow{10000, &C::OnPreviewCreate},
        C::DispatchRow{10001, &C::OnPreviewDispose},
        C::DispatchRow{10002, &C::OnPreviewSizeChanged},
        C::DispatchRow{10003, &C::OnPreviewDraw},
        C::DispatchRow{10004, &C::OnPreviewMouseDown},
        C::DispatchRow{10005, &C::OnPreviewMouseDragged},
        C::DispatchRow{10006, &C::OnPreviewMouseUp},
        C::DispatchRow{10007, &C::OnPreviewEntered},
        C::DispatchRow{10008, &C::OnPreviewExited},
        C::DispatchRow{10009, &C::OnPreviewMouseMoved},
        C::DispatchRow{10010, &C::OnPreviewKeyDown},
        C::DispatchRow{10011, &C::OnPreviewKeyUp},
        C::DispatchRow{10014, &C::OnNavCreate},
        C::DispatchRow{10015, &C::OnNavDispose},
        C::DispatchRow{10016, &C::OnNavSizeChanged},
        C::DispatchRow{10017, &C::OnNavDraw},
        C::DispatchRow{10018, &C::OnNavMouseDown},
        C::DispatchRow{10019, &C::OnNavMouseDragged},
        C::DispatchRow{10020, &C::OnNavMouseUp},
    };
    return kRows;
}

long KVMainDialogController::OnAnswerOne(int, long, double)
{
    return 1;
}

// Reads no value and stores nothing: both views are redrawn from what the model already holds.
long KVMainDialogController::OnPreviewBugMoved(int, long, double)
{
    m_previewView->RefreshFromModel(2);
    m_navView->RefreshFromModel();
    return 0;
}

// The percentage becomes a fraction, so 75 is stored as 0.75. The navigator is left alone, unlike
// after a move.
long KVMainDialogController::OnPreviewBugOpacity(int, long value, double)
{
    KVMainDialogModel::m_bugOpacity = static_cast<float>(value) / 100.0f;
    RefreshViewMenu();
    m_previewView->RefreshFromModel(2);
    return 0;
}

long KVMainDialogController::OnPreviewBugToggleInfo(int, long, double)
{
    KVMainDialogModel::m_bShowFocusBugInfo = !KVMainDialogModel::m_bShowFocusBugInfo;
    m_previewView->RefreshFromModel(0);
    return 0;
}

long KVMainDialogController::OnPreviewViewGrid(int, long value, double)
{
    // The mode is stored before RefreshViewMenu runs, so menu and preview both work from the new
    // one.
    KVMainDialogModel::m_focusBugGridMode = static_cast<int32_t>(value);
    RefreshViewMenu();
    m_previewView->RefreshFromModel(0);
    return 0;
}

// Answers whether the bug in a list row is enabled. Rows run from newest to oldest, so with three
// bugs row 0 is bug 2 and row 2 is bug 0; row -1 gives 3 and row 3 gives -1, and both answer 0.
long KVMainDialogController::OnApertureEnabled(int, long value, double)
{
    const long bug = m_model->focusBugCount - 1 - value;
    if (bug < 0 || bug >= m_model->focusBugCount)
        return 0;
    return m_model->ApertureEnabled[bug] ? 1 : 0;
}

// Switches the tool without redrawing the views, which is enough for zoom and pan. The key
// handlers call it directly too.
void KVMainDialogController::SelectTool(int tool)
{
    m_model->tool = tool;
    RefreshToolbarButtons();
}

// Used for the two brushes and the focus bug, where both views are redrawn as well. The tool is
// stored first so that they redraw with the new one.
void KVMainDialogController::SelectBrushOrBugTool(int tool)
{
    SelectTool(tool);
    m_previewView->RefreshFromModel(0);
    m_navView->RefreshFromModel();
}

// The arguments are ignored here and in the other tool buttons, so the key handlers can call them
// with zeros and get the same effect as a click.
long KVMainDialogController::OnAutoBrushButton(int, long, double)
{
    SelectBrushOrBugTool(kToolAutoBrush);
    return 0;
}

long KVMainDialogController::OnMaskBrushButton(int, long, double)
{
    SelectBrushOrBugTool(kToolMaskBrush);
    return 0;
}

long KVMainDialogController::OnFocusBugButton(int, long, double)
{
    SelectBrushOrBugTool(kToolFocusBug);
    return 0;
}

long KVMainDialogController::OnZoomButton(int, long, double)
{
    SelectTool(kToolZoom);
    return 0;
}

long KVMainDialogController::OnPanButton(int, long, double)
{
    SelectTool(kToolPan);
    return 0;
}

// Takes the new state from value and leaves the check box alone; OnToggleShowPreview flips the
// stored flag instead and has to update the box itself.
long KVMainDialogController::OnShowPreviewChanged(int, long value, double)
{
    KVMainDialogModel::m_bShowPreview = value != 0;
    m_previewView->RefreshFromModel(0);
    m_navView->RefreshFromModel();
    return 0;
}

long KVMainDialogController::OnToggleShowPreview(int, long, double)
{
    KVMainDialogModel::m_bShowPreview = !KVMainDialogModel::m_bShowPreview;
    m_previewView->RefreshFromModel(0);
    m_navView->RefreshFromModel();
    // The flip did not take its state from the check box, so the box is set to match the flag.
    _showPreviewCheckBox.Selected(KVMainDialogModel::m_bShowPreview);
    return 0;
}

// m_subDialogOpen is true exactly while DoAbout runs. Its result is passed on as the answer, where
// the neighbouring handlers answer 0.
long KVMainDialogController::OnAbout(int, long, double)
{
    m_subDialogOpen = true;
    const int result = DoAbout();
    m_subDialogOpen = false;
    return result;
}

long KVMainDialogController::OnPreferences(int, long, double)
{
    m_subDialogOpen = true;
    {
        // The inner block destroys the preferences controller before m_subDialogOpen is cleared,
        // so its destructor still runs under the flag. Run is reached only when Init answers 0;
        // after a failed Init the flag is cleared all the same.
        KVPreferencesDialogController preferences;
        if (preferences.Init() == 0)
            preferences.Run();
    }
    m_subDialogOpen = false;
    return 0;
}

long KVMainDialogController::OnShowPresetsFolder(int, long, double)
{
    m_subDialogOpen = true;
    KVMainDialogModel::ShowPresetsFolder();
    m_subDialogOpen = false;
    return 0;
}

long KVMainDialogController::OnShowWelcome(int, long, double)
{
    ShowWelcomeDialog();
    return 0;
}

long KVMainDialogController::OnCheckForUpdate(int, long, double)
{
    return DoCheckUpdate(true);
}

// Acts on the navigator pane alone and ignores other pane numbers. An extra of exactly 1.0 means
// expanded and anything else collapsed; the flag is stored without asking for a redraw.
long KVMainDialogController::OnToggleCollapsiblePane(int, long value, double extra)
{
    if (value == kNavigatorPane)
        m_navView->m_expanded = extra == 1.0;
    return 0;
}

long KVMainDialogController::OnUpdateDialogTitle(int, long, double)
{
    RefreshDialogTitle();
    return 0;
}

long KVMainDialogController::OnPreviewCreate(int, long, double)
{
    m_previewView->RefreshFromModel(15);
    return 0;
}

// Calls Dispose on the view but neither deletes the object nor clears the pointer.
long KVMainDialogController::OnPreviewDispose(int, long, double)
{
    m_previewView->Dispose();
    return 0;
}

long KVMainDialogController::OnPreviewDraw(int, long, double)
{
    m_previewView->OnDraw();
    return 0;
}

// The value carries the address of a LumakMouse, which must stay valid for the length of the call;
// zero means there is none and the message is dropped.
long KVMainDialogController::OnPreviewMouseMoved(int, long value, double)
{
    if (!value)
        return 0;
    // OnMouseMoved is given a local copy, so whatever it changes does not reach the sender's
    // structure.
    LumakMouse mouse = *reinterpret_cast<const LumakMouse*>(value);
    m_previewView->OnMouseMoved(mouse);
    return 0;
}

// The navigator fills itself from the model as soon as it exists, as the preview does in
// OnPreviewCreate.
long KVMainDialogController::OnNavCreate(int, long, double)
{
    m_navView->RefreshFromModel();
    return 0;
}

long KVMainDialogController::OnNavDispose(int, long, double)
{
    m_navView->Dispose();
    return 0;
}

long KVMainDialogController::OnNavSizeChanged(int, long, double)
{
    m_navView->OnSize();
    return 0;
}

long KVMainDialogController::OnNavDraw(int, long, double)
{
    m_navView->OnDraw();
    return 0;
}
