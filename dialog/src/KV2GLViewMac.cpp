/*
 * Wraps an owned ui::GLPane: redraw, mouse and context requests go to the pane, and messages go to
 * the event handler. Without a pane the requests do nothing and the sizes read as 0. The logic
 * view is told that the pane is gone by PaneDestroyed or by the destructor, and its pointer is
 * cleared so that it is not told twice.
 */
#include "dialog/KV2GLViewMac.h"

#include "dialog/LumakGLView.h"
#include "dialog/LumakMessageHandler.h"

KV2GLViewMac::KV2GLViewMac(std::unique_ptr<ui::GLPane> pane) : m_pane(std::move(pane))
{
    if (m_pane) {
        m_pane->SetListener(this);
        m_pane->MakeCurrent();
    }
}

KV2GLViewMac::~KV2GLViewMac()
{
    if (m_logicView)
        m_logicView->PaneGone();
    m_logicView = nullptr;
    // The pane is destroyed after this body, so it must not keep a listener that is being torn
    // down.
    if (m_pane)
        m_pane->SetListener(nullptr);
}

void KV2GLViewMac::PaneDestroyed()
{
    if (m_logicView)
        m_logicView->PaneGone();
    m_logicView = nullptr;
}

bool KV2GLViewMac::MakeCurrent()
{
    return m_pane && m_pane->MakeCurrent();
}

void KV2GLViewMac::setNeedsDisplay()
{
    if (m_pane)
        m_pane->PostRedraw();
}

void KV2GLViewMac::enableMouseMovedEvents(bool enable)
{
    if (m_pane)
        m_pane->EnableMouseMoved(enable);
}

int KV2GLViewMac::BoundsWidth() const { return m_pane ? m_pane->Width() : 0; }
int KV2GLViewMac::BoundsHeight() const { return m_pane ? m_pane->Height() : 0; }

VRect KV2GLViewMac::GetFrame() const
{
    if (!m_pane)
        return {};
    const ui::PaneFrame frame = m_pane->Frame();
    // The order is top, left, bottom, right: a frame at left 10, top 20, 100 wide and 50 high
    // gives {20, 10, 70, 110}.
    return {frame.top, frame.left, frame.top + frame.height, frame.left + frame.width};
}

long KV2GLViewMac::Send(int message, long value, double extra) const
{
    return m_pEventHandler ? m_pEventHandler->HandleMessage(message, value, extra) : 0;
}

VPoint KV2GLViewMac::RoundedPoint(double x, double y)
{
    // The vertical value comes first. Adding 0.5 before the cut rounds non-negative input, so 2.5
    // becomes 3.
    return {int32_t(y + 0.5), int32_t(x + 0.5)};
}

bool KV2GLViewMac::Inside(double x, double y) const
{
    // Both edges count as inside: with a width of 100, x = 100 still passes.
    return x >= 0 && y >= 0 && x <= BoundsWidth() && y <= BoundsHeight();
}
