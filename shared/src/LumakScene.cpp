/*
 * Keeps a rectangle together with the magnification its coordinates are measured at, and turns it
 * into whole pixels, rescales it to another magnification or overlaps it with a second one. Pixel
 * sizes are differences between two rounded edges, so rectangles that share an edge agree on its
 * pixel.
 */
#include "shared/LumakScene.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

int SaturateToInt(double value)
{
    // NaN passes through clamp unchanged, and casting it to int is undefined.
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, double(INT_MIN), double(INT_MAX)));
}

} // namespace

LumakScene::LumakScene(float x, float y, float width, float height, float magX, float magY)
    : magX(magX), magY(magY), x(x), y(y), width(width), height(height)
{
}

int LumakScene::pixelIndex(float position, float magnification)
{
    const float product = position * magnification;
    return SaturateToInt(double(product) + 0.5);
}

int LumakScene::pixelExtent(float position, float size, float magnification)
{
    // At magnification 1, position 0.4 and size 1.2 give edges 2 and 0, so the extent is 2, though
    // 1.2 alone would round to 1.
    const int64_t end = pixelIndex(position + size, magnification);
    const int64_t first = pixelIndex(position, magnification);
    return static_cast<int>(std::clamp<int64_t>(end - first, INT_MIN, INT_MAX));
}

void LumakScene::normalizeToMag(float newMagX, float newMagY)
{
    // Both ratios need the old magnification, so they are taken before magX and magY are
    // overwritten. Going from 1 to 0.5 doubles the coordinates and keeps the pixels.
    const float scaleX = magX / newMagX;
    const float scaleY = magY / newMagY;
    x *= scaleX;
    width *= scaleX;
    y *= scaleY;
    height *= scaleY;
    magX = newMagX;
    magY = newMagY;
}

bool LumakScene::intersect(const LumakScene& a, const LumakScene& b, LumakScene& out)
{
    const float left = std::max(a.x, b.x);
    const float top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float bottom = std::min(a.y + a.height, b.y + b.height);
    // Disjoint inputs give a negative width or height, which the pixel test below rejects. The
    // result takes a's magnification, so both inputs must share one.
    out = LumakScene(left, top, right - left, bottom - top, a.magX, a.magY);
    return out.pixelHeight() >= 1 && out.pixelWidth() >= 1;
}
