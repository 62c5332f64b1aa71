// Zooming the preview by command, zoom-stop button and double click, the buttons that show the
// zoom stop and the tool, and the navigator's frame that follows the preview.

#include "dialog/KVMainDialogController.h"
#include "engine/KVMainDialogModel.h"
#include "shared/LumakUtils.h"

namespace {

// Values of the model's zoomStop. kStopFree matches none of the four zoom buttons, so
// RefreshZoomStop then leaves them all unselected.
constexpr int kStopFit = 0;
constexpr int kStopQuarter = 3;
constexpr int kStopHalf = 5;
constexpr int kStopActual = 8;
constexpr int kStopFree = 10;

} // namespace

// Never yields kStopFit: after a zoom by command the Fit button goes out, even if the image
// happens to fill the view. A magnification of 0.5 gives 5, and 0.3 gives 10.
int KVMainDialogController::ZoomStopForMagnification(float magnification)
{
    constexpr double kEpsilon = 0.0001;
    if (LumakUtils::isEqual(magnification, 0.25, kEpsilon))
        return kStopQuarter;
    if (LumakUtils::isEqual(magnification, 0.5, kEpsilon))
        return kStopHalf;
    if (LumakUtils::isEqual(magnification, 1.0, kEpsilon))
        return kStopActual;
    return kStopFree;
}

// The ratios on the buttons are reductions: "2:1" lights up at half size and "4:1" at a quarter.
void KVMainDialogController::RefreshZoomStop()
{
    const int stop = m_model->zoomStop;
    _fitButton.Selected(stop == kStopFit);
    _oneToOneButton.Selected(stop == kStopActual);
    _twoToOneButton.Selected(stop == kStopHalf);
    _fourToOneButton.Selected(stop == kStopQuarter);
}

void KVMainDialogController::RefreshToolbarButtons()
{
    const int tool = m_model->tool;
    _maskBrushModeButton.Selected(tool == kToolMaskBrush);
    _focusBugModeButton.Selected(tool == kToolFocusBug);
    _panModeButton.Selected(tool == kToolPan);
    _zoomModeButton.Selected(tool == kToolZoom);
}

// Call this after the preview has taken its new zoom or position, since the navigator's frame is
// read from it.
void KVMainDialogController::UpdateNavROI()
{
    LumakScene roi(0, 0, 0, 0, 1.0f, 1.0f);
    m_previewView->GetROI(&roi);
    m_navView->SetROI(roi);
    m_navView->PostRedrawMessage();
}

// The stop is derived first because RefreshZoomStop reads it from the model.
void KVMainDialogController::AfterZoom()
{
    m_model->zoomStop = ZoomStopForMagnification(m_previewView->GetMagnification());
    RefreshZoomStop();
    RefreshDialogTitle();
    UpdateNavROI();
}

// A command carries no mouse position, so the viewport's centre serves as the fixed point.
long KVMainDialogController::OnZoomIn(int, long, double)
{
    VPoint centre{};
    m_previewView->GetCurrentViewportCenter(&centre);
    m_previewView->DoZoomIn(centre);
    AfterZoom();
    return 0;
}

long KVMainDialogController::OnZoomOut(int, long, double)
{
    VPoint centre{};
    m_previewView->GetCurrentViewportCenter(&centre);
    m_previewView->DoZoomOut(centre);
    AfterZoom();
    return 0;
}

// The value is the stop itself. Fit goes through Home instead of pinning the centre.
long KVMainDialogController::OnZoomStopChanged(int, long value, double)
{
    m_model->zoomStop = static_cast<int32_t>(value);
    if (value != kStopFit) {
        // The image point at the viewport's centre stays there.
        m_previewView->PinImageCenter(true);
        RefreshZoomStop();
        m_previewView->RefreshFromModel(0);
        m_previewView->PinImageCenter(false);
    } else {
        m_previewView->Home();
        RefreshZoomStop();
        m_previewView->RefreshFromModel(0);
    }
    UpdateNavROI();
    RefreshDialogTitle();
    return 0;
}

long KVMainDialogController::OnZoomButtonDoubleClick(int, long, double)
{
    m_model->zoomStop = kStopActual;
    // The pin covers this one refresh and is taken off right after it.
    m_previewView->PinImageCenter(true);
    m_previewView->RefreshFromModel(0);
    m_previewView->PinImageCenter(false);
    UpdateNavROI();
    RefreshZoomStop();
    RefreshDialogTitle();
    return 0;
}

long KVMainDialogController::OnPanButtonDoubleClick(int, long, double)
{
    m_model->zoomStop = kStopFit;
    m_previewView->Home();
    m_previewView->RefreshFromModel(0);
    UpdateNavROI();
    RefreshZoomStop();
    RefreshDialogTitle();
    return 0;
}

// The model's stop stays as it is. The title comes after OnSize because it shows the preview's
// magnification, which may change with the size.
long KVMainDialogController::OnPreviewSizeChanged(int, long, double)
{
    RefreshZoomStop();
    m_previewView->OnSize();
    UpdateNavROI();
    RefreshDialogTitle();
    return 0;
}
