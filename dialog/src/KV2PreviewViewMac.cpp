#include "dialog/KV2PreviewViewMac.h"

void KV2PreviewViewMac::Fill(const ui::PaneMouseEvent& event, LumakMouse& record)
{
    const VPoint p = RoundedPoint(event.x, event.y);
    record.v = p.v;
    record.h = p.h;
    record.tablet = event.tablet;
    record.pressure = event.pressure;
}

void KV2PreviewViewMac::PaneResized() { Send(10002); }

void KV2PreviewViewMac::PaneDraw()
{
    Send(10003);
    if (Pane())
        Pane()->Present();
}

void KV2PreviewViewMac::PaneMouseDown(const ui::PaneMouseEvent& event)
{
    if (event.button != ui::PaneButton::Left)
        return;
    // A click makes the preview the first responder, as a mouse-down does with a view that
    // accepts it.
    if (Pane())
        Pane()->TakeFocus();
    m_dragging = true;
    Fill(event, m_down);
    m_up = m_down;
    Send(10004, reinterpret_cast<long>(&m_down), event.clicks);
}

void KV2PreviewViewMac::PaneMouseDragged(const ui::PaneMouseEvent& event)
{
    if (!m_dragging)
        return;
    Fill(event, m_dragged);
    m_up = m_dragged;
    Send(10005, reinterpret_cast<long>(&m_dragged));
}

void KV2PreviewViewMac::PaneMouseUp(const ui::PaneMouseEvent& event)
{
    if (event.button != ui::PaneButton::Left || !m_dragging)
        return;
    m_dragging = false;
    Fill(event, m_up);
    Send(10006, reinterpret_cast<long>(&m_up));
}

void KV2PreviewViewMac::PaneGrabLost()
{
    // The drag ends where the pointer was last seen, so that strokes and drags finish.
    if (!m_dragging)
        return;
    m_dragging = false;
    Send(10006, reinterpret_cast<long>(&m_up));
}

void KV2PreviewViewMac::PaneMouseMoved(const ui::PaneMouseEvent& event)
{
    if (!Inside(event.x, event.y))
        return;
    Fill(event, m_moved);
    Send(10009, reinterpret_cast<long>(&m_moved));
}

void KV2PreviewViewMac::PaneMouseEntered()
{
    if (m_makeSelfFirstResponderOnMouseEntered && Pane())
        Pane()->TakeFocus();
    Send(10007);
}

void KV2PreviewViewMac::PaneMouseExited() { Send(10008); }

bool KV2PreviewViewMac::PaneKey(const ui::PaneKeyEvent& event, bool down)
{
    // Dead keys and composition type nothing: there is no character to send.
    if (event.text.empty() || !EventHandler())
        return false;
    return Send(down ? 10010 : 10011, long(event.text[0])) != 0;
}

void KV2PreviewViewMac::PaneWheel(const ui::PaneWheelEvent& event)
{
    if (!Inside(event.x, event.y) || !ui::GLPane::ApplicationActive())
        return;
    m_wheel = {event.dy > 0 ? 1 : -1, event.dx > 0 ? 1 : -1};
    Send(10013, reinterpret_cast<long>(&m_wheel));
}
