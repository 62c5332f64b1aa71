#include "platform/FileRef.h"

#include <cstring>
#include <filesystem>

#include <sys/stat.h>

namespace plat {

// A reference names the object independently of the working directory, like the original
// system's references. A path with a NUL byte names no file (the system would see only its
// first part).
int FileRef::Make(const std::string& path, FileRef& out)
{
    struct stat info {};
    if (path.find('\0') != std::string::npos || stat(path.c_str(), &info) != 0)
        return kFileRefNoSuchFile;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        return kFileRefNoSuchFile;
    out = FileRef(absolute.string());
    return kFileRefOK;
}

int FileRef::copyPath(char* buffer, size_t size) const
{
    if (!buffer || path_.empty())
        return kFileRefBadArgument;
    if (path_.size() >= size)
        return kFileRefBufferTooSmall;
    std::memcpy(buffer, path_.c_str(), path_.size() + 1);
    return kFileRefOK;
}

} // namespace plat
