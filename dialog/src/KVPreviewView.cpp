/*
 * Shows the large preview and turns mouse actions on it into edits of the focus bug or brush
 * strokes. Refreshing copies settings from the model to the renderer and the focus bug; DrawScene
 * then paints the image, the overlay for the current tool and, if wanted, the statistics. Mouse
 * events are converted to image coordinates and routed by the model's tool: focus-bug drags are
 * reported to the message target, while brush drags paint into a renderer layer. A stroke has to
 * be started before it is painted and ended before the next one. A timer keeps the hover state and
 * the picture up to date between mouse events.
 */
#include "dialog/KVPreviewView.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>

#include "engine/KVMainDialogModel.h"
#include "engine/LumakGLDrawUtils.h"
#include "engine/LumakTexLayer.h"
#include "launch/KVLaunchProgress.h"
#include "platform/BitmapFont.h"
#include "shared/LumakErrors.h"
#include "shared/LumakUtils.h"

namespace {

constexpr int kToolZoom = 0;
constexpr int kToolFocusBug = 4;
constexpr int kToolMaskBrush = 5;
constexpr int kToolAutoBrush = 6;
// The host's layers above and below the target, where the host build shows them.
constexpr int kHostLayerAbove = KVRenderer::kHostLayersAbove;
constexpr int kHostLayerBelow = KVRenderer::kHostLayersBelow;

bool OptionHeld()
{
    return LumakUtils::isModifierKeyPressed(kLumakModifierOption);
}

// Passes the code through unchanged, so a caller can log and return in one statement; zero is not
// logged.
int Logged(int err)
{
    if (err)
        LUMAK_LOG_ERROR(err);
    return err;
}

} // namespace

KVPreviewView::KVPreviewView()
{
    // The view answers its tick whenever it comes: its handler side is always ready.
    enabled = true;
}

KVPreviewView::~KVPreviewView()
{
    // The timer was given this view as its handler, so it must stop before the view is gone.
    m_timer.Dispose();
}

KVMainDialogModel* KVPreviewView::Model() const
{
    return static_cast<KVMainDialogModel*>(m_model);
}

int KVPreviewView::Init(KV2GLViewMac* view, LumakScene& scene)
{
    if (int err = LumakPreviewView::Init(view, scene))
        return err;
    if (int err = m_renderer.Init(Model(), this))
        return Logged(err);
    m_focusBug.SetModel(Model());
    m_timer.Init(0.2f, true, this, kTick);
    EnableMouseMovedEvents(true);
    return 0;
}

void KVPreviewView::Dispose()
{
    if (m_view) {
        // The renderer goes first, while the view and its GL context still exist; the base class
        // is disposed after it.
        MakeCurrent();
        m_renderer.Dispose();
    }
    LumakPreviewView::Dispose();
}

int KVPreviewView::RefreshFromModel(int code)
{
    if (int err = LumakPreviewView::RefreshFromModel())
        return err;
    m_renderer.showOriginal = !KVMainDialogModel::m_bShowPreview;
    m_renderer.showMask = KVMainDialogModel::m_bShowAperture;
    if (int err = m_renderer.Refresh(code)) {
        KVLaunchProgress::Hide();
        return Logged(err);
    }
    FocusBugFromModel();
    // The grid is touched only when the mode has changed. Setting it on every refresh would switch
    // off a grid that a mouse press or drag had just turned on in mode 1 or 3.
    if (KVMainDialogModel::m_focusBugGridMode != m_lastGridMode) {
        m_lastGridMode = KVMainDialogModel::m_focusBugGridMode;
        m_focusBug.SetGridFlag(m_lastGridMode == 2);
    }
    PostRedrawMessage();
    return 0;
}

// Sets up a plain picture without checkerboard, mask, auto-brush layer or host layers.
// SetInteractiveFlags sets the same flags again for normal display, so the two must cover the same
// set.
void KVPreviewView::SetRenderFlags(bool fitted, bool opaqueTexels)
{
    m_renderer.SetICCEnabled(fitted);
    m_renderer.checkerboard = false;
    m_renderer.showMask = false;
    m_renderer.showOriginal = false;
    m_renderer.opaqueImageTexels = opaqueTexels;
    m_renderer.SetLayerVisible(KVRenderer::kAutoBrushLayer, false);
    m_renderer.SetLayerVisible(kHostLayerAbove, false);
    m_renderer.SetLayerVisible(kHostLayerBelow, false);
}

