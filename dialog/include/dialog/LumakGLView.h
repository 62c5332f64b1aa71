#pragma once
// The logic side of a GL view: the image scene shown, the magnification and draw origin, the
// conversions between view, viewport and image coordinates, the fit at Init and the magnification
// limits. It draws into the OpenGL context of its pane (KV2GLViewMac), which it does not own: a
// pane that goes first clears the view's pointer, and every operation skips a missing pane.

#include "engine/LumakRendererView.h"
#include "shared/LumakGeometry.h"
#include "shared/LumakScene.h"

class KV2GLViewMac;
class LumakModel;

class LumakGLView : public LumakRendererView {
public:
    LumakGLView() = default;
    ~LumakGLView() override;
    LumakGLView(const LumakGLView&) = delete;
    LumakGLView& operator=(const LumakGLView&) = delete;

    virtual int Init(KV2GLViewMac* view, LumakScene& scene);
    virtual int RefreshFromModel();
    virtual void OnSize();
    virtual void OnDraw();
    virtual void OnMouseDown(VPoint& p);
    virtual void OnMouseDragged(VPoint& p);
    virtual void OnMouseUp(VPoint& p);
    virtual void OnMouseMoved(VPoint& p);
    virtual void Dispose() {}
    virtual int DrawScene(LumakScene& scene);

    // LumakRendererView.
    const LumakScene& GetScene() const override { return m_scene; }
    int MakeContextCurrent() override;

    void SetModel(LumakModel* model) { m_model = model; }
    LumakModel* GetModel() const { return m_model; }
    KV2GLViewMac* GetView() const { return m_view; }
    // The pane is going away.
    void PaneGone() { m_view = nullptr; }

    void MakeCurrent();
    void PostRedrawMessage();
    void EnableMouseMovedEvents(bool enable);
    int GetPaneWidth() const;
    int GetPaneHeight() const;
    void GetLocalRect(VRect* rect) const;
    VRect GetFrame() const;
    int GetViewportWidth();
    int GetViewportHeight();
    void GetCurrentViewportRect(VRect* rect);

    void ScreenToLocalPoint(VPoint* p) const;
    void LocalToImagePoint(VPoint* p) const;
    void LocalToImageRect(VRect* r) const;
    void ImageToLocalPoint(VPoint* p) const;
    float GetMinMag() const;
    float GetMaxMag() const { return 8.0f; }
    virtual bool IsPen() const { return false; }
    // In the 18-pixel bitmap face at the current raster position; nothing for null.
    static void DrawText(const char* text);

    float GetMagnification() const { return m_magnification; }
    void SetMagnification(float m) { m_magnification = m; }
    VPoint GetDrawOrigin() const { return m_drawOrigin; }
    void SetDrawOrigin(VPoint origin) { m_drawOrigin = origin; }

    // +0.5, truncated toward zero, in double precision.
    static int Round(double value) { return static_cast<int>(value + 0.5); }

protected:
    LumakModel* m_model = nullptr;
    KV2GLViewMac* m_view = nullptr;
    VPoint m_drawOrigin{}; // vertical, horizontal
    LumakScene m_scene;
    float m_magnification = 1.0f;
    float m_hScale = 1.0f;
    float m_vScale = 1.0f;
};
