// Stand-ins for the pane handlers that messages and keys call, until the pane handlers land.

#include <algorithm>

#include "dialog/KVMainDialogController.h"
#include "engine/KVMainDialogModel.h"

// Keeps the undo menu and the brush controls in step with the model, with empty refreshes for five
// panes. At undo position 0 the menu offers undo only when at least two models are recorded, and a
// position above 0 offers redo. The brush handlers clamp the value, store it and move the slider
// only on a change, and redraw only for a nonzero message; the text field is rewritten each time,
// which corrects a typed number outside the range.
void KVMainDialogController::RefreshUndoRedoMenu()
{
    if (!m_window)
        return;
    const int position = m_model->GetUndoPosition();
    if (position == 0 && m_model->GetUndoModelCount() >= 2)
        m_window->enableUndo(true);
    else if (position > 0)
        m_window->enableRedo(true);
    else
        m_window->enableUndo(false);
}

void KVMainDialogController::RefreshAperturePane() {}
void KVMainDialogController::RefreshBlurPane() {}
void KVMainDialogController::RefreshVignettePane() {}
void KVMainDialogController::RefreshOptionsPane() {}
void KVMainDialogController::RefreshMaskingPane() {}

// Steps through modes 0, 1 and 2 and back to 0, ignoring its arguments.
long KVMainDialogController::OnMaskMode(int, long, double)
{
    KVMainDialogModel::m_maskMode = (KVMainDialogModel::m_maskMode + 1) % 3;
    return 0;
}

long KVMainDialogController::OnMaskBrushSize(int message, long value, double)
{
    // The smallest brush is 1, not 0; a typed 1500 becomes 1000.
    const long size = std::clamp(value, 1L, 1000L);
    if (size != KVMainDialogModel::m_brushSize) {
        KVMainDialogModel::m_brushSize = static_cast<int32_t>(size);
        // The slider has its own scale, so the size is converted before it is shown there.
        _maskBrushSizeSlider.Value(static_cast<unsigned long>(KVMainDialogModel::MaskBrushSizeToControl(size)));
        if (message != 0)
            m_previewView->RefreshFromModel(0);
    }
    _maskBrushSizeTextField.IntValue(size);
    return 0;
}

long KVMainDialogController::OnMaskBrushFeather(int message, long value, double)
{
    const long feather = std::clamp(value, 0L, 100L);
    if (feather != KVMainDialogModel::m_brushFeather) {
        KVMainDialogModel::m_brushFeather = static_cast<int32_t>(feather);
        _maskBrushFeatherSlider.Value(static_cast<unsigned long>(feather));
        if (message != 0)
            m_previewView->RefreshFromModel(0);
    }
    _maskBrushFeatherTextField.IntValue(feather);
    return 0;
}

long KVMainDialogController::OnMaskBrushOpacity(int message, long value, double)
{
    const long opacity = std::clamp(value, 0L, 100L);
    if (opacity != KVMainDialogModel::m_brushOpacity) {
        KVMainDialogModel::m_brushOpacity = static_cast<int32_t>(opacity);
        _maskBrushOpacitySlider.Value(static_cast<unsigned long>(opacity));
        if (message != 0)
            m_previewView->RefreshFromModel(0);
    }
    _maskBrushOpacityTextField.IntValue(opacity);
    return 0;
}
