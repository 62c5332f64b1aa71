/*
 * Draws the scene fitted into a pane, with a red frame around a region of interest. Init in the
 * base class sets the magnification and origin that OnDraw turns into a projection; the scene is
 * drawn first and the frame over it. SetROI takes its magnification from the stored scene, so it
 * belongs after Init, and it does not ask for a redraw.
 */
#include "dialog/LumakNavView.h"

#include <GL/gl.h>

#include "platform/WindowFramebuffer.h"
#include "shared/LumakErrors.h"

int LumakNavView::Init(KV2GLViewMac* view, LumakScene& scene)
{
    // The base logged its failure.
    return LumakGLView::Init(view, scene);
}

int LumakNavView::RefreshFromModel()
{
    if (int err = LumakGLView::RefreshFromModel()) {
        LUMAK_LOG_ERROR(err);
        return err;
    }
    return 0;
}

void LumakNavView::SetROI(LumakScene& scene)
{
    // Only position and size come from the argument; its own magnification is ignored.
    m_roi = LumakScene(scene.x, scene.y, scene.width, scene.height, m_scene.magX, m_scene.magY);
}

void LumakNavView::OnDraw()
{
    LumakGLView::OnDraw();
    if (!m_view)
        return;
    plat::BindWindowFramebuffer();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const int width = GetPaneWidth();
    const int height = GetPaneHeight();
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Bottom and top are swapped so that y grows downwards, as in pane coordinates.
    glOrtho(0, width, height, 0, 1, -1);
    glScalef(m_magnification, m_magnification, 1.0f);
    // The scale above also applies to this shift, hence the division: at 0.5 an origin of 50
    // becomes 100, which lands on pixel 50.
    glTranslatef(float(m_drawOrigin.h) / m_magnification, float(m_drawOrigin.v) / m_magnification, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    DrawScene(m_scene);
    DrawROI();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glFlush();
}

void LumakNavView::DrawROI() const
{
    if (m_roi.pixelWidth() < 1 || m_roi.pixelHeight() < 1)
        return;
    // Edges are rounded rather than the size, so each one falls on a whole unit.
    const float left = float(Round(double(m_roi.x) * m_roi.magX));
    const float top = float(Round(double(m_roi.y) * m_roi.magY));
    const float right = float(Round(double(m_roi.x + m_roi.width) * m_roi.magX));
    const float bottom = float(Round(double(m_roi.y + m_roi.height) * m_roi.magY));
    glColor3f(1, 0, 0);
    glLineWidth(2.0f);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_LINE_LOOP);
    glVertex2f(left, top);
    glVertex2f(right, top);
    glVertex2f(right, bottom);
    glVertex2f(left, bottom);
    glEnd();
    glLineWidth(1.0f);
}
