/*
 * Keeps a map of unfinished temporaries and ends the program in an orderly way on a signal. The
 * handler writes the signal's number into a pipe; a detached thread blocked on the other end reads
 * it and calls EndBy, which cleans up, reports and exits. One recursive mutex guards the map and
 * also delays that ending: whoever has Hold finishes its step first.
 */
#include "FilesInProgress.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "platform/TemporaryName.h"
#include "shared/LumakErrors.h"

namespace FilesInProgress {
namespace {

namespace fs = std::filesystem;

// Recursive because callers already under Hold call Add and Forget, which lock again.
std::recursive_mutex& Lock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Temporary -> input.
std::map<std::string, std::string>& Files()
{
    static std::map<std::string, std::string> files;
    return files;
}

// The handler only wakes the watcher, which may then take locks, log and remove files.
int wakeWrite = -1;

// Only write, which is allowed in a signal handler, is used here. errno is restored because the
// interrupted code may be about to read it.
void WakeWatcher(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t ignored = write(wakeWrite, &number, 1);
    errno = saved;
}

// The image library saves into a temporary of its own beside the file it replaces: the
// temporary's name with mkstemp's six characters in place of the pattern's.
bool IsSaveTemporaryOf(const std::string& name, const std::string& temporary)
{
    const std::string pattern = plat::TemporaryName(temporary, ".XXXXXX");
    const size_t random = pattern.size() - 6;
    return name.size() == pattern.size() && name.compare(0, random, pattern, 0, random) == 0;
}

// Errors are ignored so that one file already gone does not stop the rest; a folder that cannot be
// opened gives an empty loop.
void RemoveWithSaveTemporaries(const fs::path& temporary)
{
    std::error_code ignored;
    fs::remove(temporary, ignored);
    const fs::path folder = temporary.parent_path().empty() ? fs::path(".") : temporary.parent_path();
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored))
        if (IsSaveTemporaryOf(entry.path().filename().string(), temporary.filename().string()))
            fs::remove(entry.path(), ignored);
}

const char* NameOf(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "SIGHUP";
    }
}

// The lock is never given back: _exit ends the process without running destructors, so no other
// thread can commit or register a file after the cleanup. SIGINT, number 2, gives status 130, and
// SIGTERM, 15, gives 143.
[[noreturn]] void EndBy(int signal, std::ostream& err)
{
    const auto held = Hold();
    const std::string stopped = std::string("kv2-edit: stopped by ") + NameOf(signal);
    std::vector<std::string> lines;
    for (const auto& [temporary, input] : Files()) {
        RemoveWithSaveTemporaries(temporary);
        lines.push_back(stopped + ": " + input + " was not written");
    }
    if (lines.empty())
        lines.push_back(stopped);
    for (const std::string& line : lines) {
        LumakErrors::LogEntry("%s\n", line.c_str());
        err << line << '\n';
    }
    err << std::flush;
    _exit(128 + signal);
}

} // namespace

std::unique_lock<std::recursive_mutex> Hold() { return std::unique_lock(Lock()); }

void Add(const std::string& temporary, const std::string& input)
{
    const auto held = Hold();
    Files()[temporary] = input;
}

void Forget(const std::string& temporary)
{
    const auto held = Hold();
    Files().erase(temporary);
}

void EndCleanlyOnSignals(std::ostream& err)
{
    // Without a pipe no handler is installed and the signals keep their previous effect.
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0)
        return;
    // Set before the handlers are installed, since the first signal already writes to it.
    wakeWrite = wake[1];
    // The thread keeps a reference to `err`, which must therefore live as long as the program.
    std::thread([readEnd = wake[0], &err] {
        unsigned char signal = 0;
        ssize_t count = 0;
        do
            count = read(readEnd, &signal, 1);
        while (count < 0 && errno == EINTR);
        if (count == 1)
            EndBy(signal, err);
    }).detach();
    struct sigaction action {};
    action.sa_handler = WakeWatcher;
    sigemptyset(&action.sa_mask);
    // Lets system calls that can be restarted resume after the handler, while the watcher does its
    // work.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

} // namespace FilesInProgress
