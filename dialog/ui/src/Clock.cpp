/*
 * Gives the UI one replaceable time source: CurrentClock hands out the clock last set, or a
 * built-in system clock while none is set.
 */
#include "ui/Clock.h"

#include <chrono>
#include <ctime>

#include "platform/SystemInfo.h"

namespace ui {
namespace {

class SystemClock final : public Clock {
public:
    double Seconds() override
    {
        // Steady time does not jump when the system time is changed, but it cannot be compared
        // with WholeSeconds, which is calendar time.
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    long WholeSeconds() override { return static_cast<long>(std::time(nullptr)); }
    void Sleep(long milliseconds) override { plat::SleepMilliseconds(milliseconds); }
};

Clock* gClock = nullptr;

} // namespace

Clock& CurrentClock()
{
    static SystemClock system;
    return gClock ? *gClock : system;
}

void SetClock(Clock* clock) { gClock = clock; }

} // namespace ui
