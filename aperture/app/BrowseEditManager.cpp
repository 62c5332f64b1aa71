/*
 * Plays the host's side of one edit session through C tables of function pointers: the plug-in
 * asks for the edit manager by protocol name, reads the selected IDs, trades an ID for a unique ID
 * and that for a file path, then calls End or Cancel. `this` travels as the tables' context, and
 * the strings and pointers handed out live in members, so the object must outlive the session. The
 * times of the path requests and of the close are kept, and SecondsOf works from them.
 */
#include "BrowseEditManager.h"

#include <cstring>
#include <string_view>

BrowseEditManager::BrowseEditManager(std::vector<std::string> editableFiles, std::function<Clock::time_point()> now)
    : files_(std::move(editableFiles)), now_(std::move(now)), asked_(files_.size())
{
    // A version's ID is its index; its editable version's unique ID the same.
    for (size_t i = 0; i < files_.size(); ++i)
        ids_.push_back(std::to_string(i));
    // The pointers are taken once `ids_` is complete: a vector that grows moves its strings, and a
    // short string's characters can move with it.
    for (const std::string& id : ids_)
        idPointers_.push_back(id.c_str());
    editManager_ = {this, SelectedVersionIds, EditableVersions, PathOfEditableFile, End, Cancel};
    api_ = {this, ApiForProtocol};
}

const void* BrowseEditManager::ApiForProtocol(void* context, const char* protocol)
{
    return protocol && std::string_view(protocol) == KV_APERTURE_EDIT_MANAGER_PROTOCOL ? &Of(context).editManager_
                                                                                       : nullptr;
}

void BrowseEditManager::SelectedVersionIds(void* context, const char* const** ids, size_t* count)
{
    *ids = Of(context).idPointers_.data();
    *count = Of(context).idPointers_.size();
}

void BrowseEditManager::EditableVersions(void* context, const char* const* ids, size_t count, int32_t,
                                         const KVApertureDictionary** versions, size_t* versionCount)
{
    BrowseEditManager& self = Of(context);
    *versions = nullptr;
    *versionCount = 0;
    // Just the first ID is answered, however many come in; with none, the caller gets a null array
    // and a count of 0.
    if (count < 1 || !ids || !ids[0])
        return;
    // Copied into a member because `entry_` points at its characters after this call returns; the
    // next call overwrites the answer.
    self.answeredId_ = ids[0];
    self.entry_ = {KV_EXPORT_KEY_UNIQUE_ID, self.answeredId_.c_str()};
    self.answer_ = {&self.entry_, 1};
    *versions = &self.answer_;
    *versionCount = 1;
}

int32_t BrowseEditManager::PathOfEditableFile(void* context, const char* uniqueId, const char** path)
{
    BrowseEditManager& self = Of(context);
    for (size_t i = 0; uniqueId && i < self.ids_.size(); ++i)
        if (self.ids_[i] == uniqueId) {
            // A repeated request moves the file's start to the later time.
            self.asked_[i] = self.now_();
            *path = self.files_[i].c_str();
            return kKVApertureValueString;
        }
    return kKVApertureValueOther;
}

void BrowseEditManager::End(void* context)
{
    Of(context).ended_ = true;
    Of(context).endedAt_ = Of(context).now_();
}

void BrowseEditManager::Cancel(void* context)
{
    Of(context).cancelled_ = true;
    Of(context).endedAt_ = Of(context).now_();
}

std::optional<double> BrowseEditManager::SecondsOf(size_t index) const
{
    if (index >= asked_.size() || !asked_[index])
        return std::nullopt;
    const Clock::time_point start = *asked_[index];
    if (endedAt_ < start)
        return std::nullopt;
    // The nearest later request wins, whatever its index: files asked for at 10 s and 14 s in a
    // session closed at 20 s took 4 s and 6 s.
    Clock::time_point finish = endedAt_;
    for (const std::optional<Clock::time_point>& asked : asked_)
        if (asked && *asked > start && *asked < finish)
            finish = *asked;
    return std::chrono::duration<double>(finish - start).count();
}
