#pragma once
// File references of the original system are paths here.

#include <cstddef>
#include <string>

namespace plat {

inline constexpr int kFileRefOK = 0;
inline constexpr int kFileRefBufferTooSmall = -2110;
inline constexpr int kFileRefNoSuchFile = -43;
inline constexpr int kFileRefBadArgument = -50;

class FileRef {
public:
    FileRef() = default;
    explicit FileRef(std::string path) : path_(std::move(path)) {}

    // A reference to an existing file or folder (kFileRefNoSuchFile otherwise).
    static int Make(const std::string& path, FileRef& out);

    const std::string& path() const { return path_; }
    bool isValid() const { return !path_.empty(); }

    // Copies the path with its terminator into `buffer`; kFileRefBufferTooSmall when it does not
    // fit (nothing is written then), kFileRefBadArgument for an empty reference or null buffer.
    int copyPath(char* buffer, size_t size) const;

private:
    std::string path_;
};

} // namespace plat
