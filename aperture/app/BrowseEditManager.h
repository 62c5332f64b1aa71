#pragma once
// The photo application's side of a browse session: an API manager offering an edit manager whose
// selected versions are the files' editable versions, and which records how the session ended.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "aperture/ApertureEditAPI.h"

class BrowseEditManager {
public:
    using Clock = std::chrono::steady_clock;

    // `now` tells the time (tests give their own clock).
    explicit BrowseEditManager(std::vector<std::string> editableFiles, std::function<Clock::time_point()> now = Clock::now);
    BrowseEditManager(const BrowseEditManager&) = delete;
    BrowseEditManager& operator=(const BrowseEditManager&) = delete;

    const KVApertureAPIManager& api() const { return api_; }
    bool Ended() const { return ended_; }
    bool Cancelled() const { return cancelled_; }
    // A file's own time: from the session's asking for its editable path to its asking for the
    // next file's or its end; nothing for a file it never asked for.
    std::optional<double> SecondsOf(size_t index) const;

private:
    static BrowseEditManager& Of(void* context) { return *static_cast<BrowseEditManager*>(context); }
    static const void* ApiForProtocol(void* context, const char* protocol);
    static void SelectedVersionIds(void* context, const char* const** ids, size_t* count);
    static void EditableVersions(void* context, const char* const* ids, size_t count, int32_t stack,
                                 const KVApertureDictionary** versions, size_t* versionCount);
    static int32_t PathOfEditableFile(void* context, const char* uniqueId, const char** path);
    static void End(void* context);
    static void Cancel(void* context);

    std::vector<std::string> files_;
    std::vector<std::string> ids_;
    std::vector<const char*> idPointers_;
    std::string answeredId_;
    KVApertureKeyValue entry_{};
    KVApertureDictionary answer_{};
    KVApertureEditManager editManager_{};
    KVApertureAPIManager api_{};
    bool ended_ = false;
    bool cancelled_ = false;
    std::function<Clock::time_point()> now_;
    std::vector<std::optional<Clock::time_point>> asked_;
    Clock::time_point endedAt_{};
};
