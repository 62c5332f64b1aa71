#pragma once
// The navigator's pane: resize, draw and left-button mouse as messages 10016 to 10020.

#include "dialog/KV2GLViewMac.h"

class KV2NavViewMac : public KV2GLViewMac {
public:
    using KV2GLViewMac::KV2GLViewMac;

    void PaneResized() override;
    void PaneDraw() override;
    void PaneMouseDown(const ui::PaneMouseEvent&) override;
    void PaneMouseDragged(const ui::PaneMouseEvent&) override;
    void PaneMouseUp(const ui::PaneMouseEvent&) override;
    void PaneGrabLost() override;

private:
    bool m_dragging = false;
    VPoint m_down{}, m_dragged{}, m_up{};
};
