#include "platform/ReadWholeFile.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

ReadFileStatus Refuse(ReadFileStatus status, const std::string& path, const std::string& reason,
                      std::string& bytes, std::string* error)
{
    bytes.clear();
    if (error)
        *error = "cannot read \"" + path + "\": " + reason;
    return status;
}

std::string ErrnoText(int code) { return std::system_category().message(code); }

} // namespace

ReadFileStatus ReadWholeFile(const std::string& path, size_t maxBytes, std::string& bytes,
                             std::string* error)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        return Refuse(code == ENOENT || code == ENOTDIR ? ReadFileStatus::Missing
                                                        : ReadFileStatus::Failed,
                      path, ErrnoText(code), bytes, error);
    }
    struct stat info {};
    ReadFileStatus status = ReadFileStatus::Read;
    std::string reason;
    if (fstat(fd, &info) != 0) {
        status = ReadFileStatus::Failed;
        reason = ErrnoText(errno);
    } else if (!S_ISREG(info.st_mode)) {
        status = ReadFileStatus::NotAFile;
        reason = "not a regular file";
    } else if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        status = ReadFileStatus::TooLarge;
        reason = "larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                status = ReadFileStatus::Failed;
                reason = got < 0 ? ErrnoText(errno) : "the file became shorter while reading";
                break;
            }
            done += static_cast<size_t>(got);
        }
    }
    close(fd);
    return status == ReadFileStatus::Read ? status : Refuse(status, path, reason, bytes, error);
}

} // namespace plat
