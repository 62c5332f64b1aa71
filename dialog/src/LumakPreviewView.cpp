/*
 * Shows the preview in one or two viewports and handles zooming, panning and the zoom marquee.
 * RefreshFromModel takes the view mode and zoom stop from the model, rebuilds the viewports if the
 * mode changed and settles magnification and origin; OnDraw then draws each viewport from these.
 * Both viewports share one magnification and origin, so they show the same part of the image.
 * Sizes are read from the GL viewport, so the right one has to be current before points are
 * converted or the image is centred.
 */
#include "dialog/LumakPreviewView.h"

#include <GL/gl.h>

#include <algorithm>

#include "hostbridge/LumakModel.h"
#include "platform/WindowFramebuffer.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"
#include "shared/LumakUtils.h"

namespace {

// Stops 1 to 8 pick a fixed magnification, 6 for example 0.66. Others keep the current one; for
// stop 0 RefreshFromModel then puts the fitted value in its place.
float StopMagnification(int stop, float current)
{
    static const float kStops[] = {0.0f, 0.06f, 0.12f, 0.25f, 0.33f, 0.5f, 0.66f, 0.75f, 1.0f};
    return stop >= 1 && stop <= 8 ? kStops[stop] : current;
}

bool OptionHeld()
{
    return LumakUtils::isModifierKeyPressed(kLumakModifierOption);
}

} // namespace

// Rectangles count y from the bottom, as GL does, so the upper half has the larger y. The halves
// leave a gap of four pixels: a pane 400 wide is split into 0 to 198 and 202 to 400. An unknown
// mode gives false and a count of 0, with nothing written to out.
bool LumakPreviewView::Layout(int mode, int paneW, int paneH, ViewportRect out[2], int& count)
{
    switch (mode) {
    // These modes share one full viewport; DrawBeforeAfterDecals still tells 2 and 4 apart by
    // their labels.
    case 0:
    case 2:
    case 4:
        out[0] = {kSingle, 0, 0, paneW, paneH};
        count = 1;
        return true;
    case 1:
        out[0] = {kLeft, 0, 0, paneW / 2 - 2, paneH};
        out[1] = {kRight, paneW / 2 + 2, 0, paneW / 2 - 2, paneH};
        count = 2;
        return true;
    case 3:
        out[0] = {kUpper, 0, paneH / 2 + 2, paneW, paneH / 2 - 2};
        out[1] = {kLower, 0, 0, paneW, paneH / 2 - 2};
        count = 2;
        return true;
    default:
        count = 0;
        return false;
    }
}

int LumakPreviewView::Init(KV2GLViewMac* view, LumakScene& scene)
{
    // The base logged its failure.
    if (int err = LumakGLView::Init(view, scene))
        return err;
    ViewportRect layout[2];
    int count = 0;
    // The model can be used without a check, because the base Init fails when there is none.
    if (!Layout(m_model->viewMode, GetPaneWidth(), GetPaneHeight(), layout, count)) {
        LUMAK_LOG_ERROR(kLumakErrParam);
        return kLumakErrParam;
    }
    const int width = m_scene.pixelWidth();
    const int height = m_scene.pixelHeight();
    // An image smaller than the first viewport both ways is shown at stop 8, magnification 1. The
    // base centred it in the whole pane, so the origin is worked out again for the viewport: 200
    // in 600 gives 200.
    if (layout[0].width > width && layout[0].height > height) {
        m_model->zoomStop = 8;
        m_drawOrigin.h = (layout[0].width - width) / 2;
        m_drawOrigin.v = (layout[0].height - height) / 2;
    }
    return 0;
}

// Selects the viewport but leaves the projection alone, which is enough for code that only needs
// its size. An id of -1 means that none is current.
void LumakPreviewView::MakeCurrentViewportCurrent()
{
    MakeCurrent();
    if (m_view && m_viewports.GetCurrentViewport() != -1)
        m_viewports.MakeCurrent(m_viewports.GetCurrentViewport());
}

