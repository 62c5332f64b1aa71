#include "dialog/KVMainDialogController.h"

#include <unordered_map>

#include "engine/KVMainDialogModel.h"

KVMainDialogController::KVMainDialogController(std::unique_ptr<KVPreviewView> previewView,
                                               std::unique_ptr<KVNavView> navView)
    : m_previewView(previewView ? std::move(previewView) : std::make_unique<KVPreviewView>()),
      m_navView(navView ? std::move(navView) : std::make_unique<KVNavView>())
{
    // The base's flag: senders read it through LumakMessageHandler::Send.
    enabled = true;
}

KVMainDialogController::~KVMainDialogController()
{
    Reset();
}

void KVMainDialogController::Reset()
{
    m_model = nullptr;
    enabled = true;
    m_lastNavPoint = VPoint{};
    m_subDialogOpen = true;
    m_spaceHeld = false;
    m_keptTool = 7;
    m_shapeBlurTable.reset();
    m_lastDragMouse = LumakMouse{-30000, -30000};
    m_lensPresetNames.clear();
}

void KVMainDialogController::SetModel(KVMainDialogModel* model)
{
    m_model = model;
    m_previewView->SetModel(model);
    m_navView->SetModel(model);
}

long KVMainDialogController::HandleMessage(int message, long value, double extra)
{
    if (!enabled)
        return 0;
    const Handler handler = FindHandler(message);
    return handler ? (this->*handler)(message, value, extra) : 0;
}

KVMainDialogController::Handler KVMainDialogController::FindHandler(int message) const
{
    static const std::unordered_map<int, Handler> table = [] {
        std::unordered_map<int, Handler> rows;
        for (std::span<const DispatchRow> part : {PaneRows(), MessageRows()})
            for (const DispatchRow& row : part)
                rows.emplace(row.id, row.handler);
        return rows;
    }();
    const auto found = table.find(message);
    return found == table.end() ? nullptr : found->second;
}
