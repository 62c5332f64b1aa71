/*
 * Starts the conduit as a child process, waits for it and puts its result into words. RunConduit
 * fills a ConduitRun, which DescribeConduitRun and Succeeded then interpret. Both look at started
 * first, because waitStatus means nothing unless the child was started and waited for. The reason
 * for a failure comes from the log, read once the child has ended.
 */
#include "ConduitProcess.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shared/LumakErrors.h"
#include "shared/LumakLogMark.h"

extern char** environ;

namespace kvcatalogue {

namespace {

struct StatusCode {
    int status;
    int code;
};

// The conduit's result codes; the exit status is their low eight bits.
constexpr StatusCode kCodes[] = {{234, 1002}, {235, 1003}, {237, 1005}, {239, 1007}, {248, 1016}};

// Leads back from the exit status to the full code: 1002 is 3 * 256 + 234, so status 234 gives "
// (1002)". A status not in the table adds nothing to the message.
std::string CodeOf(int status)
{
    for (const StatusCode& known : kCodes)
        if (known.status == status)
            return " (" + std::to_string(known.code) + ")";
    return {};
}

// "Class::Method> text" and "Alert> text" say it in the text.
std::string WithoutWriter(const std::string& entry)
{
    // The prefix is cut only when no space comes before the "> ". "Alert> Disk full" becomes "Disk
    // full", while "if a > b" stays whole.
    const size_t mark = entry.find("> ");
    return mark != std::string::npos && entry.find(' ') > mark ? entry.substr(mark + 2) : entry;
}

} // namespace

std::string FindConduitExecutable()
{
    // A variable that is set but empty counts as not set.
    if (const char* named = std::getenv("KVPALETTE"); named && *named)
        return named;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return (self.parent_path() / "KVPalette.app/Contents/Linux/KVPalette").string();
}

ConduitRun RunConduit(const std::string& executable, const std::vector<std::string>& arguments)
{
    ConduitRun run;
    std::vector<char*> argv;
    // The array borrows the strings' own memory, so they have to outlive the spawn call.
    // posix_spawn does not write to them, which makes the const_cast acceptable. The first entry
    // is the program itself and a null pointer must end the list.
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // Taken before the start, so that entries already in the log are not mistaken for this run's
    // reason.
    const LumakLogMark beforeRun;
    const int spawned = posix_spawn(&child, executable.c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawn returns the error number itself, so strerror gets that and not errno.
    if (spawned != 0) {
        run.error = "cannot start \"" + executable + "\": " + std::strerror(spawned);
        return run;
    }
    run.started = true;
    // A signal can interrupt the wait while the child still runs, so EINTR tries again. Another
    // failure leaves no valid status, and started is cleared to keep it from being read.
    while (waitpid(child, &run.waitStatus, 0) < 0) {
        if (errno != EINTR) {
            run.started = false;
            run.error = std::string("cannot wait for the conduit: ") + std::strerror(errno);
            break;
        }
    }
    run.loggedReason = beforeRun.LastWordedEntrySince();
    return run;
}

std::string DescribeConduitRun(const ConduitRun& run)
{
    if (!run.started)
        return run.error;
    if (WIFSIGNALED(run.waitStatus))
        return "ended by signal " + std::to_string(WTERMSIG(run.waitStatus)) + " (" +
               strsignal(WTERMSIG(run.waitStatus)) + ")";
    if (!WIFEXITED(run.waitStatus))
        return "ended in an unknown way";
    // WEXITSTATUS is meaningful only for a normal exit, which the two tests above have
    // established.
    const int status = WEXITSTATUS(run.waitStatus);
    if (status == 0)
        return "exit status 0: the request was carried out";
    const std::string reason = run.loggedReason.empty() ? "no reason in the log (" + LumakErrors::LogPath() + ")"
                                                        : WithoutWriter(run.loggedReason);
    return "exit status " + std::to_string(status) + CodeOf(status) + ": " + reason;
}

bool Succeeded(const ConduitRun& run)
{
    return run.started && WIFEXITED(run.waitStatus) && WEXITSTATUS(run.waitStatus) == 0;
}

// Each draw is reduced to one digit from 0 to 15, so the 32 digits carry 128 bits.
std::string NewSessionID()
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device device;
    std::string id;
    for (int index = 0; index < 32; ++index)
        id += kDigits[device() % 16];
    return id;
}

} // namespace kvcatalogue
