#include "ConduitProcess.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kvcatalogue {

namespace {

struct StatusMeaning {
    int status;
    int code;
    const char* meaning;
};

// The conduit's result codes; the exit status is their low eight bits.
constexpr StatusMeaning kMeanings[] = {
    {0, 0, "the request was carried out"},
    {234, 1002, "an object could not be made, or an answer file could not be written"},
    {235, 1003, "the palette model or controller is missing, or the editor's path cannot be expressed as text"},
    {237, 1005, "wrong arguments, an unknown verb, or an image editor that cannot be driven"},
    {239, 1007,
     "cancelled, another conduit was running, no image editor is installed, or the catalogue is no longer "
     "running"},
    {248, 1016, "the chosen image editor was not found"},
};

} // namespace

std::string FindConduitExecutable()
{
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
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, executable.c_str(), nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        run.error = "cannot start \"" + executable + "\": " + std::strerror(spawned);
        return run;
    }
    run.started = true;
    while (waitpid(child, &run.waitStatus, 0) < 0) {
        if (errno != EINTR) {
            run.started = false;
            run.error = std::string("cannot wait for the conduit: ") + std::strerror(errno);
            break;
        }
    }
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
    const int status = WEXITSTATUS(run.waitStatus);
    for (const StatusMeaning& meaning : kMeanings)
        if (meaning.status == status)
            return "exit status " + std::to_string(status) +
                   (meaning.code ? " (" + std::to_string(meaning.code) + ")" : std::string()) + ": " + meaning.meaning;
    return "exit status " + std::to_string(status) + ": a result the conduit does not give";
}

bool Succeeded(const ConduitRun& run)
{
    return run.started && WIFEXITED(run.waitStatus) && WEXITSTATUS(run.waitStatus) == 0;
}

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
