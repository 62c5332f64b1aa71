/*
 * Decides whether a point lies close to another point or to a line segment, with coordinate
 * distances multiplied by scale before they meet the tolerance. The larger of slop and scale is
 * the tolerance.
 */
#include "host/HostHitTest.h"

#include <algorithm>

namespace {

bool WithinTolerance(int32_t distance, int32_t tolerance)
{
    // The lower end is exclusive: with a tolerance of 4, a distance of 4 is near and -4 is not.
    return distance > -tolerance && distance <= tolerance;
}

// The segment's extent on one axis, widened by the tolerance, holds the point's coordinate.
bool WithinExtent(int32_t point, int32_t a, int32_t b, int32_t scale, int32_t tolerance)
{
    return (std::min(a, b) - point) * scale <= tolerance &&
           (std::max(a, b) - point) * scale >= -tolerance;
}

bool WithinSquaredTolerance(double distance, double scale, double tolerance)
{
    return distance * distance * scale * scale <= tolerance * tolerance;
}

} // namespace

bool NearThePoint(PIPoint16 p, PIPoint16 q, int16_t slop, int16_t scale)
{
    const int32_t tolerance = std::max(slop, scale);
    const auto dh = int16_t((q.h - p.h) * scale);
    const auto dv = int16_t((q.v - p.v) * scale);
    return WithinTolerance(dh, tolerance) && WithinTolerance(dv, tolerance);
}

bool NearTheLine(PIPoint16 p, PIPoint16 a, PIPoint16 b, int16_t slop, int16_t scale)
{
    const int32_t tolerance = std::max(slop, scale);
    // The formulas below describe an endless line, so points beyond the segment's ends must drop
    // out first.
    if (!WithinExtent(p.h, a.h, b.h, scale, tolerance) ||
        !WithinExtent(p.v, a.v, b.v, scale, tolerance))
        return false;
    // Vertical and horizontal segments go separately, since one would divide by zero for the slope
    // and the other by the slope.
    if (a.h == b.h)
        return WithinTolerance((a.h - p.h) * scale, tolerance);
    if (a.v == b.v)
        return WithinTolerance((a.v - p.v) * scale, tolerance);
    const double slope = double(a.v - b.v) / double(a.h - b.h);
    const double intercept = a.v - a.h * slope;
    // Either distance is enough: beside a steep line the vertical one is large even when the point
    // is close.
    return WithinSquaredTolerance(p.h * slope + intercept - p.v, scale, tolerance) ||
           WithinSquaredTolerance((p.v - intercept) / slope - p.h, scale, tolerance);
}
