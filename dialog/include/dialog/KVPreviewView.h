#pragma once
// The filter's interactive preview: a LumakPreviewView that owns the effect compositor and draws
// the effect into the preview pane; edits the current focus bug with the mouse, paints the mask
// and auto brushes, draws the bugs or the brush cursor and an optional statistics line. Focus-bug
// edits go to the message target as numbered messages. It also renders the effect at full size,
// or fitted into a square, into an image cache (ReadImage).

#include <vector>

#include "dialog/LumakMessageHandler.h"
#include "dialog/LumakMouse.h"
#include "dialog/LumakPreviewView.h"
#include "dialog/LumakTimer.h"
#include "engine/KVFocusBug.h"
#include "engine/KVPreviewImageSource.h"
#include "engine/KVRenderer.h"
#include "engine/LumakRoundBrush.h"

class KVMainDialogModel;
class KVProgressDialog;
class LumakImageTile;
class LumakPSImageCache;
class LumakTexLayer;

class KVPreviewView : public LumakPreviewView, public LumakMessageHandler, public KVPreviewImageSource {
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

    // The effect through the compositor in 256 x 256 tiles, read back into `cache`: the whole image
    // at 100 % for size <= 0, else fitted into size x size (never enlarged). A null cache is
    // replaced by a new one (a copy of the original for size <= 0, an 8-bit RGB cache of the fitted
    // size otherwise); a cache passed in is rendered into row by row, so the original image can be
    // its own destination. Only 8- and 16-bit RGB with at most one extra channel: 1005 otherwise.
    // The lens blur of the needed level is computed first. 0, or a logged failure: 1002, 1005,
    // 1007 (cancelled), 1017 (framebuffer incomplete), 1023 (lens blur not computed), or a cache,
    // tile or copy failure. The interactive preview draws as before either way.
    int ReadImage(LumakPSImageCache*& cache, int size) override;
    // The lens-blur wait's progress: the share of the queued level's segments no longer queued;
    // a level that is missing or has no segment counts as done. 0.
    static int ReadImageIdleProc(void* layer, double* fraction);
    // The render's tiles of an output of width x height pixels, in the order they are drawn: rows
    // from the top, each from the left, 256 x 256 but for the last column and row.
    static std::vector<VRect> RenderTileAreas(int width, int height);

    // Where the last ReadImage spent its time, in seconds (benchmarks read it). The draw only
    // queues work: the implementation may render during the read-back.
    struct ReadImageTimes {
        double lensBlurWait = 0;
        double draw = 0;
        double readBack = 0;
        double blit = 0;
    };
    const ReadImageTimes& LastReadImageTimes() const { return m_readImageTimes; }

protected:
    // The render framebuffer's completeness (glCheckFramebufferStatus of the bound framebuffer).
    virtual unsigned RenderFramebufferStatus();

private:
    class RenderTarget;
    // Compositor flags for the render, and back to those of the interactive preview.
    void SetRenderFlags(bool fitted, bool opaqueTexels);
    void SetInteractiveFlags();
    int PrepareCache(LumakPSImageCache*& cache, int size, int width, int height);
    int WaitForLensBlur(KVProgressDialog& progress, float magnification, int size);
    struct RenderTiles;
    int RenderTile(LumakPSImageCache& cache, RenderTiles& tiles, float magnification, VRect area);
    // Draws the tile scene over a clear of `clear` grey and reads it back into `tile`; without the
    // image layers only the grain and the vignette are drawn.
    int DrawTile(const LumakScene& scene, VRect area, float clear, bool imageLayers, bool wide, LumakImageTile& tile);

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
    ReadImageTimes m_readImageTimes;
};