int LumakPreviewView::SetCurrentViewport(int id)
{
    MakeCurrent();
    if (int err = m_viewports.MakeCurrent(id)) {
        LUMAK_LOG_ERROR(err);
        return err;
    }
    int x = 0, y = 0, width = 0, height = 0;
    m_viewports.GetViewportDims(id, &x, &y, &width, &height);
    glMatrixMode(GL_PROJECTION);
    // Sets up viewport pixels with y downwards, shifted by the draw origin; drawing code adds the
    // magnification itself. The origin is read at this moment, so a later change shows only after
    // another call, which OnDraw makes for each viewport.
    glLoadIdentity();
    glOrtho(0, width, height, 0, 1, -1);
    glTranslatef(float(m_drawOrigin.h), float(m_drawOrigin.v), 0.0f);
    glMatrixMode(GL_MODELVIEW);
    return 0;
}

// Lets the image move only until its edge reaches the middle of the viewport. For a viewport 400
// wide and an image 1000 wide at this magnification, the origin stays between 200 - 1000 = -800
// and 200.
void LumakPreviewView::LimitOrigin(float magnification)
{
    const LumakScene& image = m_model->scene;
    const int wm = LumakScene::pixelExtent(image.x, image.width, magnification);
    const int hm = LumakScene::pixelExtent(image.y, image.height, magnification);
    const int vpW = GetViewportWidth();
    const int vpH = GetViewportHeight();
    m_drawOrigin.h = std::min(std::max(m_drawOrigin.h, vpW / 2 - wm), vpW / 2);
    m_drawOrigin.v = std::min(std::max(m_drawOrigin.v, vpH / 2 - hm), vpH / 2);
}

int LumakPreviewView::RefreshFromModel()
{
    MakeCurrentViewportCurrent();
    if (int err = LumakGLView::RefreshFromModel()) {
        LUMAK_LOG_ERROR(err);
        return err;
    }
    // Viewports are built anew only for a new mode; OnSize adapts the existing ones to a new pane
    // size.
    if (m_model->viewMode != m_lastViewMode) {
        ViewportRect layout[2];
        int count = 0;
        // Tested before anything is replaced, so an unknown mode leaves the old viewports and
        // m_lastViewMode in place.
        if (!Layout(m_model->viewMode, GetPaneWidth(), GetPaneHeight(), layout, count)) {
            LUMAK_LOG_ERROR(kLumakErrParam);
            return kLumakErrParam;
        }
        m_lastViewMode = m_model->viewMode;
        m_viewports.RemoveAllViewports();
        for (int i = 0; i < count; ++i)
            m_viewports.CreateViewport(layout[i].id, layout[i].x, layout[i].y, layout[i].width, layout[i].height);
        if (int err = SetCurrentViewport(layout[0].id)) {
            LUMAK_LOG_ERROR(err);
            return err;
        }
    }
    float m = StopMagnification(m_model->zoomStop, m_magnification);
    // Stop 0 fits the image. The magnification has to be stored and the origin reset first,
    // because CalcVisiblePreviewScene converts through both; the space left over is then divided
    // evenly between the sides.
    if (m_model->zoomStop == 0) {
        m = CalcFitToViewMag();
        m_magnification = m;
        m_drawOrigin = {};
        const LumakScene visible = CalcVisiblePreviewScene();
        m_drawOrigin.h = (GetViewportWidth() - visible.pixelWidth()) / 2;
        m_drawOrigin.v = (GetViewportHeight() - visible.pixelHeight()) / 2;
    }
    LimitOrigin(m);
    // The image point to keep in the middle is worked out while the old magnification is still
    // set. RecenterImage brings it back to the middle under the new one.
    VPoint centre = m_pinnedPoint;
    if (!m_pinned)
        GetImageCenter(&centre);
    m_magnification = m;
    SetCurrentViewport(m_viewports.GetCurrentViewport());
    RecenterImage(&centre);
    return 0;
}

