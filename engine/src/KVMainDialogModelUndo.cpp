/*
 * Keeps a bounded history of whole-model snapshots, newest first. Entry 0 stands for the current
 * state and entry 1 for the one before it; Undo restores entry 1 and Redo moves back to entry 0,
 * so there is a single step of undo.
 */
#include <new>

#include "engine/KVMainDialogModel.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

void KVMainDialogModel::PushModel()
{
    try {
        auto snapshot = std::make_unique<KVMainDialogModel>(nullptr);
        snapshot->Copy(this);
        // The redo states go only once the new snapshot exists, so a failure keeps the history.
        while (undoPosition_ > 0 && !undoModels_.empty()) {
            undoModels_.pop_front();
            --undoPosition_;
        }
        undoPosition_ = 0;
        undoModels_.push_front(std::move(snapshot));
        while (undoModels_.size() > static_cast<size_t>(kMaxUndoModels))
            undoModels_.pop_back();
    } catch (...) {
        LUMAK_LOG_ERROR(kLumakErrUnexpected);
    }
}

bool KVMainDialogModel::Undo()
{
    // One snapshot is only the current state, so two are needed before there is something to
    // return to.
    if (undoPosition_ != 0 || undoModels_.size() < 2)
        return false;
    undoPosition_ = 1;
    Copy(undoModels_[1].get());
    return true;
}

bool KVMainDialogModel::Redo()
{
    if (undoPosition_ <= 0)
        return false;
    --undoPosition_;
    Copy(undoModels_[undoPosition_].get());
    return true;
}

bool KVMainDialogModel::UndoRedo()
{
    // Acts as a toggle: repeated calls alternate between entries 1 and 0.
    return undoPosition_ == 0 && undoModels_.size() >= 2 ? Undo() : Redo();
}

KVMainDialogModel* KVMainDialogModel::GetUndoRedoModel(int index) const
{
    if (index < 0 || index >= static_cast<int>(undoModels_.size()))
        return nullptr;
    return undoModels_[index].get();
}
