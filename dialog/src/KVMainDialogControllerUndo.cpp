// Undo, redo and reset of the model, and filling every control and menu from the model afterwards.

#include "dialog/KVMainDialogController.h"
#include "engine/KVMainDialogModel.h"

void KVMainDialogController::RecordUndoStep()
{
    m_model->PushModel();
    RefreshUndoRedoMenu();
}

long KVMainDialogController::OnUndo(int, long, double)
{
    if (m_model->Undo())
        RefreshAllFromModel();
    return 0;
}

long KVMainDialogController::OnRedo(int, long, double)
{
    if (m_model->Redo())
        RefreshAllFromModel();
    return 0;
}

long KVMainDialogController::OnUndoRedo(int, long, double)
{
    if (m_model->UndoRedo())
        RefreshAllFromModel();
    return 0;
}

long KVMainDialogController::OnResetAll(int, long, double)
{
    m_model->FactoryDefaults();
    m_model->PushModel();
    RefreshAllFromModel();
    UpdateNavROI();
    RefreshDialogTitle();
    // The factory tool is no zoom tool: a zoom cursor would be left over.
    const int kind = m_cursor.getCurrentCursor();
    if (kind == LumakCursor::kZoomIn || kind == LumakCursor::kZoomOut || kind == LumakCursor::kZoomLimit)
        m_cursor.setCurrentCursor(LumakCursor::kHand);
    return 0;
}

void KVMainDialogController::RefreshAllFromModel()
{
    const int cursorKind = m_cursor.getCurrentCursor();
    m_previewView->RefreshFromModel(15);
    m_navView->RefreshFromModel();
    RefreshDialogTitle();
    RefreshZoomStop();
    _showPreviewCheckBox.Selected(KVMainDialogModel::m_bShowPreview);
    RefreshToolbarButtons();
    RefreshPanes();
    RefreshUndoRedoMenu();
    RefreshViewMenu();
    if (m_window)
        m_navView->m_expanded = m_window->isNavigatorPaneExpanded();
    m_cursor.setCurrentCursor(cursorKind);
}

void KVMainDialogController::RefreshViewMenu()
{
    if (!m_window)
        return;
    m_window->setGridModeMenuItemCheck(KVMainDialogModel::m_focusBugGridMode);
    // Exact single-precision values: the menu items set exactly these.
    static constexpr float kOpacities[] = {1.0f, 0.8f, 0.6f, 0.4f, 0.2f};
    int item = 0;
    for (int i = 0; i < 5; ++i) {
        if (KVMainDialogModel::m_bugOpacity == kOpacities[i])
            item = i + 1;
    }
    m_window->setBugOpacityMenuItemCheck(item);
}