void KVPreviewView::SetInteractiveFlags()
{
    m_renderer.SetICCEnabled(true);
    m_renderer.checkerboard = true;
    m_renderer.showMask = KVMainDialogModel::m_bShowAperture;
    m_renderer.showOriginal = !KVMainDialogModel::m_bShowPreview;
    m_renderer.opaqueImageTexels = false;
    m_renderer.SetLayerVisible(KVRenderer::kAutoBrushLayer, m_model->tool == kToolAutoBrush);
    m_renderer.SetLayerVisible(kHostLayerAbove, true);
    m_renderer.SetLayerVisible(kHostLayerBelow, true);
}

void KVPreviewView::FocusBugFromModel()
{
    KVMainDialogModel* model = Model();
    const int i = model->currentFocusBug;
    // Without a valid current bug, the drawn one keeps its earlier values.
    if (i < 0 || i >= KVMainDialogModel::kMaxFocusBugs)
        return;
    m_focusBug.SetApertureAngle(model->ApertureAngle[i]);
    m_focusBug.SetApertureFeatherAmount(model->ApertureFeather[i]);
    // Vignette, blur and opacity are shared by all the bugs; the aperture values are stored per
    // bug and need the index.
    m_focusBug.SetVignetteLightness(model->VignetteLightness);
    m_focusBug.SetApertureWidth(model->ApertureWidth[i]);
    m_focusBug.SetApertureHeight(model->ApertureHeight[i]);
    m_focusBug.SetApertureTiltVector(model->ApertureTiltVector[i]);
    m_focusBug.SetBlurAmount(model->BlurVersion == 1 ? model->BlurAmount : model->BlurAmount2);
    m_focusBug.SetVignetteMidpoint(model->VignetteMidpoint);
    m_focusBug.SetOpacity(KVMainDialogModel::m_bugOpacity);
    // A shape value other than 0 or 1 leaves the shape as it was.
    if (model->ApertureShape[i] == 0)
        m_focusBug.SetShape(KVFocusBug::kRound);
    else if (model->ApertureShape[i] == 1)
        m_focusBug.SetShape(KVFocusBug::kPlanar);
}

int KVPreviewView::DrawScene(LumakScene& scene)
{
    LumakPreviewView::DrawScene(scene);
    glColor4f(0, 0, 0, 1);
    glDisable(GL_SCISSOR_TEST);
    // Smooth when reduced or at 100%, but unfiltered above that, so that single pixels stay
    // visible as squares.
    const int filter = m_magnification <= 1.0f ? GL_LINEAR : GL_NEAREST;
    m_renderer.Draw(scene, filter);
    if (m_showOverlays) {
        const int tool = m_model->tool;
        // The brush outline replaces the focus bugs for the two brush tools; with every other tool
        // the bugs are drawn.
        if (tool == kToolMaskBrush || tool == kToolAutoBrush) {
            const Vec2 c = KVMainDialogModel::m_brushCenter;
            if (int err = m_brush.DrawBrush(m_magnification, VPointf{c.x, c.y}, KVMainDialogModel::m_brushSize,
                                            KVMainDialogModel::m_brushFeather))
                return Logged(err);
        } else {
            DrawFocusBugs();
        }
    }
    if (m_showStatistics)
        DrawStatistics();
    return 0;
}

