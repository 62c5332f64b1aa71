// The panes' actions beyond single values: the focus-bug list and its buttons, the focus-bug
// edits the preview reports while dragging, the pane resets, the blur version, the lens presets
// and the mask reset.

#include <cstring>
#include <memory>

#include "dialog/KVMainDialogController.h"
#include "engine/KVMainDialogModel.h"
#include "shared/LumakPSImageCache.h"

namespace {

// Carries out the pane actions that change several settings or whole lists at once. Buttons and
// popups write to m_model, bring their pane up to date, record an undo step and refresh the views.
// The antenna, leg and tilt handlers run the other way: they copy values from the focus bug held
// by m_previewView into the model, and record nothing themselves. Rows outside a list are turned
// away before the model is touched, so they leave no undo step behind.
constexpr int kAutoBrushTool = 6;
constexpr uint8_t kNeutralMask = 127;

} // namespace

// ---- Focus-bug list and buttons ------------------------------------------------------------------

long KVMainDialogController::OnApertureInsert(int, long, double)
{
    // A negative answer means no bug was inserted, so the handler leaves without an undo step or a
    // redraw.
    if (m_model->InsertFocusBug() < 0)
        return 0;
    RefreshAperturePane();
    RecordUndoStep();
    RefreshViews(kRefreshFocusBug, true);
    return 0;
}

long KVMainDialogController::OnApertureDelete(int, long, double)
{
    // The last bug stays, as its disabled button says.
    if (m_model->focusBugCount <= 1 || m_model->DeleteFocusBug() < 0)
        return 0;
    // Reached only after a successful delete: with one bug left the test above stops before
    // DeleteFocusBug is called.
    RefreshAperturePane();
    RecordUndoStep();
    RefreshViews(kRefreshFocusBug, true);
    return 0;
}

long KVMainDialogController::OnApertureSelect(int, long value, double extra)
{
    // The list shows the newest bug on top.
    const long bug = m_model->focusBugCount - 1 - value;
    // The column arrives as a double; adding 0.5 before the cast rounds it, so 0.9999 still counts
    // as column 1. Column 0 toggles the bug, the others only select it, which is why a click on
    // the current bug elsewhere changes nothing.
    const int column = static_cast<int>(extra + 0.5);
    if (bug == m_model->currentFocusBug && column != 0)
        return 0;
    // A cleared selection (row -1) names no bug.
    if (bug < 0 || bug >= m_model->focusBugCount)
        return 0;
    // A click in column 0 of another row selects that bug and flips its enabled flag in one undo
    // step. With four bugs, row 1 does this to bug 2.
    m_model->currentFocusBug = static_cast<int32_t>(bug);
    if (column == 0)
        m_model->ApertureEnabled[bug] = !m_model->ApertureEnabled[bug];
    RefreshAperturePane();
    RecordUndoStep();
    RefreshViews(kRefreshFocusBug, true);
    return 0;
}

long KVMainDialogController::OnApertureResetButton(int, long, double)
{
    m_model->SetApertureFactoryDefaults(-1);
    // Recorded once the defaults are in the model, not before.
    RecordUndoStep();
    RefreshAperturePane();
    RefreshViews(kRefreshFocusBug, true);
    return 0;
}

// ---- Focus-bug edits during a drag: recorded at the mouse up ------------------------------------

long KVMainDialogController::OnPreviewBugLeftAntennaChanged(int, long, double)
{
    // The drag happened in the preview, so neither control has the new value yet: slider and text
    // field are both set here, where a pane handler updates only the twin.
    const KVFocusBug& bug = m_previewView->FocusBug();
    m_model->VignetteLightness = bug.GetVignetteLightness();
    m_model->VignetteMidpoint = bug.GetVignetteMidpoint();
    // Rounding affects the display alone. The model keeps the dragged fraction, so 0.374 is stored
    // unchanged and shown as 37.
    const long lightness = ShownPercent(m_model->VignetteLightness);
    const long midpoint = ShownPercent(m_model->VignetteMidpoint);
    _vignetteLightnessSlider.Value(static_cast<unsigned long>(lightness));
    _vignetteLightnessEditTextField.IntValue(lightness);
    _vignetteMidpointSlider.Value(static_cast<unsigned long>(midpoint));
    _vignetteMidpointEditTextField.IntValue(midpoint);
    RefreshViews(kRefreshFocusBug, true);
    return 0;
}

long KVMainDialogController::OnPreviewBugRightAntennaChanged(int, long, double)
{
    const KVFocusBug& bug = m_previewView->FocusBug();
    const int current = CurrentBug();
    m_model->ApertureFeather[current] = bug.GetApertureFeatherAmount();
    // The two blur versions keep separate amounts. The reference picks the one in use, so the
    // store and the shown number below cannot refer to different fields.
    float& amount = m_model->BlurVersion == 1 ? m_model->BlurAmount : m_model->BlurAmount2;
    amount = bug.GetBlurAmount();
    const long feather = ShownPercent(m_model->ApertureFeather[current]);
    const long blur = ShownPercent(amount);
    _apertureFeatherSlider.Value(static_cast<unsigned long>(feather));
    _apertureFeatherEditTextField.IntValue(feather);
    _blurAmountSlider.Value(static_cast<unsigned long>(blur));
    _blurAmountEditTextField.IntValue(blur);
    // This antenna also changes the blur amount, so it asks for more than the focus-bug refresh
    // that the left antenna uses.
    RefreshViews(kRefreshEverything, true);
    return 0;
}

