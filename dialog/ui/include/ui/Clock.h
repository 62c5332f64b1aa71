#pragma once
// The one source of time for the window layer and the dialogs above it: a monotonic clock for
// timers, the wall clock in whole seconds and sleeping. Tests install a clock whose sleep only
// moves its time on, so that nothing waits. Main thread only.

namespace ui {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds, for timers.
    virtual double Seconds() = 0;
    // The wall-clock time in whole seconds.
    virtual long WholeSeconds() = 0;
    virtual void Sleep(long milliseconds) = 0;
};

// The installed clock, else the system's.
Clock& CurrentClock();
// Null puts the system's clock back; the clock must outlive its use.
void SetClock(Clock* clock);

// Time that passes only when someone sleeps (or Advance is called).
class TestClock final : public Clock {
public:
    double Seconds() override { return seconds_; }
    long WholeSeconds() override { return static_cast<long>(seconds_); }
    void Sleep(long milliseconds) override { seconds_ += milliseconds / 1000.0; }
    void Advance(double seconds) { seconds_ += seconds; }

private:
    double seconds_ = 1000.0;
};

// Installs a clock for a scope.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) { SetClock(&clock); }
    ~ScopedClock() { SetClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace ui
