#pragma once
// Whether a file changed between two moments: an edit saves the file anew (a new file renamed over
// it, or new bytes), so its identity, size or modification time differ afterwards.

#include <cstdint>
#include <string>

namespace kvcatalogue {

struct FileState {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;

    bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& path);

} // namespace kvcatalogue