long KVMainDialogController::OnPreviewBugLegChanged(int, long, double)
{
    // One leg drag can turn and stretch the bug, so angle, width and height are taken over
    // together. No slider or text field is updated for them here.
    const KVFocusBug& bug = m_previewView->FocusBug();
    const int current = CurrentBug();
    m_model->ApertureAngle[current] = bug.GetApertureAngle();
    m_model->ApertureWidth[current] = bug.GetApertureWidth();
    m_model->ApertureHeight[current] = bug.GetApertureHeight();
    RefreshViews(kRefreshFocusBug, true);
    return 0;
}

long KVMainDialogController::OnPreviewBugTiltChanged(int, long, double)
{
    m_model->ApertureTiltVector[CurrentBug()] = m_previewView->FocusBug().GetApertureTiltVector();
    RefreshViews(kRefreshFocusBug, true);
    return 0;
}

// ---- Pane resets and blur version --------------------------------------------------------------

long KVMainDialogController::OnBlurResetButton(int, long, double)
{
    m_model->SetBlurFactoryDefaults();
    RecordUndoStep();
    RefreshBlurPane();
    RefreshViews(kRefreshEverything, true);
    return 0;
}

long KVMainDialogController::OnVignetteResetButton(int, long, double)
{
    m_model->SetVignetteFactoryDefaults();
    RecordUndoStep();
    RefreshVignettePane();
    RefreshViews(kRefreshParameters, true);
    return 0;
}

long KVMainDialogController::OnOptionsResetButton(int, long, double)
{
    // A boosted highlight going away needs more than the parameters redrawn.
    const int code = m_model->HiliteEnabled && m_model->HiliteBoost > 0 ? kRefreshFocusBug : kRefreshParameters;
    // The refresh code above has to be chosen before this call, because it depends on the
    // highlight settings that are about to be reset.
    m_model->SetOptionsFactoryDefaults();
    RecordUndoStep();
    RefreshOptionsPane();
    RefreshViews(code, true);
    return 0;
}

long KVMainDialogController::OnBlurVersionPopUp(int, long value, double)
{
    if (value < 0 || value > 1 || !StoreInt(m_model->BlurVersion, value + 1))
        return 0;
    // Rows 0 and 1 stand for versions 1 and 2. Getting here means the version really changed, so
    // the panes are refreshed for the new version before the step is recorded.
    RefreshBlurPane();
    RefreshMaskingPane();
    RecordUndoStep();
    RefreshViews(kRefreshParameters, true);
    return 0;
}

// ---- Lens presets --------------------------------------------------------------------------------

long KVMainDialogController::OnLensPresetsPopUp(int, long value, double)
{
    // Row 0 names no preset and the item count is an exclusive bound: with five items, rows 1 to 4
    // are accepted.
    if (value < 1 || value >= _lensPresetsPopUpButton.CountItems())
        return 0;
    const std::string name = _lensPresetsPopUpButton.GetSelectedItemText();
    if (name.empty())
        return 0;
    auto before = std::make_unique<KVMainDialogModel>(nullptr);
    // Loading writes straight into m_model, so the old settings are copied first to have something
    // to compare with. The copy is freed on return.
    before->Copy(m_model);
    // SameLensSettings answers true when a lens setting differs: a preset equal to the current
    // settings changes nothing, not even the name.
    if (m_model->LoadLensPreset(name) == 0 && m_model->SameLensSettings(before.get())) {
        // The name is set before the undo step is recorded, so the step is taken with settings and
        // name already in agreement.
        m_model->SetLensPresetName(plat::Plist::string(name));
        RefreshBlurPane();
        RefreshOptionsPane();
        RefreshVignettePane();
        RecordUndoStep();
        m_previewView->RefreshFromModel(kRefreshEverything);
    }
    return 0;
}

// ---- Mask reset --------------------------------------------------------------------------------

long KVMainDialogController::OnMaskReset(int, long, double)
{
    // Only the auto brush has its own mask here; with any other tool, pan and zoom included, the
    // mask brush's mask is reset.
    const bool autoBrush = m_model->tool == kAutoBrushTool;
    LumakPSImageCache* mask = nullptr;
    if (autoBrush)
        m_model->NewAutoBrushCache(mask);
    else
        m_model->NewMaskBrushCache(mask);
    // The pointer started as null and stays so when no cache was made; then nothing is filled or
    // recorded.
    if (!mask)
        return 0;
    // Filled row by row through GetData, over the full rowBytes. Each byte becomes 127, just under
    // the middle of 0 to 255.
    for (int row = 0; row < mask->height; ++row)
        std::memset(mask->GetData(row), kNeutralMask, mask->rowBytes);
    RecordUndoStep();
    m_previewView->RefreshFromModel(autoBrush ? kRefreshAutoBrushMask : kRefreshEverything);
    return 0;
}
