// Keys typed over the preview: Space holds the pan tool, letters pick tools, digits set the brush
// opacity and brackets step the brush size and feather. The value is the whole UTF-16 unit:
// letters outside ASCII must not act as the ASCII letter that shares their low byte.

#include "dialog/KVMainDialogController.h"
#include "engine/KVMainDialogModel.h"

namespace {

constexpr int kKeyMessage = 10010;

} // namespace

long KVMainDialogController::OnPreviewKeyDown(int, long value, double)
{
    long handled = 1;
    switch (value) {
    case u' ':
        if (!m_spaceHeld) {
            m_keptTool = m_model->tool;
            m_model->tool = kToolPan;
            RefreshToolbarButtons();
            m_spaceHeld = true;
        }
        break;
    case u'0':
        OnMaskBrushOpacity(kKeyMessage, 100, 0.0);
        break;
    case u'1': case u'2': case u'3': case u'4': case u'5': case u'6': case u'7': case u'8': case u'9':
        OnMaskBrushOpacity(kKeyMessage, 10 * (value - u'0'), 0.0);
        break;
    case u'B': case u'b':
        OnFocusBugButton(75, 0, 0.0);
        break;
    case u'H': case u'h':
        SelectTool(kToolPan);
        break;
    case u'I': case u'i':
        m_previewView->m_showStatistics = !m_previewView->m_showStatistics;
        m_previewView->RefreshFromModel(0);
        break;
    case u'M': case u'm':
        OnMaskBrushButton(74, 0, 0.0);
        break;
    case u'X': case u'x':
        OnMaskMode(54, 0, 0.0);
        break;
    case u'Z': case u'z':
        SelectTool(kToolZoom);
        break;
    case u'[':
    case u']': {
        const long stop = static_cast<long>(_maskBrushSizeSlider.Value()) + (value == u'[' ? -1 : 1);
        OnMaskBrushSize(kKeyMessage, KVMainDialogModel::ControlToMaskBrushSize(stop), 0.0);
        break;
    }
    case u'{':
        OnMaskBrushFeather(kKeyMessage, KVMainDialogModel::m_brushFeather - 1, 0.0);
        break;
    case u'}':
        OnMaskBrushFeather(kKeyMessage, KVMainDialogModel::m_brushFeather + 1, 0.0);
        break;
    default:
        handled = 0;
        break;
    }
    RefreshToolbarButtons();
    return handled;
}

long KVMainDialogController::OnPreviewKeyUp(int, long value, double)
{
    if (value == u' ') {
        m_spaceHeld = false;
        switch (m_keptTool) {
        case kToolZoom:
        case kToolPan:
            SelectTool(m_keptTool);
            break;
        case kToolFocusBug:
            OnFocusBugButton(75, 0, 0.0);
            break;
        case kToolMaskBrush:
            OnMaskBrushButton(74, 0, 0.0);
            break;
        case kToolAutoBrush:
            OnAutoBrushButton(73, 0, 0.0);
            break;
        default: // 2, 3 and none
            break;
        }
    }
    RefreshToolbarButtons();
    return 0;
}
