/*
 * Forwards pane events as numbered messages and tracks one left-button drag from press to release.
 * Mouse messages carry the address of a point member, so the receiver reads the object's own
 * storage.
 */
#include "dialog/KV2NavViewMac.h"

void KV2NavViewMac::PaneResized() { Send(10016); }

void KV2NavViewMac::PaneDraw()
{
    Send(10017);
    if (Pane())
        Pane()->Present();
}

void KV2NavViewMac::PaneMouseDown(const ui::PaneMouseEvent& event)
{
    if (event.button != ui::PaneButton::Left)
        return;
    m_dragging = true;
    m_down = m_up = RoundedPoint(event.x, event.y);
    Send(10018, reinterpret_cast<long>(&m_down));
}

void KV2NavViewMac::PaneMouseDragged(const ui::PaneMouseEvent& event)
{
    if (!m_dragging)
        return;
    m_dragged = m_up = RoundedPoint(event.x, event.y);
    Send(10019, reinterpret_cast<long>(&m_dragged));
}

void KV2NavViewMac::PaneMouseUp(const ui::PaneMouseEvent& event)
{
    if (event.button != ui::PaneButton::Left || !m_dragging)
        return;
    m_dragging = false;
    m_up = RoundedPoint(event.x, event.y);
    Send(10020, reinterpret_cast<long>(&m_up));
}

// Ends the drag at the last point seen, which m_up holds because press and drag both update it.
// Without a drag nothing is sent.
void KV2NavViewMac::PaneGrabLost()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    Send(10020, reinterpret_cast<long>(&m_up));
}
