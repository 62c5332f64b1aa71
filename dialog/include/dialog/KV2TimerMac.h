#pragma once
// The window-side timer object: posts its message number to a handler at each tick, in the mode
// the build's timer rule gives, so that it ticks at least while a modal session runs.

#include <memory>

#include "ui/Timer.h"

class LumakMessageHandler;

class KV2TimerMac {
public:
    // A timer of the window layer in HostTimerMode.
    static std::unique_ptr<ui::Timer> scheduledTimer(double seconds, bool repeats, std::function<void()> tick);
    // Every loop when the build's rule says so and the host's application object is of the plain
    // class "NSApplication" (whose default mode a modal session would not run); else the
    // modal-panel mode (ticks only inside a modal session).
    static ui::TimerMode HostTimerMode();

    KV2TimerMac(float seconds, bool repeat, LumakMessageHandler* msgDelegate, int message);
    ~KV2TimerMac() { shutdown(); }
    KV2TimerMac(const KV2TimerMac&) = delete;
    KV2TimerMac& operator=(const KV2TimerMac&) = delete;

    // Sends HandleMessage(m_msg, 0, 0.0) to the handler while it is set.
    void onTimer();
    // Stops the timer and forgets the handler.
    void shutdown();

    bool IsRunning() const { return m_timer != nullptr; }

private:
    std::unique_ptr<ui::Timer> m_timer;
    LumakMessageHandler* m_msgDelegate;
    int m_msg;
};
