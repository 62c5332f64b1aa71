/*
 * Creates timers in the run-loop mode that suits the host. An instance turns its ticks into
 * messages to a handler, while scheduledTimer serves callers that bring their own function.
 */
#include "dialog/KV2TimerMac.h"

#include "dialog/LumakMessageHandler.h"
#include "platform/HostApplication.h"
#include "shared/KVFilterBuild.h"

ui::TimerMode KV2TimerMac::HostTimerMode()
{
    const bool plainApplication = plat::ApplicationClassName() == "NSApplication";
    const bool everyLoop = KVFilterBuild::Current().timers == KVFilterBuild::TimerRule::EveryLoopForPlainApplication;
    // Default mode needs both the build's rule and a plain NSApplication; either one missing gives
    // ModalPanel.
    return everyLoop && plainApplication ? ui::TimerMode::Default : ui::TimerMode::ModalPanel;
}

std::unique_ptr<ui::Timer> KV2TimerMac::scheduledTimer(double seconds, bool repeats, std::function<void()> tick)
{
    return std::make_unique<ui::Timer>(seconds, repeats, std::move(tick), HostTimerMode());
}

KV2TimerMac::KV2TimerMac(float seconds, bool repeat, LumakMessageHandler* msgDelegate, int message)
    : m_msgDelegate(msgDelegate), m_msg(message)
{
    m_timer = scheduledTimer(seconds, repeat, [this] { onTimer(); });
}

void KV2TimerMac::onTimer()
{
    if (m_msgDelegate)
        LumakMessageHandler::Send(m_msgDelegate, m_msg, 0, 0.0);
}

void KV2TimerMac::shutdown()
{
    // The timer goes before its target is cleared, and onTimer also tolerates a null target.
    m_timer.reset();
    m_msgDelegate = nullptr;
}
