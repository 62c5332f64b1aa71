// The window title and the document menu item follow the document, its mode and the zoom.

#include "dialog/KVMainDialogController.h"
#include "dialog/KVMainDialogTitle.h"
#include "engine/KVMainDialogModel.h"

void KVMainDialogController::RefreshDialogTitle()
{
    if (!m_window)
        return;
    const FilterRecord* record = m_model->filterRecord;
    const std::string name = KVMainDialogTitle::DocumentName(record);
    const std::string zoom = KVMainDialogTitle::ZoomText(m_previewView->GetMagnification());
    m_window->setDocNameInMenu(
        KVMainDialogTitle::DocumentMenuText(name, KVMainDialogTitle::ImageModeAndDepth(record), zoom));
    m_window->setWindowTitle(KVMainDialogTitle::WindowTitle(m_window->windowTitle(), name, zoom));
}
