/*
 * Finds, starts and activates applications, and exchanges one request and reply over a Unix
 * socket. Lookups return the first match among the running applications, and that entry supplies
 * the socket to which an activation request goes. Launching takes a path instead, such as one
 * resolved from a name in the applications folder. Failures come back as empty values or false.
 */
#include "platform/Workspace.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "PlainFileName.h"
#include "RequestWire.h"
#include "platform/PeerCredentials.h"
#include "platform/SpecialFolders.h"

extern char** environ;

namespace plat {
namespace {

constexpr std::chrono::seconds kActivateWait {2};
constexpr std::chrono::milliseconds kBusyRetry {10};

// Owns a file descriptor, so the early returns in SendRequest need no cleanup. Copying is deleted
// because two owners would close the same number twice; a negative value owns nothing.
class Descriptor {
public:
    explicit Descriptor(int value) : value_(value) {}
    ~Descriptor()
    {
        if (value_ >= 0)
            close(value_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return value_; }

private:
    int value_;
};

// A Unix socket connects at once or, while the server's backlog is full, not at all (EAGAIN).
bool Connect(int socket, const sockaddr_un& address, wire::Clock::time_point deadline)
{
    for (;;) {
        if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return true;
        // The deadline is checked after the attempt, so even a zero timeout gets one try.
        if ((errno != EAGAIN && errno != EINTR) || wire::Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kBusyRetry);
    }
}

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

template <typename Matches>
std::optional<RunningApplication> FirstRunning(Matches matches)
{
    for (RunningApplication& application : RunningApplications())
        if (matches(application))
            return std::move(application);
    return std::nullopt;
}

} // namespace

std::optional<WorkspaceReply> SendRequest(const std::string& socketPath, const WorkspaceRequest& request,
                                          std::chrono::milliseconds timeout)
{
    sockaddr_un address {};
    if (!wire::MakeSocketAddress(socketPath, address, nullptr))
        return std::nullopt;
    // Non-blocking, so that a full backlog returns to Connect as EAGAIN instead of holding the
    // call past its deadline.
    const Descriptor connection(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    // One deadline covers connecting, writing and reading, so the timeout bounds the whole
    // exchange and not each step.
    const wire::Limit limit {wire::Clock::now() + timeout};
    // The order matters: the peer must run as this process's effective user before any of the
    // request is written.
    if (connection.get() < 0 || !Connect(connection.get(), address, limit.deadline) ||
        !PeerIsUser(connection.get(), geteuid()) || !wire::WriteRequest(connection.get(), request, limit))
        return std::nullopt;
    return wire::ReadReply(connection.get(), limit);
}

std::string ApplicationsFolder()
{
    // A variable that is set but empty counts as unset.
    if (const char* folder = std::getenv("KESTROVANE_APPLICATIONS_DIR"); folder && *folder)
        return folder;
    std::string data;
    return UserFolderPath(kApplicationSupportFolder, data) ? data + "/Applications" : std::string();
}

std::string FullPathForApplication(std::string_view name)
{
    const std::string folder = ApplicationsFolder();
    if (folder.empty() || !IsPlainFileName(name))
        return {};
    const std::string path = folder + "/" + std::string(name);
    struct stat info {};
    // Directories can carry the execute permission too, so the file type is tested as well.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0)
        return {};
    return path;
}

bool LaunchApplication(const std::string& path, std::string* error)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // The child would otherwise inherit this thread's blocked signals. Its own session separates
    // it from the terminal, so an interrupt typed there does not reach it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    std::string program = path;
    char* argv[] = {program.data(), nullptr};
    pid_t child = 0;
    const int failure = posix_spawn(&child, path.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (failure != 0 && error)
        *error = "cannot start " + path + ": " + std::strerror(failure);
    return failure == 0;
}

std::optional<RunningApplication> RunningApplicationNamed(std::string_view name)
{
    return FirstRunning([name](const RunningApplication& application) { return application.name == name; });
}

std::optional<RunningApplication> RunningApplicationWithIdentifier(std::string_view bundleIdentifier)
{
    return FirstRunning([bundleIdentifier](const RunningApplication& application) {
        return application.bundleIdentifier == bundleIdentifier;
    });
}

std::optional<RunningApplication> RunningApplicationWithPath(const std::string& path)
{
    const std::string wanted = RealPath(path);
    // Without this, an unresolvable path would equal any application whose own path fails to
    // resolve, as both give an empty string.
    if (wanted.empty())
        return std::nullopt;
    // Resolving both sides lets a symbolic link match the program it points to.
    return FirstRunning([&wanted](const RunningApplication& application) {
        return !application.executablePath.empty() && RealPath(application.executablePath) == wanted;
    });
}

bool ActivateApplication(const RunningApplication& application)
{
    if (application.requestSocket.empty())
        return false;
    const std::optional<WorkspaceReply> reply =
        SendRequest(application.requestSocket, {std::string(kActivateVerb), {}}, kActivateWait);
    // No reply within the two seconds counts as failure, just like a reply that reports one.
    return reply && reply->succeeded;
}

} // namespace plat
