/*
 * Runs the dialog modally or replays it unattended, and sends the rendered image back to the host.
 * Both ways refresh the preview and the navigator first, end up in OnApplyButton for the actual
 * output, and let go of the window before they return. The outcome travels through the handler's
 * return value and m_applyError, which the two entry points turn into their own result codes.
 */
#include "dialog/KVMainDialogController.h"

#include <algorithm>
#include <cmath>

#include "dialog/KVErrorDialog.h"
#include "engine/KVMainDialogModel.h"
#include "engine/KVShapeBlurTexLayer.h"
#include "hostbridge/LumakPSImageIO.h"
#include "shared/KVStringUtils.h"
#include "shared/LumakErrors.h"
#include "shared/LumakPSImageCache.h"
#include "shared/LumakResultCodes.h"
#include "ui/Modal.h"

namespace {

constexpr int kApplied = 1;
constexpr int kNotApplied = 2;
constexpr int kPlaybackCancelled = -128;
constexpr int kActualSizeZoomStop = 8;
constexpr int kMaskStripRows = 256;

// Round as the mask's geometry rounds: in double precision, halves up, truncated.
long RoundToPixel(double value)
{
    return static_cast<long>(value + 0.5);
}

} // namespace

// Returns kApplied after an apply; otherwise a stored apply error takes the place of doModal's
// result. Success is tested first, so an error left by an earlier attempt does not override it.
int KVMainDialogController::Run()
{
    if (!ui::CanAnswerSessions()) {
        LumakErrors::LogEntry("KVMainDialogController::Run> the dialog needs a display and none answers\n");
        ReleaseWindow();
        return kNotApplied;
    }
    m_cursor.init(KVStringUtils::kBundleIdentifier);
    if (LoadsPersistentValues())
        m_model->LoadPersistentValues();
    m_subDialogOpen = false;
    m_applyError = 0;
    enabled = false;
    m_navView->m_expanded = m_window->isNavigatorPaneExpanded();
    RefreshZoomStop();
    RefreshToolbarButtons();
    RefreshPanes();
    RefreshViewMenu();
    RefreshDialogTitle();
    enabled = true;
    UpdateNavROI();

    int result = kNotApplied;
    // If the first refresh fails, the modal loop never starts and the caller gets kNotApplied, not
    // the error code.
    if (const int rc = RefreshViewsFirst()) {
        KVErrorDialog::DoAlertForLumakErr(rc);
    } else {
        result = m_window->doModal();
        if (result == kApplied)
            m_model->WriteDescriptorParameters();
        else if (m_applyError)
            result = m_applyError;
    }
    ReleaseWindow();
    // Stored after a cancel too; only the exit without a display skips this.
    m_model->StorePersistentValues();
    return result;
}

// Uses the same apply handler as the button but reports success as 0, where Run gives kApplied. An
// aborted render leaves m_applyError at 0 and so comes back as kPlaybackCancelled.
int KVMainDialogController::RunAutoPilot()
{
    // Nobody is there to answer an alert of a replay.
    ui::ScopedUnattendedSessions unattended;
    m_applyError = 0;
    if (const int rc = RefreshViewsFirst()) {
        KVErrorDialog::DoAlertForLumakErr(rc);
        ReleaseWindow();
        return kPlaybackCancelled;
    }
    m_window->doAutoPilot();
    const long applied = OnApplyButton(0, 0, 0.0);
    m_window->endModal();
    ReleaseWindow();
    if (!applied)
        return m_applyError ? m_applyError : kPlaybackCancelled;
    m_model->WriteDescriptorParameters();
    return 0;
}

std::span<const KVMainDialogController::DispatchRow> KVMainDialogController::ApplyRows()
{
    // Static storage keeps the rows alive behind the returned span.
    static constexpr DispatchRow kRows[] = {{0, &KVMainDialogController::OnApplyButton}};
    return kRows;
}

long KVMainDialogController::OnApplyButton(int, long, double)
{
    HideMainDialog();
    m_model->SaveLastUsedPreset(m_previewView.get());
    // Set before the refresh, so that the output is read at actual size whatever zoom was on
    // screen.
    m_model->zoomStop = kActualSizeZoomStop;
    m_previewView->RefreshFromModel(0);

    LumakPSImageCache* out = nullptr;
    m_model->GetOriginalImage(out);
    // Balanced by the Release below, which runs on success and failure alike.
    if (out)
        ++out->refCount;
    int rc = m_previewView->ReadImage(out, 0);
    if (rc) {
        LUMAK_LOG_ERROR(rc);
    } else if ((rc = LumakPSImageIO::PutImageToPS(out, m_model->filterRecord))) {
        LUMAK_LOG_ERROR(rc);
    }
    LumakPSImageCache::Release(out);
    if (rc) {
        // A failed render or write-back is the run's failure, never a cancel.
        if (rc != kLumakErrAborted) {
            m_applyError = rc;
            KVErrorDialog::DoAlert(static_cast<long>(rc));
        }
        return 0;
    }
    if (KVMainDialogModel::m_saveMaskAsAlpha)
        WriteFocusMaskOutput();
    return 1;
}

void KVMainDialogController::WriteFocusMaskOutput()
{
    LumakPSImageCache* mask = nullptr;
    auto* layer = dynamic_cast<KVShapeBlurTexLayer*>(m_previewView->Renderer().LensBlurLayer());
    if (m_model->GetFocusMaskCache(mask) || !mask || !layer)
        return;
    const LumakScene& scene = m_model->scene;
    // The size is the distance between rounded edges, not the rounded size. With x = 3, width = 5
    // and magX = 0.5 the edges 4.0 and 1.5 become 4 and 2, giving 2, where 2.5 alone would round
    // to 3.
    const long width = RoundToPixel((double(scene.x) + scene.width) * scene.magX) - RoundToPixel(double(scene.x) * scene.magX);
    const long height = RoundToPixel((double(scene.y) + scene.height) * scene.magY) - RoundToPixel(double(scene.y) * scene.magY);
    if (mask->Create(1, static_cast<int>(width), static_cast<int>(height), 1, 1, 0, false, false))
        return;
    // A mask of 600 rows is fetched as rows 0 to 256, 256 to 512 and 512 to 600, the end being
    // exclusive.
    for (long top = 0; top < height; top += kMaskStripRows) {
        const VRect strip{static_cast<int32_t>(top), 0, static_cast<int32_t>(std::min(top + kMaskStripRows, height)),
                          static_cast<int32_t>(width)};
        uint8_t* row = mask->GetData(static_cast<int>(top));
        if (!row)
            return;
        layer->GetBlurMask(strip, strip, row, mask->rowBytes, 0);
    }
}

void KVMainDialogController::HideMainDialog()
{
    // Only turns the window transparent: the apply still renders through the preview view, so the
    // window has to exist until ReleaseWindow.
    if (m_window)
        m_window->setOpacity(0.0f);
}

void KVMainDialogController::BringToFront()
{
    if (m_window && m_window->window().IsVisible())
        m_window->window().MakeKeyAndOrderFront();
}

int KVMainDialogController::RefreshViewsFirst()
{
    const int rc = m_previewView->RefreshFromModel(15);
    return rc ? rc : m_navView->RefreshFromModel();
}

// A second call finds m_window empty and does nothing, so the views are disposed once per window.
void KVMainDialogController::ReleaseWindow()
{
    if (!m_window)
        return;
    // The views free their GL objects while the panes' contexts still exist.
    DisposeViews();
    m_window->setEventHandler(nullptr);
    m_window.reset();
}

void KVMainDialogController::DisposeViews()
{
    m_previewView->Dispose();
    m_navView->Dispose();
}
