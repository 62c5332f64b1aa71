/*
 * Owns at most one platform timer: Init creates it, and Dispose, which the destructor also runs,
 * shuts it down before freeing it and does nothing when none is held.
 */
#include "dialog/LumakTimer.h"

#include "dialog/KV2TimerMac.h"

LumakTimer::LumakTimer() = default;

LumakTimer::~LumakTimer() { Dispose(); }

int LumakTimer::Init(float seconds, bool repeat, LumakMessageHandler* handler, int message)
{
    m_timer = std::make_unique<KV2TimerMac>(seconds, repeat, handler, message);
    return 0;
}

int LumakTimer::Dispose()
{
    if (m_timer) {
        m_timer->shutdown();
        m_timer.reset();
    }
    return 0;
}
