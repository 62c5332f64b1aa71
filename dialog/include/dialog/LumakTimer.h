#pragma once
// A repeating or one-shot timer that posts a message number to a handler while a modal session
// runs.

#include <memory>

class KV2TimerMac;
class LumakMessageHandler;

class LumakTimer {
public:
    LumakTimer();
    virtual ~LumakTimer();
    LumakTimer(const LumakTimer&) = delete;
    LumakTimer& operator=(const LumakTimer&) = delete;

    // Starts the timer; 0.
    int Init(float seconds, bool repeat, LumakMessageHandler* handler, int message);
    // Stops the timer for good; 0.
    int Dispose();

private:
    std::unique_ptr<KV2TimerMac> m_timer;
};