void LumakPreviewView::OnSize()
{
    LumakGLView::OnSize();
    // A fitted image fits the new size; any other zoom keeps the image point at the viewport's
    // centre there, where the new layout alone would leave the image where the old size put it.
    VPoint centre{};
    // Has to come before the new dimensions are stored below, since it reads the old ones.
    const bool keepCentre = m_model && m_model->zoomStop != 0 && LaidOutImageCenter(&centre);
    ViewportRect layout[2];
    int count = 0;
    // Uses the mode the present viewports were built for, because they are addressed by id. A mode
    // changed in the model is left to RefreshFromModel.
    if (Layout(m_lastViewMode, GetPaneWidth(), GetPaneHeight(), layout, count))
        for (int i = 0; i < count; ++i)
            m_viewports.SetViewportDims(layout[i].id, layout[i].x, layout[i].y, layout[i].width, layout[i].height);
    if (keepCentre) {
        // Borrows the pin for one refresh, since RefreshFromModel centres on a pinned point
        // instead of taking the centre from the resized viewport. The previous pin is put back
        // afterwards.
        const bool pinned = m_pinned;
        const VPoint pinnedPoint = m_pinnedPoint;
        m_pinned = true;
        m_pinnedPoint = centre;
        RefreshFromModel();
        m_pinned = pinned;
        m_pinnedPoint = pinnedPoint;
    } else {
        RefreshFromModel();
    }
    PostRedrawMessage();
}

bool LumakPreviewView::LaidOutImageCenter(VPoint* result) const
{
    // From the stored rectangle: the pane may have set the GL viewport to its new size already.
    int x = 0, y = 0, width = 0, height = 0;
    const int current = m_viewports.GetCurrentViewport();
    // Without a current viewport or its stored size there is no centre to keep, and OnSize
    // refreshes without one.
    if (current == -1 || m_viewports.GetViewportDims(current, &x, &y, &width, &height) != 0)
        return false;
    *result = {(height + 1) / 2, (width + 1) / 2};
    LocalToImagePoint(result);
    return true;
}

void LumakPreviewView::OnDraw()
{
    LumakGLView::OnDraw();
    if (!m_view)
        return;
    plat::BindWindowFramebuffer();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The loop changes the current viewport, which the mouse handlers depend on, so it is restored
    // afterwards. The marquee then appears in that viewport only.
    const int previous = m_viewports.GetCurrentViewport();
    for (int i = 0; i < m_viewports.GetViewportCount(); ++i) {
        if (SetCurrentViewport(m_viewports.GetViewportByIdx(i)) != 0)
            continue;
        // Depends on the size of the viewport just selected, so it cannot be computed once before
        // the loop.
        LumakScene scene = CalcVisiblePreviewScene();
        DrawScene(scene);
        DrawImageBorder();
        DrawBeforeAfterDecals();
    }
    if (previous != -1)
        SetCurrentViewport(previous);
    DrawZoomMarquee();
    glFlush();
}

// Converts a pane point, with v from the top, to the current viewport. The viewport's y counts
// from the bottom, so its top edge lies at pane height - (y + height): in a pane 400 high, the
// lower half with y 0 and height 198 starts at 202. Without a current viewport the point stays as
// it is.
void LumakPreviewView::ToViewport(VPoint& p)
{
    int x = 0, y = 0, width = 0, height = 0;
    if (m_viewports.GetCurrentViewport() == -1 ||
        m_viewports.GetViewportDims(m_viewports.GetCurrentViewport(), &x, &y, &width, &height) != 0)
        return;
    p.h -= x;
    p.v -= GetPaneHeight() - (y + height);
}

void LumakPreviewView::OnMouseDown(VPoint& p)
{
    // The viewport rectangles count from the bottom, so v is flipped for the test.
    const int id = m_viewports.HitTest({GetPaneHeight() - p.v, p.h});
    if (id != -1) {
        SetCurrentViewport(id);
        ToViewport(p);
    }
    LumakGLView::OnMouseDown(p);
    m_lastMouse = p;
    if (m_model && m_model->tool == 0) {
        // The session divides pixels by these values, so they are set before it starts. Points are
        // passed relative to the draw origin, which makes the marquee a rectangle in image units.
        m_marquee.magX = m_hScale * m_magnification;
        m_marquee.magY = m_vScale * m_magnification;
        m_marquee.startMarqueeSession({p.v - m_drawOrigin.v, p.h - m_drawOrigin.h});
    }
}

