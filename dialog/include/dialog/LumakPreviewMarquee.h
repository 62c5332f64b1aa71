#pragma once
// The rectangle drawn with the zoom tool: a scene measured from the image's top-left corner, and
// the start point in pixels relative to the draw origin.

#include "shared/LumakGeometry.h"
#include "shared/LumakScene.h"

class LumakPreviewMarquee : public LumakScene {
public:
    void startMarqueeSession(VPoint q);
    // Spans from min(start, q) to max(start, q) pixels on each axis.
    void tickleMarqueeSession(VPoint q);
    // Keeps the marquee when it covers a pixel each way; else an empty rectangle.
    void stopMarqueeSession(VPoint q);
    void draw() const;
    void Reset() { static_cast<LumakScene&>(*this) = LumakScene(); m_start = {}; }

    VPoint m_start{};

private:
    static void TickleAxis(int start, int q, float& position, float& size, float mag);
};
