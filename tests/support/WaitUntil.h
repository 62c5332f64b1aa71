#pragma once
// Waiting in tests for a state that no event announces (an atomic another thread sets, a file
// another process writes): polled, with a time-out that only guards against a hang. Anything that
// does announce itself (a condition, a future, a pipe) is waited on directly instead.

#include <chrono>
#include <thread>

namespace kvtest {

// Far beyond what any wait takes on a loaded machine: reaching it means the awaited never came.
inline constexpr std::chrono::seconds kPatience{60};

// True once `holds()` is; false when it still is not after `patience`.
template <class Predicate>
bool WaitUntil(Predicate holds, std::chrono::steady_clock::duration patience = kPatience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace kvtest