void KVPreviewView::DrawFocusBugs()
{
    KVMainDialogModel* model = Model();
    glDisable(GL_TEXTURE_2D);
    LumakScene imageScene(m_scene.x, m_scene.y, m_scene.width, m_scene.height, m_magnification, m_magnification);
    for (int i = 0; i < model->focusBugCount && i < KVMainDialogModel::kMaxFocusBugs; ++i) {
        const Vec2 centre = model->GetFocusBugCenter(i);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        // The first scale and the move put the origin on the bug's centre in image pixels. The
        // second scale cancels the zoom and turns y upwards, so the bug keeps its size on screen:
        // at 0.5, a centre at (400, 300) lands at (200, 150), and a length of 10 stays 10 * 2 *
        // 0.5 = 10.
        glScalef(m_magnification, m_magnification, 1.0f);
        glTranslatef(centre.x, centre.y, 0.0f);
        glScalef(1.0f / m_magnification, -1.0f / m_magnification, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        if (i == model->currentFocusBug)
            m_focusBug.Draw(imageScene);
        else
            m_focusBug.DrawMarker();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
}

void KVPreviewView::DrawStatistics()
{
    const auto [tiles, bytes] = m_renderer.GetStatistics();
    char text[128];
    std::snprintf(text, sizeof text, "%d resident tiles, %.2f MB VRAM used", int(tiles),
                  double(bytes) / 1048576.0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit becomes one viewport pixel, so the text sits 10 pixels from the lower left corner
    // at any zoom. The saved projection is restored afterwards.
    glOrtho(0, GetViewportWidth(), 0, GetViewportHeight(), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    static const float kWhite[4] = {1, 1, 1, 1};
    static const float kBox[4] = {0, 0, 0, 0.65f};
    LumakGLDrawUtils::drawFramedText(10, 10, text, plat::BitmapHelvetica10(), kWhite, kBox);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// The message number is not looked at, so whatever arrives here is handled as a tick.
long KVPreviewView::HandleMessage(int, long, double)
{
    // The tick: Option switches the hovered body between move and tilt without a mouse move.
    const int hover = m_focusBug.GetActivePart();
    const bool option = OptionHeld();
    if (hover == KVFocusBug::kTiltHandle && !option)
        m_focusBug.SetActivePart(KVFocusBug::kBody);
    else if (hover == KVFocusBug::kBody && option)
        m_focusBug.SetActivePart(KVFocusBug::kTiltHandle);
    PostRedrawMessage();
    return 0;
}

void KVPreviewView::SendToTarget(int message, long value, double extra)
{
    if (m_messageTarget)
        m_messageTarget->HandleMessage(message, value, extra);
}

VPoint KVPreviewView::ImagePoint(VPoint p) const
{
    // The point was passed by value, so the caller's own copy stays in view coordinates.
    LocalToImagePoint(&p);
    return p;
}

// Gives the pointer's offset from the bug's centre in screen pixels with y upwards, the same units
// DrawFocusBugs sets up, so hits match what is drawn. At zoom 2, a centre at (100, 80) and a
// pointer at image position (110, 70) give (20, 20).
Vec2 KVPreviewView::BugRelative(VPoint p) const
{
    const VPoint image = ImagePoint(p);
    const Vec2 c = Model()->GetFocusBugCenter(-1);
    const int dx = image.h - Round(c.x);
    const int dy = Round(c.y) - image.v;
    return {float(Round(double(dx) * m_magnification)), float(Round(double(dy) * m_magnification))};
}

// The x member therefore holds the vertical position and y the horizontal one. The code that
// builds a VPointf from x and y depends on this order, unlike m_anchor, which holds the horizontal
// position first.
void KVPreviewView::SetBrushCenter(VPoint p) const
{
    // Vertical first.
    const VPoint image = ImagePoint(p);
    KVMainDialogModel::m_brushCenter = {float(image.v), float(image.h)};
}

void KVPreviewView::FocusBugDown(VPoint p)
{
    KVMainDialogModel* model = Model();
    const Vec2 d = BugRelative(p);
    m_grabbedPart = m_focusBug.HitTest(d.x, d.y);
    if (m_grabbedPart >= KVFocusBug::kFirstMarker) {
        // Markers are numbered in the reverse order of the bugs. With 3 bugs, kFirstMarker selects
        // bug 2 and kFirstMarker + 2 selects bug 0. The part then becomes the body, so the same
        // press can go on to drag the bug.
        SendToTarget(kSelectBug, (model->focusBugCount - 1) - (m_grabbedPart - KVFocusBug::kFirstMarker), 1.0);
        m_grabbedPart = KVFocusBug::kBody;
    }
    m_focusBug.SetActivePart(m_grabbedPart);
    if (m_grabbedPart == KVFocusBug::kBody) {
        const VPoint image = ImagePoint(p);
        m_anchor = {float(image.h), float(image.v)};
    }
    // Mode 1 shows the grid while the button is down, mode 2 keeps it on, and mode 3 shows it
    // during a tilt with Option held. The drag and release handlers complete these rules.
    const int grid = KVMainDialogModel::m_focusBugGridMode;
    if (grid == 1 || grid == 2)
        m_focusBug.SetGridFlag(true);
}

void KVPreviewView::FocusBugDragged(VPoint p)
{
    if (m_grabbedPart == KVFocusBug::kNothing)
        return;
    KVMainDialogModel* model = Model();
    const Vec2 d = BugRelative(p);
    // The tick may have switched the active part between body and tilt handle since the last
    // event; what was grabbed at the press decides for the whole drag.
    m_focusBug.SetActivePart(m_grabbedPart);
    m_focusBug.Tickle(d.x, d.y);
    switch (m_grabbedPart) {
    case KVFocusBug::kVignetteAntenna: SendToTarget(kVignetteAntennaDragged); break;
    case KVFocusBug::kBlurAntenna: SendToTarget(kBlurAntennaDragged); break;
    case KVFocusBug::kLeftLeg:
    case KVFocusBug::kTopLeg:
    case KVFocusBug::kRightLeg:
    case KVFocusBug::kBottomLeg: SendToTarget(kLegDragged); break;
    case KVFocusBug::kTiltHandle: SendToTarget(kTiltDragged); break;
    case KVFocusBug::kBody: {
        const VPoint image = ImagePoint(p);
        const Vec2 c = model->GetFocusBugCenter(-1);
        // Moves by the distance since the last event, so the bug does not jump to the pointer. A
        // centre at (100, 100), an anchor at (110, 105) and a pointer at (115, 105) give (105,
        // 100); the anchor then follows the pointer.
        model->SetFocusBugCenter({c.x + float(image.h) - m_anchor.x, c.y + float(image.v) - m_anchor.y}, -1);
        m_anchor = {float(image.h), float(image.v)};
        SendToTarget(kBugMoved);
        break;
    }
    // The opacity travels as a whole percentage, so 0.5 is sent as 50.
    case KVFocusBug::kRim: SendToTarget(kRimTurned, long(m_focusBug.GetOpacity() * 100.0f)); break;
    default: break;
    }
    if (KVMainDialogModel::m_focusBugGridMode == 3)
        m_focusBug.SetGridFlag(m_focusBug.GetActivePart() == KVFocusBug::kTiltHandle && OptionHeld());
}

void KVPreviewView::OnMouseDown(LumakMouse& mouse)
{
    VPoint p{mouse.v, mouse.h};
    LumakPreviewView::OnMouseDown(p);
    const int tool = m_model->tool;
    if (tool == kToolFocusBug) {
        FocusBugDown(p);
    } else if (tool == kToolMaskBrush || tool == kToolAutoBrush) {
        SetBrushCenter(p);
        StartBrushStroke();
        // Paints at once, so that a click without a drag also leaves a mark.
        BrushStroke();
    }
}

void KVPreviewView::OnMouseDragged(LumakMouse& mouse)
{
    VPoint p{mouse.v, mouse.h};
    LumakPreviewView::OnMouseDragged(p);
    const int tool = m_model->tool;
    if (tool == kToolFocusBug) {
        FocusBugDragged(p);
    } else if (tool == kToolMaskBrush || tool == kToolAutoBrush) {
        SetBrushCenter(p);
        BrushStroke();
    }
}

void KVPreviewView::OnMouseUp(LumakMouse& mouse)
{
    VPoint p{mouse.v, mouse.h};
    LumakPreviewView::OnMouseUp(p);
    const int tool = m_model->tool;
    if (tool == kToolFocusBug) {
        const int grid = KVMainDialogModel::m_focusBugGridMode;
        if (grid == 2)
            m_focusBug.SetGridFlag(true);
        else if (grid == 1 || grid == 3)
            m_focusBug.SetGridFlag(false);
    } else if (tool == kToolMaskBrush || tool == kToolAutoBrush) {
        EndBrushStroke();
    }
}

void KVPreviewView::OnMouseMoved(LumakMouse& mouse)
{
    VPoint p{mouse.v, mouse.h};
    LumakPreviewView::OnMouseMoved(p);
    // Updated for every tool, so the brush outline is already in place when a brush tool is
    // chosen.
    SetBrushCenter(p);
    const int tool = m_model->tool;
    if (tool == kToolFocusBug) {
        const Vec2 d = BugRelative(p);
        m_focusBug.HitTest(d.x, d.y);
    } else if (tool == kToolMaskBrush || tool == kToolAutoBrush) {
        PostRedrawMessage();
    }
}

int KVPreviewView::StartBrushStroke()
{
    // A layer still set here means that the previous stroke was not ended.
    if (m_strokeLayer)
        return Logged(1003);
    KVMainDialogModel* model = Model();
    LumakPSImageCache* cache = nullptr;
    int layerId = KVRenderer::kLensBlurLayer;
    if (m_model->tool == kToolAutoBrush) {
        if (int err = model->NewAutoBrushCache(cache))
            return Logged(err);
        RefreshFromModel(8);
        layerId = KVRenderer::kAutoBrushLayer;
    } else {
        if (int err = model->NewMaskBrushCache(cache))
            return Logged(err);
        RefreshFromModel(KVRenderer::kRefreshBrushMask);
    }
    // Looked up only after the refresh, which gives the renderer the chance to take in the new
    // cache. The mask brush works on the lens blur layer, the auto brush on its own.
    LumakTexLayer* stroke = m_renderer.FindLayer(layerId);
    if (!stroke)
        return Logged(1016);
    m_strokeLayer = stroke;
    m_sourceLayer = m_renderer.FindLayer(KVRenderer::kOriginalLayer);
    // The lens blur reads the mask this far around a pixel, in level-0 pixels.
    const float amount = model->BlurVersion == 1 ? model->BlurAmount : model->BlurAmount2;
    // Scales with the longer side: an amount of 1 on a 4000 by 3000 image gives 1 * 0.05 * 4000 =
    // 200 pixels.
    m_brush.SetBlurReach(amount * 0.05f * std::max(model->scene.width, model->scene.height));
    return Logged(m_brush.StartBrushStroke(stroke, LumakTexLayer::GetTextureMipMap(GL_TEXTURE4),
                                           LumakTexLayer::GetRegidentTextureTileList(GL_TEXTURE4),
                                           KVMainDialogModel::m_maskMode));
}

int KVPreviewView::BrushStroke()
{
    if (!m_strokeLayer || !m_sourceLayer)
        return Logged(1016);
    // Mouse events arrive outside drawing, when another view's GL context may be current.
    MakeCurrent();
    const Vec2 c = KVMainDialogModel::m_brushCenter;
    m_brush.SetBrush(VPointf{c.x, c.y}, KVMainDialogModel::m_brushSize, KVMainDialogModel::m_brushFeather,
                     KVMainDialogModel::m_brushOpacity);
    // The level on display is painted first. When that is a reduced one, the stroke is repeated at
    // level 0 so that the full-size data receives it too; at level 0 one pass is enough.
    const int level = m_sourceLayer->GetCurrentLevel();
    if (int err = m_brush.DrawBrushStroke(level))
        return Logged(err);
    if (level > 0)
        return Logged(m_brush.DrawBrushStroke(0));
    return 0;
}

void KVPreviewView::EndBrushStroke()
{
    // Both pointers were borrowed from the renderer, so they are cleared and not deleted. Clearing
    // the stroke layer is also what allows the next StartBrushStroke.
    m_strokeLayer = nullptr;
    m_sourceLayer = nullptr;
    m_brush.EndBrushStroke();
}
