/*
 * Reads a regular file into memory under a size limit. The file is opened and checked through one
 * descriptor, so the type and size belong to the very file that is then read, and failures come
 * back as a status with an optional message.
 */
#include "platform/ReadWholeFile.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

ReadFileStatus Refuse(ReadFileStatus status, const std::string& path, const std::string& reason,
                      std::string* error)
{
    if (error)
        *error = "cannot read \"" + path + "\": " + reason;
    return status;
}

std::string ErrnoText(int code) { return std::system_category().message(code); }

} // namespace

// On success the caller owns `fd` and must close it; on failure `fd` is -1 and `size` is left
// alone.
ReadFileStatus OpenRegularFile(const std::string& path, int& fd, uint64_t& size, std::string* error)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before the type check could
    // refuse it.
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        return Refuse(code == ENOENT || code == ENOTDIR ? ReadFileStatus::Missing
                                                        : ReadFileStatus::Failed,
                      path, ErrnoText(code), error);
    }
    struct stat info {};
    ReadFileStatus status = ReadFileStatus::Read;
    std::string reason;
    if (fstat(fd, &info) != 0) {
        status = ReadFileStatus::Failed;
        // Taken before close, which may change errno.
        reason = ErrnoText(errno);
    } else if (!S_ISREG(info.st_mode)) {
        status = ReadFileStatus::NotAFile;
        reason = "not a regular file";
    }
    if (status != ReadFileStatus::Read) {
        close(fd);
        fd = -1;
        return Refuse(status, path, reason, error);
    }
    size = static_cast<uint64_t>(info.st_size);
    return status;
}

ReadFileStatus ReadWholeFile(const std::string& path, size_t maxBytes, std::string& bytes,
                             std::string* error)
{
    int fd = -1;
    uint64_t size = 0;
    if (const ReadFileStatus opened = OpenRegularFile(path, fd, size, error); opened != ReadFileStatus::Read) {
        bytes.clear();
        return opened;
    }
    ReadFileStatus status = ReadFileStatus::Read;
    std::string reason;
    // Checked before the resize, so an oversized file costs no memory.
    if (size > maxBytes) {
        status = ReadFileStatus::TooLarge;
        reason = "larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        bytes.resize(static_cast<size_t>(size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            // A result of 0 is the end of the file. If 100 bytes were expected and the file now
            // ends at 60, the read fails instead of returning a padded tail. Bytes added after the
            // size was taken are not read.
            if (got <= 0) {
                status = ReadFileStatus::Failed;
                reason = got < 0 ? ErrnoText(errno) : "the file became shorter while reading";
                break;
            }
            done += static_cast<size_t>(got);
        }
    }
    close(fd);
    if (status == ReadFileStatus::Read)
        return status;
    bytes.clear();
    return Refuse(status, path, reason, error);
}

} // namespace plat
