/*
 * Serves requests to a running application over a Unix domain socket. Start opens the socket,
 * makes a stop pipe, registers the application with the socket's path and then starts a thread,
 * which handles one connection at a time: read a request, answer it, write the reply. Activation
 * verbs are answered here and the rest go to the handler, which runs on that thread. Destruction
 * withdraws the registration, signals the pipe and joins the thread before the shared state is
 * released.
 */
#include "platform/Workspace.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "RequestWire.h"
#include "platform/PeerCredentials.h"

namespace plat {
namespace {

// A client has this long to send its request and to take the reply; the handler itself is not
// limited.
constexpr std::chrono::seconds kConnectionTime {5};

std::atomic<unsigned> gServerCount {0};

bool Refuse(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Unique among this process's servers; the process id keeps it apart from other processes'.
std::string SocketPathIn(const std::string& folder)
{
    return folder + "/" + std::to_string(getpid()) + "-" + std::to_string(gServerCount++) + ".sock";
}

} // namespace

struct RequestServer::Private {
    Handler handler;
    std::string socketPath;
    int listener = -1;
    // The thread polls the read end [0], both while idle and while waiting on a client; the
    // destructor writes to [1].
    int stopPipe[2] = {-1, -1};
    std::unique_ptr<ApplicationRegistration> registration;
    // Atomic because the server thread counts while other threads may read the total.
    std::atomic<int> activations {0};
    // Guards activationAction, which the owner may replace while the server thread is running.
    std::mutex actionMutex;
    std::function<void()> activationAction;
    std::thread thread;

    ~Private()
    {
        for (int descriptor : {listener, stopPipe[0], stopPipe[1]})
            if (descriptor >= 0)
                close(descriptor);
        if (listener >= 0)
            unlink(socketPath.c_str());
    }

    WorkspaceReply Answer(const WorkspaceRequest& request)
    {
        if (request.verb == kActivateVerb) {
            ++activations;
            // The action runs on the server thread with the lock held, so replacing it waits for a
            // running call to finish. The action must not call SetActivationAction itself, because
            // this mutex is not recursive.
            std::lock_guard lock(actionMutex);
            if (activationAction)
                activationAction();
            return {true, {}};
        }
        if (request.verb == kActivationsVerb)
            return {true, std::to_string(activations.load())};
        if (!handler)
            return {false, "this program takes no \"" + request.verb + "\" requests"};
        // An exception leaving the thread function would end the process, so a std::exception
        // becomes a failed reply.
        try {
            WorkspaceReply reply = handler(request);
            // WriteReply refuses a text over the bound and sends nothing, so the client gets a
            // short failure instead of silence.
            if (reply.text.size() > kMaxRequestBodyBytes)
                return {false, "the reply to \"" + request.verb + "\" is too long to send"};
            return reply;
        } catch (const std::exception& failure) {
            return {false, "the request \"" + request.verb + "\" failed: " + failure.what()};
        }
    }

    // Only the same user is served; a frame that breaks the bounds gets no reply.
    void Serve(int connection)
    {
        if (!PeerIsUser(connection, geteuid()))
            return;
        const wire::Limit reading {wire::Clock::now() + kConnectionTime, stopPipe[0]};
        const std::optional<WorkspaceRequest> request = wire::ReadRequest(connection, reading);
        if (!request)
            return;
        const WorkspaceReply reply = Answer(*request);
        // The deadline is computed afresh: after a handler that ran for a minute, the client still
        // has the full five seconds to take the reply.
        wire::WriteReply(connection, reply, {wire::Clock::now() + kConnectionTime, stopPipe[0]});
    }

    void Run()
    {
        for (;;) {
            pollfd descriptors[2] = {{listener, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
            if (poll(descriptors, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // Looked at before the listener, so a stop wins over clients that are already waiting.
            if (descriptors[1].revents != 0)
                return;
            // The listener is non-blocking, so if the client has gone since poll returned, this
            // fails and the loop goes on rather than hanging where the stop pipe is not watched.
            const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            Serve(connection);
            close(connection);
        }
    }

    bool Listen(std::string* error)
    {
        sockaddr_un address {};
        if (!wire::MakeSocketAddress(socketPath, address, error))
            return false;
        listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listener < 0)
            return Refuse(error, SystemError("cannot make a request socket"));
        // A socket left by an ended process that had this process id.
        unlink(socketPath.c_str());
        // Clients cannot connect before listen, so the mode is already 0600 when the first
        // connection is possible.
        if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            chmod(socketPath.c_str(), 0600) != 0 || listen(listener, 8) != 0)
            return Refuse(error, SystemError("cannot listen on " + socketPath));
        return true;
    }
};

// Registers only after the socket is listening, so a client that finds the entry can connect at
// once; its connection queues until the thread runs. On an early return, destroying `d` closes
// what was opened.
std::unique_ptr<RequestServer> RequestServer::Start(const RunningApplication& identity, Handler handler,
                                                    std::string* error)
{
    const std::string folder = RunningApplicationsFolder(error);
    if (folder.empty())
        return nullptr;
    auto d = std::make_unique<Private>();
    d->handler = std::move(handler);
    d->socketPath = SocketPathIn(folder);
    if (!d->Listen(error))
        return nullptr;
    if (pipe2(d->stopPipe, O_CLOEXEC) != 0) {
        Refuse(error, SystemError("cannot make the request server's stop pipe"));
        return nullptr;
    }
    RunningApplication entry = identity;
    entry.requestSocket = d->socketPath;
    d->registration = RegisterRunningApplication(entry, error);
    if (!d->registration)
        return nullptr;
    // The thread keeps a plain pointer to the Private object. Moving the unique_ptr afterwards
    // does not move that object, and the destructor joins before it is freed.
    d->thread = std::thread([server = d.get()] { server->Run(); });
    return std::unique_ptr<RequestServer>(new RequestServer(std::move(d)));
}

RequestServer::RequestServer(std::unique_ptr<Private> d) : d_(std::move(d)) {}

// Withdraws the registration first so that new clients stop finding the server. The stop byte is
// not read out of the pipe, so it stays visible to both the accept loop and a wait on a client. A
// handler that is already running is not interrupted: join waits for it.
RequestServer::~RequestServer()
{
    d_->registration.reset();
    const char stop = 's';
    (void)!write(d_->stopPipe[1], &stop, 1);
    d_->thread.join();
}

void RequestServer::SetActivationAction(std::function<void()> action)
{
    std::lock_guard lock(d_->actionMutex);
    d_->activationAction = std::move(action);
}

int RequestServer::ActivationCount() const { return d_->activations.load(); }

const std::string& RequestServer::SocketPath() const { return d_->socketPath; }

} // namespace plat
