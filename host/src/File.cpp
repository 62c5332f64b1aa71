/*
 * Reads, writes, resizes and deletes one file's data fork through POSIX calls, at byte positions
 * the caller gives. OpenFile stores a descriptor in fork_ that reading, writing and resizing use
 * until CloseFile, while opening, deleting and looking up the file go through the path in ref_.
 * Operations such as WriteFile clear the shared gFileErr, leave a detailed code there on failure
 * and return a coarser host code; GetFileError translates the stored code afterwards. With valid
 * arguments, reading, writing or resizing a closed file reports no error and at most moves mark_.
 */
#include "host/File.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/HostErrors.h"
#include "host/SystemFileCodes.h"

// One value for all File objects, so read it before the next call that clears it; closing or
// destroying any File does.
int16_t gFileErr = 0;

namespace {

constexpr int64_t kMoveBlockSize = 1024;
constexpr size_t kMaxFileNameBytes = 1023;

int16_t LastSystemCode() { return SystemFileCodeFromErrno(errno); }

// Subtracting keeps position + count from overflowing: with position at the maximum minus 10, a
// count of 10 passes and 11 fails.
bool IsValidRange(int64_t position, int64_t count)
{
    return position >= 0 && count >= 0 && count <= std::numeric_limits<int64_t>::max() - position;
}

// Reads until `count` bytes are read, the fork ends or an error stops it (`failed` then true).
int64_t ReadAt(int fd, void* buffer, int64_t count, int64_t position, bool& failed)
{
    auto* bytes = static_cast<char*>(buffer);
    int64_t done = 0;
    failed = false;
    while (done < count) {
        ssize_t got = pread(fd, bytes + done, size_t(count - done), off_t(position + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failed = true;
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

// Writes until `count` bytes are written or an error stops it; the error's code in gFileErr.
int64_t WriteAt(int fd, const void* buffer, int64_t count, int64_t position)
{
    const auto* bytes = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        ssize_t put = pwrite(fd, bytes + done, size_t(count - done), off_t(position + done));
        if (put < 0 && errno == EINTR)
            continue;
        // A write that makes no progress counts as an I/O error, or the loop might never end.
        if (put <= 0) {
            gFileErr = put < 0 ? LastSystemCode() : kSysIOError;
            break;
        }
        done += put;
    }
    return done;
}

// The fork's length; false, with the system code in gFileErr, when it cannot be had.
bool ForkLength(int fd, int64_t& length)
{
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        gFileErr = LastSystemCode();
        return false;
    }
    length = info.st_size;
    return true;
}

bool SetForkLength(int fd, int64_t length)
{
    int result;
    do {
        result = ftruncate(fd, off_t(length));
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        gFileErr = LastSystemCode();
    return result == 0;
}

// The whole string must match, so null, "r+" and "rb" all give read and write access. No flag
// creates or truncates, so "w" needs an existing file and keeps its contents.
int OpenFlags(const char* mode)
{
    if (mode && std::strcmp(mode, "r") == 0)
        return O_RDONLY;
    if (mode && std::strcmp(mode, "w") == 0)
        return O_WRONLY;
    return O_RDWR;
}

// Opens the data fork of a regular file; a FIFO must not block the host, and folders and devices
// have no data fork.
int OpenDataFork(const std::string& path, int flags)
{
    int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // The code is put aside because close may overwrite errno, which OpenFile reads.
        int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace

File::File() = default;

File::File(const char* path, uint32_t type) : fileType(type)
{
    if (path)
        plat::FileRef::Make(path, ref_);
}

File::File(const plat::FileRef& ref, uint32_t type) : fileType(type), ref_(ref) {}

File::~File() { CloseFile(); }

void File::Init()
{
    CloseFile();
    creator = 0;
    fileType = 0;
    mark_ = 0;
    ref_ = plat::FileRef();
}

int16_t File::GetFileSpec(plat::FileRef& out) const
{
    out = ref_;
    return 0;
}

int16_t File::SetFileSpec(const plat::FileRef& ref)
{
    ref_ = ref;
    return 0;
}

// Compares device and inode, so two paths linked to the same file are equal, while a missing file
// equals nothing, not even itself.
bool operator==(const File& a, const File& b)
{
    struct stat first {};
    struct stat second {};
    return a.ref_.isValid() && b.ref_.isValid() && stat(a.ref_.path().c_str(), &first) == 0 &&
           stat(b.ref_.path().c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

int16_t File::FileExist() const
{
    if (IsOpen())
        return 0;
    struct stat info {};
    if (!ref_.isValid())
        return kSysFileNotFound;
    return stat(ref_.path().c_str(), &info) == 0 ? 0 : LastSystemCode();
}

void File::GetFileName(std::string& name) const
{
    struct stat info {};
    if (!ref_.isValid() || stat(ref_.path().c_str(), &info) != 0)
        return;
    std::string fileName = std::filesystem::path(ref_.path()).filename().string();
    if (!fileName.empty() && fileName.size() <= kMaxFileNameBytes)
        name = fileName;
}

int16_t File::OpenFile(const char* mode)
{
    gFileErr = 0;
    if (IsOpen()) {
        gFileErr = kSysOpenForWriting;
        return kHostErrFileOpen;
    }
    mark_ = 0;
    if (!ref_.isValid()) {
        gFileErr = kSysFileNotFound;
        return kHostErrFileNotFound;
    }
    int fd = OpenDataFork(ref_.path(), OpenFlags(mode));
    if (fd < 0) {
        gFileErr = LastSystemCode();
        return IsMissingFileCode(gFileErr) ? kHostErrFileNotFound : kHostErrFileOpen;
    }
    fork_ = fd;
    return 0;
}

int16_t File::CloseFile()
{
    gFileErr = 0;
    if (!IsOpen())
        return 0;
    int result = close(fork_);
    // Cleared whatever close returned, since a second close could hit a descriptor number that has
    // meanwhile been given to another file.
    fork_ = kNoFork;
    if (result != 0) {
        gFileErr = LastSystemCode();
        return kHostErrFileClose;
    }
    return 0;
}

int16_t File::DeleteFile()
{
    gFileErr = 0;
    if (!ref_.isValid()) {
        gFileErr = kSysFileNotFound;
        return kHostErrFileDelete;
    }
    if (unlink(ref_.path().c_str()) != 0) {
        gFileErr = LastSystemCode();
        return kHostErrFileDelete;
    }
    return 0;
}

int64_t File::GetFileSize()
{
    gFileErr = 0;
    int64_t length = 0;
    if (!IsOpen() || !ForkLength(fork_, length))
        return 0;
    return length;
}

int16_t File::SetFileSize(int64_t length)
{
    gFileErr = 0;
    if (!IsOpen())
        return 0;
    if (length < 0) {
        gFileErr = kSysBadParameter;
        return kHostErrFileWrite;
    }
    return SetForkLength(fork_, length) ? 0 : kHostErrFileWrite;
}

int16_t File::WriteFile(const void* buffer, int64_t position, int64_t count)
{
    gFileErr = 0;
    if (!IsValidRange(position, count) || (count > 0 && !buffer)) {
        gFileErr = kSysBadParameter;
        return kHostErrFileWrite;
    }
    const int64_t end = position + count;
    if (!IsOpen()) {
        mark_ = end;
        return 0;
    }
    int64_t length = 0;
    if (!ForkLength(fork_, length))
        return kHostErrFileWrite;
    // With 100 bytes in the fork, writing 20 at position 150 first sets the length to 170, and
    // bytes 100 to 149 read as zeros. A write of zero bytes beyond the end also lengthens the
    // fork.
    if (end > length && !SetForkLength(fork_, end)) {
        mark_ = end;
        return kHostErrFileWrite;
    }
    mark_ = position + WriteAt(fork_, buffer, count, position);
    // WriteAt reports an error only through gFileErr, so this test relies on the reset at the top.
    return gFileErr == 0 ? 0 : kHostErrFileWrite;
}

int64_t File::ReadFile(void* buffer, int64_t position, int64_t count)
{
    gFileErr = 0;
    if (!IsValidRange(position, count) || (count > 0 && !buffer)) {
        gFileErr = kSysBadParameter;
        return 0;
    }
    if (!IsOpen()) {
        mark_ = position;
        return 0;
    }
    int64_t length = 0;
    if (!ForkLength(fork_, length))
        return 0;
    if (position >= length) {
        mark_ = length;
        return 0;
    }
    bool failed = false;
    // The count is cut to what the fork holds: with length 100, position 90 and count 50, 10 bytes
    // are read and mark_ becomes 100.
    int64_t got = ReadAt(fork_, buffer, std::min(count, length - position), position, failed);
    if (failed) {
        gFileErr = kHostErrFileRead;
        return 0;
    }
    mark_ = position + got;
    return got;
}

// The size must not exceed kMoveBlockSize, the size of the local buffer. The block is read whole
// before it is written, so source and target may overlap.
bool File::MoveBlock(int64_t from, int64_t to, int64_t size)
{
    char block[kMoveBlockSize];
    bool failed = false;
    if (ReadAt(fork_, block, size, from, failed) != size) {
        gFileErr = kHostErrFileOther;
        return false;
    }
    return WriteAt(fork_, block, size, to) == size;
}

// Moves the bytes [position, max(length, position)) up by delta from the back, so that no byte is
// overwritten before it has moved.
bool File::OpenGap(int64_t position, int64_t length, int64_t delta)
{
    const int64_t end = std::max(length, position);
    if (delta > std::numeric_limits<int64_t>::max() - end) {
        gFileErr = kSysBadParameter;
        return false;
    }
    if (!SetForkLength(fork_, end + delta))
        return false;
    // With length 3000, position 500 and delta 100, the blocks at 1976, 952 and 500 move to 2076,
    // 1052 and 600. The gap is not cleared and keeps its old bytes.
    for (int64_t blockEnd = end; blockEnd > position;) {
        const int64_t size = std::min(kMoveBlockSize, blockEnd - position);
        blockEnd -= size;
        if (!MoveBlock(blockEnd, blockEnd + delta, size))
            return false;
    }
    return true;
}

// Moves the bytes behind the gap down to position from the front, then cuts the fork.
bool File::CloseGap(int64_t position, int64_t length, int64_t delta)
{
    const int64_t rest = length - position;
    // The gap never reaches past the end: with length 1000 and position 900, a delta of -300 gives
    // a gap of 100 and the fork is cut to 900, while -40 moves bytes 940 to 999 down to 900 and
    // cuts to 960. Comparing with -rest first avoids negating the smallest int64_t, which has no
    // positive counterpart.
    const int64_t gap = delta < -rest ? rest : -delta;
    for (int64_t from = position + gap; from < length;) {
        const int64_t size = std::min(kMoveBlockSize, length - from);
        if (!MoveBlock(from, from - gap, size))
            return false;
        from += size;
    }
    if (!SetForkLength(fork_, length - gap)) {
        gFileErr = kHostErrFileOther;
        return false;
    }
    return true;
}

// A positive delta inserts bytes at position and a negative one removes them; zero, or a negative
// delta at or past the end, only sets the mark. Moving bytes needs a fork opened for both reading
// and writing. The result is gFileErr itself, and mark_ goes to position even when a move failed.
int16_t File::AllocateFile(int64_t position, int64_t delta)
{
    gFileErr = 0;
    if (!IsOpen())
        return 0;
    if (position < 0) {
        gFileErr = kSysBadParameter;
        return gFileErr;
    }
    int64_t length = 0;
    if (ForkLength(fork_, length)) {
        if (delta > 0)
            OpenGap(position, length, delta);
        else if (delta < 0 && length > position)
            CloseGap(position, length, delta);
    }
    mark_ = position;
    return gFileErr;
}

// Folds several stored codes into one answer, with kHostErrFileOther for each code not listed.
// gFileErr stays as it is, so asking again gives the same result.
int16_t File::GetFileError()
{
    switch (gFileErr) {
    case 0:
        return 0;
    case kSysFolderFull:
    case kSysTooManyFilesOpen:
        return kHostErrTooManyFiles;
    case kSysDiskFull:
        return kHostErrDiskFull;
    case kSysVolumeLocked:
    case kSysWriteProtected:
    case kSysVolumeOffLine:
        return kHostErrVolumeLocked;
    case kSysFileLocked:
    case kSysOpenForWriting:
    case kSysPermission:
    case kSysWritePermission:
    case kSysAccessDenied:
        return kHostErrFileLocked;
    default:
        return kHostErrFileOther;
    }
}