void LumakPreviewView::OnMouseDragged(VPoint& p)
{
    // There is no hit test here: the drag stays with the viewport chosen by the press, even when
    // the mouse leaves it.
    ToViewport(p);
    LumakGLView::OnMouseDragged(p);
    if (m_model && m_model->tool == 0) {
        // While Option is held the marquee does not grow, so the gesture can remain a click, which
        // DoZoom turns into zooming out.
        if (!OptionHeld())
            m_marquee.tickleMarqueeSession({p.v - m_drawOrigin.v, p.h - m_drawOrigin.h});
    } else if (m_model && m_model->tool == 1) {
        // DoPan subtracts these differences, so the image follows the mouse: a move from 100 to
        // 110 passes -10 and raises the origin by 10. Storing the point afterwards makes the next
        // event add only its own step.
        DoPan(m_lastMouse.h - p.h, m_lastMouse.v - p.v);
        m_lastMouse = p;
    }
    PostRedrawMessage();
}

void LumakPreviewView::OnMouseUp(VPoint& p)
{
    ToViewport(p);
    LumakGLView::OnMouseUp(p);
    if (m_model && m_model->tool == 0) {
        m_marquee.stopMarqueeSession({p.v - m_drawOrigin.v, p.h - m_drawOrigin.h});
        // The marquee is cleared before zooming, so the redraw no longer shows it; DoZoom works on
        // the copy.
        const LumakScene copy = m_marquee;
        m_marquee.Reset();
        DoZoom(copy);
    }
    PostRedrawMessage();
}

void LumakPreviewView::DoZoom(LumakScene marquee)
{
    // Less than a pixel either way counts as a click, and zooms one step around the point last
    // stored by the press.
    if (marquee.pixelWidth() < 1 || marquee.pixelHeight() < 1) {
        if (OptionHeld())
            DoZoomOut(m_lastMouse);
        else
            DoZoomIn(m_lastMouse);
        return;
    }
    if (m_magnification >= GetMaxMag()) {
        LumakUtils::beep();
    } else {
        VRect bounds;
        GetLocalRect(&bounds);
        // The marquee's pixel size already contains the current magnification, so the fit is a
        // factor on top of it. A marquee of 100 by 50 in a pane of 400 by 300 gives min(4, 6) = 4.
        const float fit = std::min(float(bounds.right) / float(marquee.pixelWidth()),
                                   float(bounds.bottom) / float(marquee.pixelHeight()));
        m_magnification = std::min(fit * m_magnification, GetMaxMag());
        // The marquee is in image units, so its centre needs no conversion; RecenterImage uses the
        // magnification just set.
        VPoint centre{Round(marquee.y + marquee.height / 2), Round(marquee.x + marquee.width / 2)};
        RecenterImage(&centre);
    }
    PostRedrawMessage();
}

void LumakPreviewView::DoZoomIn(VPoint p)
{
    MakeCurrentViewportCurrent();
    if (m_magnification >= GetMaxMag()) {
        LumakUtils::beep();
        return;
    }
    const float next = LumakUtils::calcNextIntegralMag(m_magnification, GetMinMag(), GetMaxMag(), kZoomIn);
    // Must be converted before the magnification changes, or the click would mean another image
    // point. That point then moves to the middle of the viewport.
    LocalToImagePoint(&p);
    m_magnification = next;
    RecenterImage(&p);
    PostRedrawMessage();
}

