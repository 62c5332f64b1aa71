/*
 * Blocks until a file is deleted or a time limit passes, using an inotify watch and poll. The
 * shorter overload picks the limit from the argument list, 300 seconds with the dialog and 30
 * without it or without a list. The longer one sets the watch and turns the outcome into 0, 1007
 * for a timeout or 1002 when no watch can be set.
 */
#include "conduit/KVLaunchProxy.h"

#include <cerrno>
#include <chrono>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "conduit/KVArgList.h"
#include "shared/LumakErrors.h"

namespace {

constexpr int kErrCreateFailed = 1002;
constexpr int kErrCancelled = 1007;
constexpr double kWaitWithDialogSeconds = 300.0;
constexpr double kWaitSilentSeconds = 30.0;

// Sole owner of a descriptor: copying is deleted so that it is closed once, and a negative value
// is held but not closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// True when the watched file went; false when the time ran out first.
bool WaitForDeletion(int fd, double timeoutSeconds)
{
    using Clock = std::chrono::steady_clock;
    // A fixed deadline, so interrupted polls and unrelated events do not lengthen the wait.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd waiting{fd, POLLIN, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        // The descriptor is non-blocking; a failed read gives -1, the loop below is skipped and
        // poll runs again.
        const ssize_t length = read(fd, buffer, sizeof buffer);
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_DELETE_SELF)
                return true;
            // Records vary in size: a header followed by len bytes of name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace

int KVLaunchProxy::WaitForFileModification(const char* path)
{
    const KVArgList* arguments = KVArgList::SharedInstance();
    return WaitForFileModification(path, arguments && arguments->showUI ? kWaitWithDialogSeconds : kWaitSilentSeconds);
}

int KVLaunchProxy::WaitForFileModification(const char* path, double timeoutSeconds)
{
    Descriptor queue(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    // The file must still exist here, or adding the watch fails with 1002. Writes and renames
    // raise no event.
    if (queue.get() < 0 || inotify_add_watch(queue.get(), path, IN_DELETE_SELF) < 0) {
        LumakErrors::LogEntry("KVLaunchProxy::WaitForFileModification> cannot watch \"%s\"\n", path);
        LUMAK_LOG_ERROR(kErrCreateFailed);
        return kErrCreateFailed;
    }
    if (WaitForDeletion(queue.get(), timeoutSeconds)) {
        LumakErrors::LogEntry("KVLaunchProxy::WaitForFileModification> FILE MODIFIED\n");
        return 0;
    }
    LumakErrors::LogEntry("KVLaunchProxy::WaitForFileModification> TIMED OUT!\n");
    return kErrCancelled;
}
