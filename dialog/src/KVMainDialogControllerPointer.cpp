// The pointer over the preview and the navigator: the tool cursors, clicks and drags handed to the
// views, pen pressure on the brushes, the tilt reset, and pans of the preview from the navigator.

#include "dialog/KVMainDialogController.h"
#include "engine/KVFocusBug.h"
#include "engine/KVMainDialogModel.h"
#include "shared/LumakUtils.h"

namespace {

// The brush handlers called with message 0 do not re-render: the stroke draws itself.
constexpr int kWithoutRefresh = 0;

const LumakMouse* MouseRecord(long value)
{
    return reinterpret_cast<const LumakMouse*>(value);
}

const VPoint* NavPoint(long value)
{
    return reinterpret_cast<const VPoint*>(value);
}

bool OptionHeld()
{
    return LumakUtils::isModifierKeyPressed(kLumakModifierOption);
}

} // namespace

int KVMainDialogController::ZoomCursorKind() const
{
    const float m = m_previewView->GetMagnification();
    if (OptionHeld())
        return m > m_previewView->GetMinMag() ? LumakCursor::kZoomOut : LumakCursor::kZoomLimit;
    return m_previewView->GetMaxMag() > m ? LumakCursor::kZoomIn : LumakCursor::kZoomLimit;
}

long KVMainDialogController::OnCursorTimer(int, long, double)
{
    if (m_subDialogOpen || !m_window)
        return 0;
    const VPoint p = m_window->currentMouse();
    if (!LumakUtils::pointInRect(p, m_previewView->GetFrame(), 0)) {
        m_previewView->m_showOverlays = false;
        return 0;
    }
    m_previewView->m_showOverlays = true;
    switch (m_model->tool) {
    case kToolPan:
        m_cursor.setCurrentCursor(LumakCursor::kHand);
        break;
    case kToolMaskBrush:
    case kToolAutoBrush:
        m_cursor.setCurrentCursor(LumakCursor::kBlank);
        break;
    case kToolZoom:
        m_cursor.setCurrentCursor(ZoomCursorKind());
        break;
    default:
        m_cursor.setCurrentCursor(LumakCursor::kArrow);
        break;
    }
    return 0;
}

long KVMainDialogController::OnPreviewEntered(int, long, double)
{
    int kind = LumakCursor::kArrow;
    switch (m_model->tool) {
    case kToolPan:
        kind = LumakCursor::kHand;
        break;
    case kToolMaskBrush:
    case kToolAutoBrush:
        kind = LumakCursor::kBlank;
        break;
    case kToolZoom: {
        const float m = m_previewView->GetMagnification();
        if (m_previewView->GetMinMag() >= m || m >= m_previewView->GetMaxMag())
            kind = LumakCursor::kZoomLimit;
        else
            kind = OptionHeld() ? LumakCursor::kZoomOut : LumakCursor::kZoomIn;
        break;
    }
    default:
        break;
    }
    m_cursor.setCurrentCursor(kind);
    return 0;
}

long KVMainDialogController::OnPreviewExited(int, long, double)
{
    m_cursor.setCurrentCursor(LumakCursor::kArrow);
    return 0;
}

bool KVMainDialogController::IsPenEvent(const LumakMouse& mouse) const
{
    return mouse.tablet || m_previewView->IsPen();
}

void KVMainDialogController::ApplyPenPressure(float pressure)
{
    // Single-precision products, truncated toward zero.
    if (KVMainDialogModel::m_brushOpacityPressure)
        OnMaskBrushOpacity(kWithoutRefresh, static_cast<long>(static_cast<float>(m_strokeBrushOpacity) * pressure), 0.0);
    if (KVMainDialogModel::m_brushSizePressure)
        OnMaskBrushSize(kWithoutRefresh, static_cast<long>(static_cast<float>(m_strokeBrushSize) * pressure), 0.0);
}

