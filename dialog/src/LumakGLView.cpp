/*
 * Connects a platform GL view with a scene and converts points between pane and image. Init
 * attaches the view, copies the scene and sets the magnification and draw origin that fit and
 * centre it; the conversions combine these with the two scales. The draw and mouse handlers here
 * only make the context current, and derived views build on them. m_model has to be set before
 * Init, which fails without it.
 */
#include "dialog/LumakGLView.h"

#include <GL/gl.h>

#include <algorithm>

#include "dialog/KV2GLViewMac.h"
#include "engine/LumakGLDrawUtils.h"
#include "hostbridge/LumakModel.h"
#include "platform/BitmapFont.h"
#include "shared/LumakErrors.h"

LumakGLView::~LumakGLView()
{
    // The view holds a pointer back to this object. It is cleared here, since a view that lives
    // longer would keep a dangling one.
    if (m_view) {
        m_view->removeTrackingRect();
        m_view->SetLogicView(nullptr);
    }
}

int LumakGLView::Init(KV2GLViewMac* view, LumakScene& scene)
{
    m_view = view;
    // The link is made before the checks, so the view stays attached even when Init fails.
    if (m_view)
        m_view->SetLogicView(this);
    if (!m_model) {
        LUMAK_LOG_ERROR(1005);
        return 1005;
    }
    m_scene = scene;
    const int width = m_scene.pixelWidth();
    const int height = m_scene.pixelHeight();
    if (width <= 0 || height <= 0) {
        LUMAK_LOG_ERROR(1005);
        return 1005;
    }
    const int boundsWidth = GetPaneWidth();
    const int boundsHeight = GetPaneHeight();
    // The limit of 1 keeps small scenes from being enlarged. An 800 by 400 scene in a 400 by 300
    // pane gets min(0.5, 0.75, 1) = 0.5.
    float m = std::min({float(boundsWidth) / float(width), float(boundsHeight) / float(height), 1.0f});
    // At least one pixel each way.
    if (LumakScene::pixelExtent(m_scene.x, m_scene.width, m) == 0)
        m = 1.0f / m_scene.width;
    else if (LumakScene::pixelExtent(m_scene.y, m_scene.height, m) == 0)
        m = 1.0f / m_scene.height;
    m_magnification = m;
    m_hScale = m_vScale = 1.0f;
    // Half of the free space goes before the image: an extent of 200 in a pane 300 high gives an
    // origin of 50.
    m_drawOrigin.h = (boundsWidth - LumakScene::pixelExtent(m_scene.x, m_scene.width, m)) / 2;
    m_drawOrigin.v = (boundsHeight - LumakScene::pixelExtent(m_scene.y, m_scene.height, m)) / 2;
    return 0;
}

int LumakGLView::RefreshFromModel()
{
    MakeCurrent();
    return 0;
}

void LumakGLView::OnSize()
{
    MakeCurrent();
    if (m_view)
        m_view->updateTrackingRect();
}

void LumakGLView::OnDraw() { MakeCurrent(); }
void LumakGLView::OnMouseDown(VPoint&) { MakeCurrent(); }
void LumakGLView::OnMouseDragged(VPoint&) { MakeCurrent(); }
void LumakGLView::OnMouseUp(VPoint&) { MakeCurrent(); }
void LumakGLView::OnMouseMoved(VPoint&) { MakeCurrent(); }

int LumakGLView::DrawScene(LumakScene&)
{
    MakeCurrent();
    return 0;
}

// Reports a failure, which MakeCurrent ignores. Having no view counts as success.
int LumakGLView::MakeContextCurrent()
{
    if (m_view && !m_view->MakeCurrent()) {
        LUMAK_LOG_ERROR(1002);
        return 1002;
    }
    return 0;
}

void LumakGLView::MakeCurrent()
{
    if (m_view)
        m_view->MakeCurrent();
}

void LumakGLView::PostRedrawMessage()
{
    if (m_view)
        m_view->setNeedsDisplay();
}

void LumakGLView::EnableMouseMovedEvents(bool enable)
{
    if (m_view)
        m_view->enableMouseMovedEvents(enable);
}

int LumakGLView::GetPaneWidth() const { return m_view ? m_view->BoundsWidth() : 0; }
int LumakGLView::GetPaneHeight() const { return m_view ? m_view->BoundsHeight() : 0; }

// The members run top, left, bottom, right, so the height comes before the width; VPoint likewise
// takes v before h.
void LumakGLView::GetLocalRect(VRect* rect) const
{
    *rect = {0, 0, GetPaneHeight(), GetPaneWidth()};
}

VRect LumakGLView::GetFrame() const
{
    return m_view ? m_view->GetFrame() : VRect{};
}

int LumakGLView::GetViewportWidth()
{
    VRect rect;
    GetCurrentViewportRect(&rect);
    return rect.right;
}

int LumakGLView::GetViewportHeight()
{
    VRect rect;
    GetCurrentViewportRect(&rect);
    return rect.bottom;
}

void LumakGLView::GetCurrentViewportRect(VRect* rect)
{
    if (!m_view) {
        *rect = {};
        return;
    }
    // The viewport is state of the current context, so the query needs this view's context first.
    MakeCurrent();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    *rect = {0, 0, viewport[3], viewport[2]};
}

// Only shifts by the origin; the result is still in screen pixels, not image units.
void LumakGLView::ScreenToLocalPoint(VPoint* p) const
{
    p->h -= m_drawOrigin.h;
    p->v -= m_drawOrigin.v;
}

void LumakGLView::LocalToImagePoint(VPoint* p) const
{
    p->h = Round(double(p->h - m_drawOrigin.h) / double(m_hScale * m_magnification));
    p->v = Round(double(p->v - m_drawOrigin.v) / double(m_vScale * m_magnification));
}

void LumakGLView::LocalToImageRect(VRect* r) const
{
    VPoint topLeft{r->top, r->left};
    VPoint bottomRight{r->bottom, r->right};
    LocalToImagePoint(&topLeft);
    LocalToImagePoint(&bottomRight);
    *r = {topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
}

// Undoes LocalToImagePoint up to rounding: 200 * 0.5 + 50 = 150. Below magnification 1 several
// image points share one local pixel.
void LumakGLView::ImageToLocalPoint(VPoint* p) const
{
    p->h = Round(double(p->h) * m_hScale * m_magnification + m_drawOrigin.h);
    p->v = Round(double(p->v) * m_vScale * m_magnification + m_drawOrigin.v);
}

// The magnification at which the larger side measures 64 pixels: 0.02 for 3200. It exceeds 1 for
// images smaller than 64.
float LumakGLView::GetMinMag() const
{
    const int larger = int(std::max(m_scene.width, m_scene.height));
    return larger > 0 ? 64.0f / float(larger) : 1.0f;
}

void LumakGLView::DrawText(const char* text)
{
    LumakGLDrawUtils::drawText(text, plat::BitmapHelvetica18());
}
