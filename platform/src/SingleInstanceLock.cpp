/*
 * Lets one process at a time hold a given name, by an exclusive lock on a file in the
 * running-applications folder. Acquire never waits: it tells apart a lock it got, one held
 * elsewhere and one that could not be tried, giving an error text only for the last. The returned
 * object owns the descriptor, and the lock lasts until that is closed, at the latest when the
 * process ends.
 */
#include "platform/SingleInstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "PlainFileName.h"
#include "platform/RunningApplications.h"

namespace plat {
namespace {

std::unique_ptr<SingleInstanceLock> Unavailable(SingleInstanceLock::Outcome& outcome, std::string* error,
                                                std::string text)
{
    outcome = SingleInstanceLock::Outcome::Unavailable;
    if (error)
        *error = std::move(text);
    return nullptr;
}

} // namespace

std::unique_ptr<SingleInstanceLock> SingleInstanceLock::Acquire(std::string_view name, Outcome& outcome,
                                                                std::string* error)
{
    if (!IsPlainFileName(name))
        return Unavailable(outcome, error, "\"" + std::string(name) + "\" cannot name a lock file");
    std::string reason;
    const std::string folder = RunningApplicationsFolder(&reason);
    if (folder.empty())
        return Unavailable(outcome, error, reason);
    const std::string path = folder + "/" + std::string(name) + ".lock";
    // Close-on-exec keeps started programs from carrying the lock on after this process is gone.
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return Unavailable(outcome, error, "cannot open the lock file " + path + ": " + std::strerror(errno));
    int locked;
    // A signal may interrupt the call without deciding anything, so only that case is tried again.
    while ((locked = flock(descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        // Saved because close may change errno.
        const int failure = errno;
        close(descriptor);
        if (failure == EWOULDBLOCK) {
            outcome = Outcome::HeldElsewhere;
            return nullptr;
        }
        return Unavailable(outcome, error, "cannot lock " + path + ": " + std::strerror(failure));
    }
    outcome = Outcome::Acquired;
    return std::unique_ptr<SingleInstanceLock>(new SingleInstanceLock(descriptor));
}

// The file stays: removing it would let a later process lock a new file while another still
// holds the old one.
SingleInstanceLock::~SingleInstanceLock() { close(descriptor_); }

} // namespace plat
