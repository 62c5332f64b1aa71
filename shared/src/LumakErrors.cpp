/*
 * Writes a plain-text log in the user's log folder. Formatted entries go through one shared buffer
 * under a lock and are then appended; the file is opened and closed for each operation, so no
 * descriptor stays open between calls. Appending creates the file but not its folder, so unless
 * the folder exists, CreateLogFolder, or ClearErrorLog which calls it, has to run before the first
 * entry. Failures to open or write are swallowed.
 */
#include "shared/LumakErrors.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/SpecialFolders.h"
#include "platform/SystemInfo.h"

namespace {

constexpr const char* kLogFolderName = "LumakWorks";
constexpr const char* kLogFileName = "LumakLog.txt";
constexpr const char* kPlatformName = "Linux64";
#ifdef NDEBUG
constexpr const char* kBuildKind = "Release";
#else
constexpr const char* kBuildKind = "Debug";
#endif

// One formatting buffer per module, shared with worker threads that log failed allocations.
std::mutex gBufferMutex;
char gBuffer[LumakErrors::kEntryBufferSize];

std::string LogFolder()
{
    std::string state;
    if (!plat::FindFolder(plat::FolderDomain::User, plat::kLogsFolder, state))
        return {};
    return state + "/" + kLogFolderName;
}

// Never follows a symbolic link and never touches anything but a regular file; O_NONBLOCK keeps a
// FIFO planted in the log's place from blocking the caller.
int OpenLogFile(int accessFlags)
{
    const std::string path = LumakErrors::LogPath();
    if (path.empty())
        return -1;
    int fd = open(path.c_str(), accessFlags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat info;
    // Checking the open descriptor rather than the path means the file examined is the file used.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, const char* text, size_t length)
{
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        // A signal can interrupt the call before a byte is written, and a write may take just part
        // of the text; the loop resumes behind what was taken.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

void AppendToLog(const char* text, size_t length)
{
    // O_APPEND puts each write at the current end of the file, also when another process has added
    // to it.
    int fd = OpenLogFile(O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0)
        return;
    WriteAll(fd, text, length);
    close(fd);
}

// Drops a UTF-8 sequence that the cut at the buffer's end left incomplete.
size_t TrimToCharacterBoundary(const char* text, size_t length)
{
    // If the text ends in E2 82, two bytes of a three-byte character, the scan stops behind E2,
    // finds 2 bytes where 3 are expected and cuts before E2. A complete last character stays.
    size_t start = length;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return length;
    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    const size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length - (start - 1) < expected ? start - 1 : length;
}

// Formats into the module's buffer (cut to fit) and appends the result.
void FormatAndAppend(const char* format, va_list arguments)
{
    // Held until the entry is appended, since AppendToLog reads the shared buffer.
    std::lock_guard<std::mutex> lock(gBufferMutex);
    int needed = vsnprintf(gBuffer, sizeof gBuffer, format, arguments);
    if (needed < 0)
        return;
    // vsnprintf reports the full length without the terminator, so a result equal to the buffer
    // size has already lost its last character.
    size_t length = static_cast<size_t>(needed) < sizeof gBuffer ? static_cast<size_t>(needed)
                                                                : sizeof gBuffer - 1;
    if (static_cast<size_t>(needed) >= sizeof gBuffer)
        length = TrimToCharacterBoundary(gBuffer, length);
    AppendToLog(gBuffer, length);
}

void FormatAndAppend(const char* format, ...) __attribute__((format(printf, 1, 2)));
void FormatAndAppend(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatAndAppend(format, arguments);
    va_end(arguments);
}

} // namespace

std::string LumakErrors::LogPath()
{
    const std::string folder = LogFolder();
    return folder.empty() ? std::string() : folder + "/" + kLogFileName;
}

long LumakErrors::ErrorLogSize()
{
    int fd = OpenLogFile(O_RDONLY);
    if (fd < 0)
        return 0;
    off_t end = lseek(fd, 0, SEEK_END);
    close(fd);
    return end < 0 ? 0 : static_cast<long>(end);
}

void LumakErrors::CreateLogFolder()
{
    // mkdir's mode is narrowed by the umask, so chmod sets it exactly, and just for a folder made
    // here; an existing one keeps its mode.
    const std::string folder = LogFolder();
    // Per user, so that nobody else can plant or truncate anything in it.
    if (!folder.empty() && mkdir(folder.c_str(), 0700) == 0)
        chmod(folder.c_str(), 0700);
}

void LumakErrors::ClearErrorLog()
{
    CreateLogFolder();
    int fd = OpenLogFile(O_WRONLY | O_CREAT);
    if (fd < 0)
        return;
    // Emptied through the checked descriptor; O_TRUNC would have cut the file before OpenLogFile
    // could test its type.
    [[maybe_unused]] const int ignored = ftruncate(fd, 0); // logging never fails loudly
    close(fd);
}

void LumakErrors::LogEntry(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatAndAppend(format, arguments);
    va_end(arguments);
}

void LumakErrors::WriteErrorLogEntry(int code, const char* sourceFile, int line)
{
    LogEntry("Event (%d) on line %d of %s\n", code, line, sourceFile ? sourceFile : "");
}

void LumakErrors::LogLines(const std::string& text)
{
    std::string lines;
    for (size_t start = 0; start < text.size();) {
        // The last line may lack its newline, and none is doubled: "a\nb" and "a\nb\n" give the
        // same log text.
        const size_t end = std::min(text.find('\n', start), text.size());
        size_t length = end - start;
        // Leaves room for the newline and a terminator within the entry size; the rest of an
        // overlong line is dropped.
        if (length + 1 >= kEntryBufferSize)
            length = TrimToCharacterBoundary(text.data() + start, kEntryBufferSize - 2);
        lines.append(text, start, length).push_back('\n');
        start = end + 1;
    }
    AppendToLog(lines.data(), lines.size());
}

void LumakErrors::ResetErrorLog(const char* text)
{
    ClearErrorLog();
    if (text)
        FormatAndAppend("%s", text);
}

void LumakErrors::LaunchMessage(const char* text, bool clearWhenLarge)
{
    if (clearWhenLarge && ErrorLogSize() > kMaxLogSize)
        ClearErrorLog();
    int major = 0, minor = 0, fix = 0;
    plat::GetOSVersion(major, minor, fix);
    // No newline in the format: the time text from LaunchTime brings it, also when the conversion
    // fails.
    FormatAndAppend("===== %s (%s %d.%d.%d%s, %s) Built %s %s, Launched %s", text ? text : "",
                    kPlatformName, major, minor, fix, "", kBuildKind, __DATE__, __TIME__,
                    LaunchTime(time(nullptr)).c_str());
}

std::string LumakErrors::LaunchTime(time_t when)
{
    char text[64];
    return ctime_r(&when, text) ? text : "\n";
}

char* LumakErrors::DumpErrorLog()
{
    int fd = OpenLogFile(O_RDONLY);
    if (fd < 0)
        return nullptr;
    off_t size = lseek(fd, 0, SEEK_END);
    if (size < 0 || lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return nullptr;
    }
    // The size is a snapshot: text appended meanwhile is left out, and a file that shrank ends at
    // the bytes read.
    auto contents = std::make_unique<char[]>(static_cast<size_t>(size) + 1);
    size_t total = 0;
    while (total < static_cast<size_t>(size)) {
        ssize_t got = read(fd, contents.get() + total, static_cast<size_t>(size) - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += static_cast<size_t>(got);
    }
    close(fd);
    contents[total] = '\0';
    // The caller owns the array and frees it with delete[].
    return contents.release();
}