long KVMainDialogController::OnPreviewMouseDown(int, long value, double extra)
{
    if (!value)
        return 0;
    LumakMouse mouse = *MouseRecord(value);
    // Whether the stroke follows the pen is decided here, once: its drag and up events scale
    // and restore the brush only for such a stroke, from values taken now.
    const int tool = m_model->tool;
    m_strokeBrushSize = KVMainDialogModel::m_brushSize;
    m_strokeBrushOpacity = KVMainDialogModel::m_brushOpacity;
    m_penStroke = IsPenEvent(mouse) && (tool == kToolMaskBrush || tool == kToolAutoBrush);
    if (m_penStroke) {
        ApplyPenPressure(mouse.pressure);
    } else if (static_cast<int>(extra) >= 2 &&
               m_previewView->FocusBug().GetActivePart() == KVFocusBug::kTiltHandle) {
        m_model->ApertureTiltVector[m_model->currentFocusBug] = Vec2{0.0f, 0.0f};
    }
    m_previewView->OnMouseDown(mouse);
    return 0;
}

long KVMainDialogController::OnPreviewMouseDragged(int, long value, double)
{
    if (!value)
        return 0;
    LumakMouse mouse = *MouseRecord(value);
    if (mouse.v == m_lastDragMouse.v && mouse.h == m_lastDragMouse.h) {
        m_lastDragMouse = mouse;
        return 0;
    }
    if (m_penStroke)
        ApplyPenPressure(mouse.pressure);
    m_previewView->OnMouseDragged(mouse);
    UpdateNavROI();
    m_lastDragMouse = mouse;
    return 0;
}

long KVMainDialogController::OnPreviewMouseUp(int, long value, double)
{
    if (!value)
        return 0;
    m_lastDragMouse.v = -30000;
    m_lastDragMouse.h = -30000;
    if (m_penStroke) {
        OnMaskBrushOpacity(kWithoutRefresh, m_strokeBrushOpacity, 0.0);
        OnMaskBrushSize(kWithoutRefresh, m_strokeBrushSize, 0.0);
        m_penStroke = false;
    }
    LumakMouse mouse = *MouseRecord(value);
    m_previewView->OnMouseUp(mouse);
    m_model->zoomStop = ZoomStopForMagnification(m_previewView->GetMagnification());
    // Every mouse up records a step, whatever the tool did: drags of the focus bug are recorded
    // here only.
    RecordUndoStep();
    RefreshZoomStop();
    RefreshDialogTitle();
    UpdateNavROI();
    return 0;
}

long KVMainDialogController::OnNavMouseDown(int, long value, double)
{
    if (!value)
        return 0;
    VPoint p = *NavPoint(value);
    m_navView->OnMouseDown(p);
    m_lastNavPoint = *NavPoint(value);
    return 0;
}

long KVMainDialogController::OnNavMouseDragged(int, long value, double)
{
    if (!value)
        return 0;
    const VPoint p = *NavPoint(value);
    VPoint copy = p;
    m_navView->OnMouseDragged(copy);
    // Navigator pixels to image pixels by the navigator scene's magnification: the view's own
    // magnification field is 1 after its refresh and would pan far too little.
    const LumakScene& navScene = m_navView->GetScene();
    const double dh = static_cast<double>(p.h - m_lastNavPoint.h) / navScene.magX;
    const double dv = static_cast<double>(p.v - m_lastNavPoint.v) / navScene.magY;
    m_lastNavPoint = p;
    const double m = m_previewView->GetMagnification();
    m_previewView->DoPan(static_cast<int>(m * dh + 0.5), static_cast<int>(m * dv + 0.5));
    UpdateNavROI();
    return 0;
}

long KVMainDialogController::OnNavMouseUp(int, long value, double)
{
    if (!value)
        return 0;
    VPoint p = *NavPoint(value);
    m_navView->OnMouseUp(p);
    return 0;
}