void LumakPreviewView::DoZoomOut(VPoint p)
{
    MakeCurrentViewportCurrent();
    if (GetMinMag() >= m_magnification) {
        LumakUtils::beep();
        return;
    }
    const float next = LumakUtils::calcNextIntegralMag(m_magnification, GetMinMag(), GetMaxMag(), kZoomOut);
    // As in DoZoomIn, the point is converted at the old magnification.
    LocalToImagePoint(&p);
    m_magnification = next;
    RecenterImage(&p);
    PostRedrawMessage();
}

void LumakPreviewView::DoPan(int dh, int dv)
{
    MakeCurrentViewportCurrent();
    m_drawOrigin.h -= dh;
    m_drawOrigin.v -= dv;
    LimitOrigin(m_magnification);
    PostRedrawMessage();
}

// Moves the origin by the distance between the point's present place and the middle of the
// viewport. In a viewport 400 wide, a point at local 150 raises the origin by 200 - 150 = 50.
// LimitOrigin is not applied here.
void LumakPreviewView::RecenterImage(VPoint* imagePoint)
{
    VPoint q = *imagePoint;
    ImageToLocalPoint(&q);
    m_drawOrigin.h += (GetViewportWidth() + 1) / 2 - q.h;
    m_drawOrigin.v += (GetViewportHeight() + 1) / 2 - q.v;
}

// Rounds the middle up for odd sizes, just as RecenterImage does; different rounding would shift
// the image at each refresh.
void LumakPreviewView::GetImageCenter(VPoint* result)
{
    *result = {(GetViewportHeight() + 1) / 2, (GetViewportWidth() + 1) / 2};
    LocalToImagePoint(result);
}

// Gives viewport pixels, not an image point, and rounds down for odd sizes.
void LumakPreviewView::GetCurrentViewportCenter(VPoint* result)
{
    MakeCurrentViewportCurrent();
    *result = {GetViewportHeight() / 2, GetViewportWidth() / 2};
}

// The centre is recorded once, when pinning. Until it is released, RefreshFromModel returns to
// this point whatever the origin has become.
void LumakPreviewView::PinImageCenter(bool pin)
{
    MakeCurrentViewportCurrent();
    m_pinned = pin;
    if (pin)
        GetImageCenter(&m_pinnedPoint);
}

// The smaller ratio lets the whole image fit. Unlike the fit in the base Init it may enlarge: 100
// by 100 in 400 by 300 gives 3. An empty scene gives 1 instead of a division by zero.
float LumakPreviewView::CalcFitToViewMag()
{
    const int width = m_scene.pixelWidth();
    const int height = m_scene.pixelHeight();
    if (width <= 0 || height <= 0)
        return 1.0f;
    return std::min(float(GetViewportWidth()) / float(width), float(GetViewportHeight()) / float(height));
}

void LumakPreviewView::CenterImage()
{
    const int width = LumakScene::pixelExtent(m_scene.x, m_scene.width, m_magnification);
    const int height = LumakScene::pixelExtent(m_scene.y, m_scene.height, m_magnification);
    m_drawOrigin.h = (GetViewportWidth() + 1 - Round(double(width) * m_hScale)) / 2;
    m_drawOrigin.v = (GetViewportHeight() + 1 - Round(double(height) * m_vScale)) / 2;
}

void LumakPreviewView::Home()
{
    MakeCurrentViewportCurrent();
    m_magnification = CalcFitToViewMag();
    m_hScale = m_vScale = 1.0f;
    // Measures the image at the current magnification, so the fit has to be stored before.
    CenterImage();
    // Refreshed even when nothing is pinned; with a pin in force, the next refresh would otherwise
    // return to the old point.
    GetImageCenter(&m_pinnedPoint);
}

// Converts the viewport's corners to image units and keeps what overlaps the scene. With a width
// of 400, an origin of 100 and magnification 0.5, the viewport spans -200 to 600; a scene from 0
// to 1000 leaves 0 to 600.
LumakScene LumakPreviewView::CalcVisiblePreviewScene()
{
    VRect rect{0, 0, GetViewportHeight(), GetViewportWidth()};
    LocalToImageRect(&rect);
    const LumakScene visible(float(rect.left), float(rect.top), float(rect.right - rect.left),
                             float(rect.bottom - rect.top), m_hScale * m_magnification,
                             m_vScale * m_magnification);
    LumakScene result;
    LumakScene::intersect(visible, m_scene, result);
    return result;
}

