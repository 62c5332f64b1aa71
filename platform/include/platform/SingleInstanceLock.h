#pragma once
// A name that one process of the user holds at a time: an exclusive, non-blocking flock on a lock
// file of that name in the per-user runtime folder (RunningApplicationsFolder), held for the life
// of the object. The kernel drops the lock when the holder dies, so a killed holder blocks nobody.

#include <memory>
#include <string>
#include <string_view>

namespace plat {

class SingleInstanceLock {
public:
    enum class Outcome { Acquired, HeldElsewhere, Unavailable };

    // Acquired: the lock is returned. HeldElsewhere: another live process holds the name.
    // Unavailable: the folder or the lock file cannot be made (the reason in `error`).
    static std::unique_ptr<SingleInstanceLock> Acquire(std::string_view name, Outcome& outcome,
                                                       std::string* error = nullptr);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

private:
    explicit SingleInstanceLock(int descriptor) : descriptor_(descriptor) {}
    int descriptor_;
};

} // namespace plat
