#pragma once
// The filter's interactive preview: a LumakPreviewView that owns the effect compositor and draws
// the effect into the preview pane; edits the current focus bug with the mouse, paints the mask
// and auto brushes, draws the bugs or the brush cursor and an optional statistics line. Focus-bug
// edits go to the message target as numbered messages.

#include "dialog/LumakMessageHandler.h"
#include "dialog/LumakMouse.h"
#include "dialog/LumakPreviewView.h"
#include "dialog/LumakTimer.h"
#include "engine/KVFocusBug.h"
#include "engine/KVRenderer.h"
#include "engine/LumakRoundBrush.h"

class KVMainDialogModel;
class LumakTexLayer;

class KVPreviewView : public LumakPreviewView, public LumakMessageHandler {
public:
    // Messages to the message target.
    static constexpr int kVignetteAntennaDragged = 3;
    static constexpr int kBlurAntennaDragged = 4;
    static constexpr int kLegDragged = 5;
    static constexpr int kTiltDragged = 6;
    static constexpr int kBugMoved = 7;
    static constexpr int kRimTurned = 8;
    static constexpr int kSelectBug = 19;
    static constexpr int kTick = 100;

    KVPreviewView();
    ~KVPreviewView() override;

    int Init(KV2GLViewMac* view, LumakScene& scene) override;
    void Dispose() override;
    int DrawScene(LumakScene& scene) override;
    long HandleMessage(int message, long value, double extra) override;
    using LumakPreviewView::RefreshFromModel;
    virtual int RefreshFromModel(int code);

    using LumakPreviewView::OnMouseDown;
    using LumakPreviewView::OnMouseDragged;
    using LumakPreviewView::OnMouseUp;
    using LumakPreviewView::OnMouseMoved;
    virtual void OnMouseDown(LumakMouse& mouse);
    virtual void OnMouseDragged(LumakMouse& mouse);
    virtual void OnMouseUp(LumakMouse& mouse);
    void OnMouseMoved(LumakMouse& mouse);

    void SetMessageTarget(LumakMessageHandler* target) { m_messageTarget = target; }
    KVRenderer& Renderer() { return m_renderer; }
    KVFocusBug& FocusBug() { return m_focusBug; }
    LumakRoundBrush& Brush() { return m_brush; }
    bool m_showOverlays = true;
    bool m_showStatistics = false;
    int GrabbedPart() const { return m_grabbedPart; }
    bool StrokeUnderWay() const { return m_strokeLayer != nullptr; }

    // 0, 1003 with a stroke under way, 1016 without the stroke's layer, or the model's code.
    int StartBrushStroke();
    // 0, 1016 outside a stroke, or the brush's code.
    int BrushStroke();
    void EndBrushStroke();

private:
    KVMainDialogModel* Model() const;
    // The pointer's image position and its offset from the current bug in screen pixels, y up.
    VPoint ImagePoint(VPoint p) const;
    Vec2 BugRelative(VPoint p) const;
    void SetBrushCenter(VPoint p) const;
    void DrawFocusBugs();
    void DrawStatistics();
    void SendToTarget(int message, long value = 0, double extra = 0.0);
    void FocusBugFromModel();
    void FocusBugDown(VPoint p);
    void FocusBugDragged(VPoint p);

    KVRenderer m_renderer;
    LumakTimer m_timer;
    KVFocusBug m_focusBug;
    LumakRoundBrush m_brush;
    int m_lastGridMode = 3;
    int m_grabbedPart = 0;
    Vec2 m_anchor{}; // x horizontal, y vertical
    LumakTexLayer* m_strokeLayer = nullptr;
    LumakTexLayer* m_sourceLayer = nullptr;
    LumakMessageHandler* m_messageTarget = nullptr;
};
