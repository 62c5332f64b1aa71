#pragma once
// Counts the suite calls of the test host that can fail and makes the one the test names fail.
// Releasing procedures (Free, Release, Dispose, ReleaseSuite) and procedures without a result
// code are not counted: they cannot fail.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvtest {

struct InjectedFailure {
    uint32_t index = 0;     // 1 for the first counted call
    std::string call;       // e.g. "Descriptor.PutInteger", "AcquireSuite"
    int32_t code = 0;
    bool acquisition = false; // the basic suite refused a suite
};

class HostCallGate {
public:
    // Call `index` (1-based) answers `code` instead of running.
    void FailCall(uint32_t index, int32_t code);

    // Counts a call; the code it must answer when it is the one to fail.
    std::optional<int32_t> Enter(const char* call, bool acquisition = false);

    uint32_t CallCount() const { return static_cast<uint32_t>(calls_.size()); }
    const std::vector<std::string>& Calls() const { return calls_; }
    // The failure once it was answered; nullopt before.
    const std::optional<InjectedFailure>& Fired() const { return fired_; }

private:
    std::vector<std::string> calls_;
    std::optional<InjectedFailure> planned_;
    std::optional<InjectedFailure> fired_;
};

} // namespace kvtest
