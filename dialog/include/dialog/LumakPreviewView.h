#pragma once
// The preview's part that knows nothing of the effect: zoom stops, zooming by the list of
// magnifications and to a marquee, panning within limits, fit and centring, the visible region
// for the navigator, the viewport layouts of the view modes with their labels, and the drawing
// loop over the viewports. The derived view draws each viewport's scene.

#include "dialog/LumakGLView.h"
#include "dialog/LumakPreviewMarquee.h"
#include "dialog/LumakViewportManager.h"

class LumakPreviewView : public LumakGLView {
public:
    // Viewport ids of the layouts.
    static constexpr int kSingle = 101;
    static constexpr int kLeft = 102;
    static constexpr int kRight = 103;
    static constexpr int kUpper = 104;
    static constexpr int kLower = 105;

    int Init(KV2GLViewMac* view, LumakScene& scene) override;
    int RefreshFromModel() override;
    void OnSize() override;
    void OnDraw() override;
    void OnMouseDown(VPoint& p) override;
    void OnMouseDragged(VPoint& p) override;
    void OnMouseUp(VPoint& p) override;
    virtual void DrawBeforeAfterDecals();

    int SetCurrentViewport(int id);
    void DoZoom(LumakScene marquee);
    void DoZoomIn(VPoint p);
    void DoZoomOut(VPoint p);
    virtual void DoPan(int dh, int dv);
    void RecenterImage(VPoint* imagePoint);
    void GetImageCenter(VPoint* result);
    void GetCurrentViewportCenter(VPoint* result);
    void PinImageCenter(bool pin);
    float CalcFitToViewMag();
    void CenterImage();
    void Home();
    LumakScene CalcVisiblePreviewScene();
    void GetROI(LumakScene* scene);
    void DrawImageBorder();
    void DrawZoomMarquee();

    LumakViewportManager& Viewports() { return m_viewports; }
    const LumakPreviewMarquee& Marquee() const { return m_marquee; }
    bool IsPinned() const { return m_pinned; }

    struct ViewportRect {
        int id, x, y, width, height;
    };
    // The viewports of a view mode for a pane size, in creation order (the first becomes
    // current); false for a mode without a layout.
    static bool Layout(int mode, int paneW, int paneH, ViewportRect out[2], int& count);

protected:
    // Makes the context and the current viewport (when there is one) current.
    void MakeCurrentViewportCurrent();
    // p from view coordinates into the current viewport's.
    void ToViewport(VPoint& p);
    void LimitOrigin(float magnification);
    // The image point at the centre of the current viewport as last laid out; false without one.
    bool LaidOutImageCenter(VPoint* result) const;

    VPoint m_lastMouse{};
    LumakPreviewMarquee m_marquee;
    bool m_pinned = false;
    VPoint m_pinnedPoint{};
    LumakViewportManager m_viewports;
    int m_lastViewMode = -1;
};
