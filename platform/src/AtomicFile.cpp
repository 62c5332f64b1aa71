#include "platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/TemporaryName.h"

namespace plat {
namespace {

constexpr mode_t kDefaultUmask = 022;

std::string ErrnoText(int code)
{
    return std::system_category().message(code);
}

// The umask without changing it: umask() can only be read by setting it, which would race with
// other threads creating files.
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        unsigned mask = 0;
        if (std::sscanf(line.c_str(), "Umask: %o", &mask) == 1)
            return static_cast<mode_t>(mask);
    }
    return kDefaultUmask;
}

// An existing file keeps its permissions; a new one gets what open() would have given it.
mode_t ModeForReplacement(const std::string& path)
{
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 07777;
    return 0666 & ~CurrentUmask();
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TemporaryPattern(const std::string& path)
{
    size_t slash = path.rfind('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, nameStart) + TemporaryName(path.substr(nameStart), ".XXXXXX");
}

bool WriteAll(int fd, const void* bytes, size_t count)
{
    const auto* cursor = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        ssize_t written = write(fd, cursor, std::min<size_t>(count, SSIZE_MAX));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO; // no progress and no reason: do not spin
            return false;
        }
        cursor += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

bool SyncFile(int fd)
{
    int status;
    do {
        status = fsync(fd);
    } while (status != 0 && errno == EINTR);
    return status == 0;
}

// After a rename the new name lives in the folder's entry; without this a crash could bring the
// old file back. Best effort: the data itself is already on disk.
void SyncFolder(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    SyncFile(fd);
    close(fd);
}

// Writes and closes the temporary file; says which step failed.
bool FillTemporary(int fd, mode_t mode, const void* bytes, size_t count, std::string& step)
{
    const char* failed = nullptr;
    if (fchmod(fd, mode) != 0)
        failed = "cannot set the permissions of";
    else if (!WriteAll(fd, bytes, count))
        failed = "cannot write";
    else if (!SyncFile(fd))
        failed = "cannot flush";
    int code = errno;
    if (close(fd) != 0 && !failed) {
        failed = "cannot close";
        code = errno;
    }
    if (failed)
        step = std::string(failed) + " the temporary file: " + ErrnoText(code);
    return failed == nullptr;
}

bool Fail(std::string* error, const std::string& message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

bool WriteFileAtomically(const std::string& path, const void* bytes, size_t count,
                         std::string* error)
{
    if (path.empty() || path.back() == '/')
        return Fail(error, "\"" + path + "\" does not name a file");
    std::string temporary = TemporaryPattern(path);
    mode_t mode = ModeForReplacement(path);
    int fd = mkstemp(temporary.data());
    if (fd < 0)
        return Fail(error, "cannot create a temporary file beside \"" + path +
                               "\": " + ErrnoText(errno));
    std::string step;
    if (!FillTemporary(fd, mode, bytes, count, step)) {
        unlink(temporary.c_str());
        return Fail(error, step + " (for \"" + path + "\")");
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        int code = errno;
        unlink(temporary.c_str());
        return Fail(error, "cannot replace \"" + path + "\": " + ErrnoText(code));
    }
    SyncFolder(FolderOf(path));
    return true;
}

} // namespace plat
