/*
 * Receives the pane's events by overriding the callbacks of KV2GLViewMac and keeps mouse and wheel
 * data in members of the view. Down, dragged, up and moved each have their own record, so filling
 * one leaves the others intact.
 */
#pragma once
// The preview's pane: resize, draw, mouse, keys and wheel as messages 10002 to 10013.

#include "dialog/KV2GLViewMac.h"
#include "dialog/LumakMouse.h"

class KV2PreviewViewMac : public KV2GLViewMac {
public:
    using KV2GLViewMac::KV2GLViewMac;

    bool makeSelfFirstResponderOnMouseEntered() const { return m_makeSelfFirstResponderOnMouseEntered; }
    void setMakeSelfFirstResponderOnMouseEntered(bool make) { m_makeSelfFirstResponderOnMouseEntered = make; }

    void PaneResized() override;
    void PaneDraw() override;
    void PaneMouseDown(const ui::PaneMouseEvent&) override;
    void PaneMouseDragged(const ui::PaneMouseEvent&) override;
    void PaneMouseUp(const ui::PaneMouseEvent&) override;
    void PaneGrabLost() override;
    void PaneMouseMoved(const ui::PaneMouseEvent&) override;
    void PaneMouseEntered() override;
    void PaneMouseExited() override;
    bool PaneKey(const ui::PaneKeyEvent&, bool down) override;
    void PaneWheel(const ui::PaneWheelEvent&) override;

private:
    // Static, so it has no view state to draw on: the result goes only into the record the caller
    // passes.
    static void Fill(const ui::PaneMouseEvent& event, LumakMouse& record);

    // The inherited constructors know nothing of the members here, so these initialisers alone
    // give a new view its starting state.
    bool m_makeSelfFirstResponderOnMouseEntered = false;
    bool m_dragging = false;
    // One record per message, alive while the handler reads it.
    LumakMouse m_down, m_dragged, m_up, m_moved;
    // Held in the view like the mouse records, so a pointer to it stays valid as long as the view
    // lives.
    VPoint m_wheel{};
};
