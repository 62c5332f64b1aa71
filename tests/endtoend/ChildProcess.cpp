/*
 * Starts a program with its output and errors sent to two files, waits for its end within a time
 * limit, and kills it if it is still there when the object goes. The constructor spawns the child
 * and opens a pidfd on it, which WaitForExit polls. WaitForExit and Kill both collect the child
 * through Reap, which records the exit code or the signal once; after that the process id is not
 * used again.
 */
#include "ChildProcess.h"

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TestFiles.h"

extern char** environ;

namespace kvtest {
namespace {

// A name in the map replaces the inherited entry, so none is passed twice. An empty value removes
// the variable: {"A", ""} leaves the child without A.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& replaced)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        const std::string name = equals ? std::string(*entry, size_t(equals - *entry)) : std::string(*entry);
        if (!replaced.contains(name))
            entries.emplace_back(*entry);
    }
    for (const auto& [name, value] : replaced)
        if (!value.empty())
            entries.push_back(name + "=" + value);
    return entries;
}

// The pointers lead into the strings given, which must outlive the spawn and stay unchanged until
// then.
std::vector<char*> Pointers(std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ChildProcess::ChildProcess(std::vector<std::string> words, const std::map<std::string, std::string>& environment,
                           const std::string& outputFolder)
    : outputPath_(outputFolder + "/output.txt"), errorsPath_(outputFolder + "/errors.txt")
{
    std::vector<std::string> variables = MergedEnvironment(environment);
    std::vector<char*> argv = Pointers(words);
    std::vector<char*> envp = Pointers(variables);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errorsPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        pid_ = child;
        pidfd_ = int(syscall(SYS_pidfd_open, child, 0));
    }
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess()
{
    Kill();
    if (pidfd_ >= 0)
        close(pidfd_);
}

bool ChildProcess::Reap(bool block)
{
    if (reaped_)
        return true;
    int status = 0;
    if (waitpid(pid_, &status, block ? 0 : WNOHANG) != pid_)
        return false;
    reaped_ = true;
    if (WIFEXITED(status))
        status_ = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        signal_ = WTERMSIG(status);
    return true;
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds limit)
{
    if (!Started())
        return std::nullopt;
    if (!reaped_ && pidfd_ >= 0) {
        // A pidfd becomes readable when its process ends, so the blocking Reap that follows
        // returns at once.
        pollfd ended{pidfd_, POLLIN, 0};
        if (poll(&ended, 1, int(limit.count())) == 1)
            Reap(true);
    }
    return status_;
}

void ChildProcess::Kill()
{
    if (!Started() || reaped_)
        return;
    // Until it is reaped, an ended child keeps its process id, so the signal cannot reach an
    // unrelated process.
    kill(pid_, SIGKILL);
    Reap(true);
}

std::string ChildProcess::Output() const { return ReadFileText(outputPath_); }

std::string ChildProcess::Errors() const { return ReadFileText(errorsPath_); }

} // namespace kvtest
