// Brightness and contrast as arcs of the unit circle.

#include <cmath>
#include <numbers>

#include "engine/LumakImageUtils.h"

namespace {

// The arc's angle for a strength: 0 at -1, pi/2 at 1.
float ArcAngle(float strength)
{
    return float((double(strength) + 1.0) * std::numbers::pi * 0.25);
}

// Rounding can take an argument a hair below 0 at the arc's ends (x = 1 with brightness -1), where
// the arc meets the unit circle: the root is 0 there, never NaN.
float RootOfNonNegative(float value)
{
    return sqrtf(value > 0.0f ? value : 0.0f);
}

} // namespace

float LumakImageUtils::Brightness(float x, float b)
{
    if (b == 0.0f)
        return x;
    const float theta = ArcAngle(b);
    const float sn = sinf(theta);
    const float cs = cosf(theta);
    const float y = sn + x * (cs - sn);
    return (cs - RootOfNonNegative(1.0f - y * y)) / (cs - sn);
}

float LumakImageUtils::Contrast(float x, float k)
{
    if (k == 0.0f || !(x > 0.0f) || x == 0.5f)
        return x;
    const float theta = ArcAngle(k);
    const float sn = sinf(theta);
    const float cs = cosf(theta);
    const float d = cs - sn;
    float a;
    float c;
    if (x < 0.5f) {
        a = cs / d * 0.5f;
        c = -sn / d * 0.5f;
    } else {
        a = (cs - 2.0f * sn) / d * 0.5f;
        c = (2.0f * cs - sn) / d * 0.5f;
    }
    const float r = RootOfNonNegative(0.25f / (d * d) - (x - a) * (x - a));
    return double(k) * (double(x) - 0.5) > 0.0 ? c + r : c - r;
}

float LumakImageUtils::BrightnessContrast(float x, float b, float k)
{
    if (k > 0.0f)
        return Contrast(Brightness(x, b), k);
    return Brightness(Contrast(x, k), b);
}
