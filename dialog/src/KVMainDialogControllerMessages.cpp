#include "dialog/KVMainDialogController.h"

std::span<const KVMainDialogController::DispatchRow> KVMainDialogController::MessageRows()
{
    return {};
}
