/*
 * Follows a rectangle dragged with the mouse and draws it as a translucent overlay. Points arrive
 * in pixels and are stored divided by magX and magY, so these must be set before a session starts.
 * Stopping clears a rectangle smaller than a pixel.
 */
#include "dialog/LumakPreviewMarquee.h"

#include <GL/gl.h>

#include <algorithm>

void LumakPreviewMarquee::startMarqueeSession(VPoint q)
{
    m_start = q;
    x = float(q.h) / magX;
    y = float(q.v) / magY;
    width = height = 0.0f;
}

void LumakPreviewMarquee::TickleAxis(int start, int q, float& position, float& size, float mag)
{
    const float newPosition = float(std::min(start, q)) / mag;
    // Moves the near edge while the far one stays. With start 10, q 30 and mag 2, position is 5
    // and size ends at (30 - 10) / 2 = 10.
    size -= newPosition - position;
    position = newPosition;
    size += float(std::max(start, q) - pixelIndex(position + size, mag)) / mag;
}

void LumakPreviewMarquee::tickleMarqueeSession(VPoint q)
{
    TickleAxis(m_start.h, q.h, x, width, magX);
    TickleAxis(m_start.v, q.v, y, height, magY);
}

void LumakPreviewMarquee::stopMarqueeSession(VPoint)
{
    if (pixelWidth() >= 1 && pixelHeight() >= 1)
        return;
    x = y = width = height = 0.0f;
}

void LumakPreviewMarquee::draw() const
{
    if (pixelWidth() < 1 || pixelHeight() < 1)
        return;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 0.3f);
    glBegin(GL_QUADS);
    glVertex2f(x, y);
    glVertex2f(x + width, y);
    glVertex2f(x + width, y + height);
    glVertex2f(x, y + height);
    glEnd();
    glDisable(GL_BLEND);
}