void LumakPreviewView::GetROI(LumakScene* scene)
{
    if (!scene) {
        LUMAK_LOG_ERROR(1005);
        return;
    }
    MakeCurrentViewportCurrent();
    *scene = CalcVisiblePreviewScene();
}

void LumakPreviewView::DrawImageBorder()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // SetCurrentViewport has already applied the origin, so with this scale the vertices can be
    // given in image units.
    glScalef(m_magnification, m_magnification, 1.0f);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor4f(0.3f, 0.3f, 0.3f, 1.0f);
    const float w = float(int(m_scene.width));
    const float h = float(int(m_scene.height));
    glBegin(GL_LINE_LOOP);
    glVertex2f(-1, 0);
    glVertex2f(w, 0);
    glVertex2f(w, h + 1);
    glVertex2f(-1, h + 1);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void LumakPreviewView::DrawZoomMarquee()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // The marquee is stored in image units and needs the same scale as the border.
    glScalef(m_magnification, m_magnification, 1.0f);
    m_marquee.draw();
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

namespace {

// A box and the raster position of its text, in viewport pixels with y downwards.
struct Label {
    const char* text;
    int left, top, right, bottom, textX, textY;
};

void DrawLabel(const Label& label)
{
    glColor4f(0, 0, 0, 0.5f);
    glRecti(label.left, label.top, label.right, label.bottom);
    glColor4f(1, 1, 1, 0.8f);
    // GL fixes the colour of bitmap text when the raster position is set, so the white has to come
    // before this call.
    glRasterPos2i(label.textX, label.textY);
    LumakGLView::DrawText(label.text);
}

} // namespace

void LumakPreviewView::DrawBeforeAfterDecals()
{
    const int vpW = GetViewportWidth();
    const int vpH = GetViewportHeight();
    Label labels[2];
    int count = 0;
    switch (m_viewports.GetCurrentViewport()) {
    case kSingle:
        if (m_model && m_model->viewMode == 2) {
            // Places the labels on both sides of the middle: for a width of 400, "Before" covers
            // 128 to 198 and "After" 204 to 264.
            const int c = (vpW + 1) / 2;
            labels[count++] = {"Before", c - 72, 0, c - 2, 21, c - 64, 17};
            labels[count++] = {"After", c + 4, 0, c + 64, 21, c + 14, 17};
        } else if (m_model && m_model->viewMode == 4) {
            // Stacks the labels at the right edge, above and below the middle.
            const int c = (vpH + 1) / 2;
            labels[count++] = {"Before", vpW - 70, c - 25, vpW, c - 4, vpW - 62, c - 8};
            labels[count++] = {"After", vpW - 60, c + 2, vpW, c + 23, vpW - 50, c + 19};
        }
        break;
    // In a split view each label lies against the gap: at the right edge of the left half, the
    // left edge of the right half, the bottom of the upper half and the top of the lower one.
    case kLeft: labels[count++] = {"Before", vpW - 70, 0, vpW, 21, vpW - 62, 17}; break;
    case kRight: labels[count++] = {"After", 0, 0, 60, 21, 10, 17}; break;
    case kUpper: labels[count++] = {"Before", vpW - 70, vpH - 21, vpW, vpH, vpW - 62, vpH - 4}; break;
    case kLower: labels[count++] = {"After", vpW - 60, 0, vpW, 21, vpW - 50, 17}; break;
    default: break;
    }
    if (count == 0)
        return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // Drops the shift by the draw origin, so the labels stay in place when the image is panned or
    // zoomed. The pop below brings the image projection back.
    glLoadIdentity();
    glOrtho(0, vpW, vpH, 0, 1, -1);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int i = 0; i < count; ++i)
        DrawLabel(labels[i]);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
