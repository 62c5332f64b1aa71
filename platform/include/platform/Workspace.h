#pragma once
// The workspace of one user's programs: requests between running programs, the applications
// folder, and launching a program by path.
//
// A program that takes requests listens on a Unix socket in the running-application registry's
// folder and names it in its registry entry. Only processes of the same user are served (the
// peer's credentials are checked on both ends), and every length on the wire is bounded. A
// request is a verb and a body; the reply says whether it succeeded and carries a text.
//
// The applications folder is $KESTROVANE_APPLICATIONS_DIR, else "Applications" in
// $XDG_DATA_HOME (~/.local/share): an application is an executable, or a link to one, named
// exactly after it.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/RunningApplications.h"

namespace plat {

struct WorkspaceRequest {
    std::string verb;
    std::string body;
};

struct WorkspaceReply {
    bool succeeded = false;
    std::string text; // the result, or what went wrong
};

// Verbs every server answers itself.
inline constexpr std::string_view kActivateVerb = "activate";
inline constexpr std::string_view kActivationsVerb = "activations"; // the count, as text

// Bounds of the wire: a verb, and a body or reply text.
inline constexpr size_t kMaxRequestVerbBytes = 64;
inline constexpr size_t kMaxRequestBodyBytes = 4 * 1024 * 1024;

// Registers the program with a request socket and serves requests on a thread of its own, one
// connection at a time, for the life of the object. "activate" is counted and handed to the
// activation action (which raises the program's window; without one the count is the record);
// "activations" answers the count; every other verb goes to the handler, on the server's thread.
class RequestServer {
public:
    using Handler = std::function<WorkspaceReply(const WorkspaceRequest&)>;

    // Null, with the reason in `error`, when the socket or the entry cannot be made (a socket path
    // too long for a socket address among them).
    static std::unique_ptr<RequestServer> Start(const RunningApplication& identity, Handler handler,
                                                std::string* error = nullptr);
    ~RequestServer(); // stops serving; the socket and the entry go
    RequestServer(const RequestServer&) = delete;
    RequestServer& operator=(const RequestServer&) = delete;

    // Called on the server's thread for each "activate".
    void SetActivationAction(std::function<void()> action);
    int ActivationCount() const;
    const std::string& SocketPath() const;

    struct Private;

private:
    explicit RequestServer(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d_;
};

// Sends one request and waits for the reply at most `timeout`; nullopt when the socket cannot be
// reached, its peer is another user, the reply breaks the bounds, or none came in time.
std::optional<WorkspaceReply> SendRequest(const std::string& socketPath, const WorkspaceRequest& request,
                                          std::chrono::milliseconds timeout);

// The applications folder as described above; empty when none is known.
std::string ApplicationsFolder();

// The path of the application of that name in the applications folder, as the folder holds it
// (a link is not followed); empty when there is none or it cannot be run.
std::string FullPathForApplication(std::string_view name);

// Starts the program at `path` with no arguments (argv[0] is the path) in a new session, with no
// shell, and does not wait for it. False, with the reason, when it cannot be started.
bool LaunchApplication(const std::string& path, std::string* error = nullptr);

// The first running application (registry order) that matches; nullopt when none does.
std::optional<RunningApplication> RunningApplicationNamed(std::string_view name);
std::optional<RunningApplication> RunningApplicationWithIdentifier(std::string_view bundleIdentifier);
// Matches exactly that program: the real paths of the executables are compared.
std::optional<RunningApplication> RunningApplicationWithPath(const std::string& path);

// Sends "activate" to the application (bounded wait); false when it takes no requests or does
// not answer.
bool ActivateApplication(const RunningApplication& application);

} // namespace plat
