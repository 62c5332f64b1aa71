/*
 * Gives tests their folders, file contents, environment variables and child processes. Temporary
 * folders are made under TestRoot(), which is empty until the test environment has been set up, so
 * calls that need one belong inside running tests. Programs are started with environ, so a
 * ScopedEnv alive at that moment reaches them, and their exit is collected with waitpid.
 */
#include "support/TestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kvtest {

std::string MakeTempDir(const std::string& hint)
{
    // mkdtemp replaces the six X's in place, so this string ends up as the folder's path.
    std::string pattern = TestRoot() + "/" + hint + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder in " + TestRoot());
    return pattern;
}

std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<unsigned char> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> PathsNamedWith(const std::string& folder, const std::string& text)
{
    std::vector<std::string> paths;
    std::error_code error;
    // A folder that cannot be opened gives an empty list, not an exception.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (entry.path().filename().string().find(text) != std::string::npos)
            paths.push_back(entry.path().string());
    }
    return paths;
}

void WriteFileText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing here brings out write errors that the destructor would swallow.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name)
{
    // The old value is copied before setenv, which may invalidate the pointer; hadOld_ tells an
    // unset variable from an empty one.
    const char* old = std::getenv(name);
    hadOld_ = old != nullptr;
    if (hadOld_)
        old_ = old;
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (hadOld_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

} // namespace kvtest

namespace kvtest {

ProgramRun RunProgram(std::vector<std::string> words)
{
    const std::string errors = MakeTempDir("run") + "/errors.txt";
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ProgramRun run;
    pid_t child = 0;
    // posix_spawn does not search PATH, so words[0] must be a path. When the start fails or a
    // signal ends the child, status stays -1.
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(child, &status, 0) == child && WIFEXITED(status))
            run.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.errors = ReadFileText(errors);
    return run;
}

StartedProgram::StartedProgram(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        pid_ = 0;
}

StartedProgram::~StartedProgram()
{
    // Zero patience still polls once, then kills and reaps a program that is running.
    if (pid_ > 0)
        Wait(std::chrono::seconds(0));
}

int StartedProgram::Wait(std::chrono::steady_clock::duration patience)
{
    if (pid_ <= 0)
        return -1;
    int status = 0;
    const bool ended = WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, patience);
    if (!ended) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    // The system can reuse a reaped id, so it is forgotten; a second Wait answers -1.
    pid_ = 0;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t ForkHolder(const std::function<bool()>& hold)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        const char answer = hold() ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        // The child must not return into the test's code; it keeps what it took until it is
        // killed.
        for (;;)
            pause();
    }
    // With the parent's write end closed, a child that dies before answering ends the read, and
    // the answer stays 'n'.
    close(ready[1]);
    char answer = 'n';
    (void)!read(ready[0], &answer, 1);
    close(ready[0]);
    return answer == 'y' ? child : -1;
}

} // namespace kvtest
