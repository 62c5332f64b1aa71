#pragma once
// The window side of a GL view: owns the window layer's GL pane and turns its events into the
// numbered messages of its handler. The preview and navigator panes derive from it and pick the
// messages; the logic view that draws into the pane (LumakGLView) is told when the pane goes.

#include <memory>

#include "shared/LumakGeometry.h"
#include "ui/GLPane.h"

class LumakGLView;
class LumakMessageHandler;

class KV2GLViewMac : public ui::GLPaneListener {
public:
    explicit KV2GLViewMac(std::unique_ptr<ui::GLPane> pane);
    ~KV2GLViewMac() override;
    KV2GLViewMac(const KV2GLViewMac&) = delete;
    KV2GLViewMac& operator=(const KV2GLViewMac&) = delete;

    void SetEventHandler(LumakMessageHandler* handler) { m_pEventHandler = handler; }
    LumakMessageHandler* EventHandler() const { return m_pEventHandler; }
    // The logic view drawing here; cleared by either side when it goes away.
    void SetLogicView(LumakGLView* view) { m_logicView = view; }

    ui::GLPane* Pane() const { return m_pane.get(); }
    bool MakeCurrent();
    void setNeedsDisplay();
    void enableMouseMovedEvents(bool enable);
    // The pane tracks enter and exit itself; these keep the tag the logic views expect.
    void updateTrackingRect() { m_trackingTag = 1; }
    void removeTrackingRect() { m_trackingTag = 0; }
    int TrackingTag() const { return m_trackingTag; }
    int BoundsWidth() const;
    int BoundsHeight() const;
    // Where the pane lies in its window, top-left origin.
    VRect GetFrame() const;

    void PaneGrabLost() override {}
    void PaneMouseMoved(const ui::PaneMouseEvent&) override {}
    void PaneMouseEntered() override {}
    void PaneMouseExited() override {}
    bool PaneKey(const ui::PaneKeyEvent&, bool) override { return false; }
    void PaneWheel(const ui::PaneWheelEvent&) override {}
    void PaneDestroyed() override;

protected:
    long Send(int message, long value = 0, double extra = 0.0) const;
    // The pointer, rounded: +0.5, truncated toward zero.
    static VPoint RoundedPoint(double x, double y);
    bool Inside(double x, double y) const;

private:
    LumakMessageHandler* m_pEventHandler = nullptr;
    LumakGLView* m_logicView = nullptr;
    int m_trackingTag = 0;
    std::unique_ptr<ui::GLPane> m_pane;
};
