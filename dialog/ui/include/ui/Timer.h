#pragma once
// Timers that the window layer's loops deliver: every modal session and every serviced host
// panel session fires the timers that are due. A timer of the modal-panel mode ticks only while
// the process is inside a modal session (plat::ModalSessionDepth above 0): a tick that falls due
// outside waits for the next session. A timer of the default mode ticks whenever a loop of the
// window layer runs, inside a session or not. A repeating timer is rescheduled from the time it
// fired, so a late timer ticks once and never bursts. A tick may destroy or invalidate its own
// timer, or any other; nothing ticks after Invalidate. Main thread only.

#include <functional>

namespace ui {

enum class TimerMode { ModalPanel, Default };

class Timer {
public:
    Timer(double seconds, bool repeats, std::function<void()> tick,
          TimerMode mode = TimerMode::ModalPanel);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Stops the timer for good.
    void Invalidate();
    bool IsValid() const { return valid_; }

    // Fires every live timer that is due now and may tick; true when one fired.
    static bool FireDueTimers();
    // Seconds until the next live timer falls due (0 when one is due); negative when none lives.
    static double SecondsToNextTimer();

private:
    double interval_;
    bool repeats_;
    std::function<void()> tick_;
    TimerMode mode_;
    double due_;
    bool valid_ = true;
};

} // namespace ui
