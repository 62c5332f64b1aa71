#include "dialog/KVMainDialogController.h"

std::span<const KVMainDialogController::DispatchRow> KVMainDialogController::PaneRows()
{
    return {};
}
