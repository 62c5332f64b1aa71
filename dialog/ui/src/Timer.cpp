#include "ui/Timer.h"

#include <algorithm>
#include <vector>

#include "platform/ModalSessionDepth.h"
#include "ui/Clock.h"

namespace ui {
namespace {

// The live timers, in the order they were made.
std::vector<Timer*>& LiveTimers()
{
    static std::vector<Timer*> timers;
    return timers;
}

bool IsLive(const Timer* timer)
{
    const auto& timers = LiveTimers();
    return std::find(timers.begin(), timers.end(), timer) != timers.end();
}

} // namespace

Timer::Timer(double seconds, bool repeats, std::function<void()> tick, TimerMode mode)
    : interval_(std::max(seconds, 0.0)), repeats_(repeats), tick_(std::move(tick)), mode_(mode),
      due_(CurrentClock().Seconds() + interval_)
{
    LiveTimers().push_back(this);
}

Timer::~Timer() { Invalidate(); }

void Timer::Invalidate()
{
    valid_ = false;
    auto& timers = LiveTimers();
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

bool Timer::FireDueTimers()
{
    const bool inSession = plat::ModalSessionDepth() > 0;
    // A tick may make or destroy timers: work from a copy and skip the ones gone meanwhile.
    const std::vector<Timer*> snapshot = LiveTimers();
    bool fired = false;
    for (Timer* timer : snapshot) {
        if (!IsLive(timer) || (timer->mode_ == TimerMode::ModalPanel && !inSession))
            continue;
        const double now = CurrentClock().Seconds();
        if (now < timer->due_)
            continue;
        if (timer->repeats_)
            timer->due_ = now + timer->interval_;
        else
            timer->Invalidate();
        fired = true;
        // The tick may destroy the timer with its function: call a copy.
        const std::function<void()> tick = timer->tick_;
        if (tick)
            tick();
    }
    return fired;
}

double Timer::SecondsToNextTimer()
{
    const auto& timers = LiveTimers();
    if (timers.empty())
        return -1.0;
    double next = timers.front()->due_;
    for (const Timer* timer : timers)
        next = std::min(next, timer->due_);
    return std::max(next - CurrentClock().Seconds(), 0.0);
}

} // namespace ui
