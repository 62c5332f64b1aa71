/*
 * Takes a snapshot of a path's identity, size and modification time, for comparison with a later
 * one.
 */
#include "FileChange.h"

#include <sys/stat.h>

namespace kvcatalogue {

FileState StateOf(const std::string& path)
{
    struct stat status {};
    // A failed stat gives the default state, so a file missing both times compares as unchanged.
    if (stat(path.c_str(), &status) != 0)
        return {};
    return {true,
            uint64_t(status.st_dev),
            uint64_t(status.st_ino),
            int64_t(status.st_size),
            int64_t(status.st_mtim.tv_sec),
            int64_t(status.st_mtim.tv_nsec)};
}

} // namespace kvcatalogue
