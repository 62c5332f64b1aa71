/*
 * Draws the small navigator picture of the whole image, fitted to its pane and centred there. Init
 * and Refit set the scale; a resize only marks the image layers as outdated, and DrawScene
 * rescales them once the view is expanded. RefreshFromModel asks for the original without the
 * mask, whatever the main preview shows.
 */
#include "dialog/KVNavView.h"

#include <GL/gl.h>

#include <algorithm>

#include "engine/KVMainDialogModel.h"
#include "launch/KVLaunchProgress.h"
#include "shared/LumakErrors.h"

KVNavView::~KVNavView()
{
    m_expanded = false;
}

int KVNavView::Init(KV2GLViewMac* view, LumakScene& scene)
{
    if (int err = LumakNavView::Init(view, scene))
        return err;
    const float m = FitMagnification();
    m_scene.magX = m_scene.magY = m;
    // Layers built from copies reduced to the navigator's size, without the effect layers.
    m_renderer.effectLayers = false;
    m_renderer.SetImageScale(m);
    return m_renderer.Init(static_cast<KVMainDialogModel*>(m_model), this);
}

float KVNavView::FitMagnification() const
{
    // A pane of 200 by 150 and an image of 4000 by 2000 give min(1, 0.05, 0.075) * 0.99 = 0.0495,
    // so the picture is 198 pixels wide. The 1.0 keeps small images from being enlarged.
    return std::min({1.0f, float(GetPaneWidth()) / m_scene.width, float(GetPaneHeight()) / m_scene.height}) * 0.99f;
}

int KVNavView::RefreshFromModel()
{
    if (int err = LumakNavView::RefreshFromModel())
        return err;
    m_renderer.launchProgress = false;
    m_renderer.showOriginal = true;
    m_renderer.showMask = false;
    if (int err = m_renderer.Refresh(15)) {
        KVLaunchProgress::Hide();
        LUMAK_LOG_ERROR(err);
        return err;
    }
    CenterInPane();
    m_magnification = 1.0f;
    PostRedrawMessage();
    return 0;
}

void KVNavView::OnSize()
{
    LumakNavView::OnSize();
    Refit();
    CenterInPane();
    PostRedrawMessage();
}

void KVNavView::Refit()
{
    if (GetPaneWidth() <= 0 || GetPaneHeight() <= 0 || m_scene.pixelWidth() <= 0)
        return;
    const float m = FitMagnification();
    if (m == m_scene.magX)
        return;
    m_scene.magX = m_scene.magY = m;
    SetROI(m_roi);
    // A live resize sends many sizes between two draws: the layers are made once, at the draw.
    m_rescalePending = true;
}

void KVNavView::CenterInPane()
{
    // The added 1 rounds an odd gap up: pane 200 and picture 197 give (201 - 197) / 2 = 2.
    m_drawOrigin.h = (GetPaneWidth() + 1 - m_scene.pixelWidth()) / 2;
    m_drawOrigin.v = (GetPaneHeight() + 1 - m_scene.pixelHeight()) / 2;
}

int KVNavView::DrawScene(LumakScene& scene)
{
    // Copied before the base class receives the scene by reference. Magnification 1 is right for
    // the renderer because its layers are already reduced to the navigator's size.
    LumakScene copy = scene;
    copy.normalizeToMag(1.0f, 1.0f);
    if (int err = LumakNavView::DrawScene(scene)) {
        LUMAK_LOG_ERROR(err);
        return err;
    }
    if (!m_expanded)
        return 0;
    if (m_rescalePending) {
        // Once: a failure is logged and returned, not repeated on every draw.
        m_rescalePending = false;
        if (int err = m_renderer.RescaleImageLayers(m_scene.magX)) {
            LUMAK_LOG_ERROR(err);
            return err;
        }
    }
    m_renderer.Draw(copy, GL_LINEAR);
    return 0;
}

void KVNavView::Dispose()
{
    if (m_view) {
        // The renderer's GL objects have to be released with this view's context current.
        MakeCurrent();
        m_renderer.Dispose();
    }
}
