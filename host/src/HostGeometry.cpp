/*
 * Does the host's rectangle and point arithmetic on 16-bit and 32-bit coordinates. The Lower and
 * Raise families, for numbers, points and rectangles, end in Divide and differ in the direction of
 * rounding. CenterRect moves a rectangle by whole units, while FitRect scales in floating point
 * and rounds at the end.
 */
#include "host/HostGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shared/LumakUtils.h"

namespace {

// Rounds toward negative (down) or positive (up) infinity; 64-bit, so no quotient overflows.
int32_t Divide(int32_t value, int32_t factor, bool roundUp)
{
    // A zero factor returns the value unchanged instead of dividing by zero.
    if (factor == 0)
        return value;
    const int64_t numerator = value;
    // Integer division truncates toward zero, so just an inexact quotient on the wrong side needs
    // a step. -7 by 2 gives -3, which lowers to -4 and raises to -3; 7 by 2 gives 3, which lowers
    // to 3 and raises to 4.
    int64_t quotient = numerator / factor;
    const bool inexact = numerator % factor != 0;
    const bool positive = (numerator < 0) == (factor < 0);
    if (inexact && roundUp && positive)
        ++quotient;
    if (inexact && !roundUp && !positive)
        --quotient;
    return int32_t(quotient);
}

void DividePoint(PIPoint16& point, int32_t factor, bool roundUp)
{
    point.v = int16_t(Divide(point.v, factor, roundUp));
    point.h = int16_t(Divide(point.h, factor, roundUp));
}

void DivideRect(Rect16& rect, int32_t factor, bool roundUp)
{
    rect.top = int16_t(Divide(rect.top, factor, roundUp));
    rect.left = int16_t(Divide(rect.left, factor, roundUp));
    rect.bottom = int16_t(Divide(rect.bottom, factor, roundUp));
    rect.right = int16_t(Divide(rect.right, factor, roundUp));
}

int16_t NearestCoordinate(double value)
{
    // Clamping before the conversion keeps the cast from wrapping: 40000 becomes 32767.
    constexpr double kMin = std::numeric_limits<int16_t>::min();
    constexpr double kMax = std::numeric_limits<int16_t>::max();
    return int16_t(std::lround(std::clamp(value, kMin, kMax)));
}

} // namespace

void RectToVRect(const Rect16& rect, VRect& out)
{
    out = {rect.top, rect.left, rect.bottom, rect.right};
}

void VRectToRect(const VRect& vrect, Rect16& out)
{
    out = {int16_t(vrect.top), int16_t(vrect.left), int16_t(vrect.bottom), int16_t(vrect.right)};
}

void OffsetRect(VRect& rect, int32_t dh, int32_t dv) { LumakUtils::offsetRect(rect, dh, dv); }

bool SectRect(const VRect& a, const VRect& b, VRect& out)
{
    return LumakUtils::intersectRect(a, b, out);
}

void AddRect(const Rect16& a, const Rect16& b, Rect16& out)
{
    out = {int16_t(a.top + b.top), int16_t(a.left + b.left), int16_t(a.bottom + b.bottom),
           int16_t(a.right + b.right)};
}

void SubRect(const Rect16& a, const Rect16& b, Rect16& out)
{
    out = {int16_t(a.top - b.top), int16_t(a.left - b.left), int16_t(a.bottom - b.bottom),
           int16_t(a.right - b.right)};
}

bool RectInRect(const Rect16& a, const Rect16& b)
{
    // Shared edges count as inside, so a rectangle lies within itself.
    return a.top >= b.top && a.left >= b.left && a.bottom <= b.bottom && a.right <= b.right;
}

void CenterRect(Rect16& rect, const Rect16& bounds)
{
    // The sum of two opposite edges is twice the centre, so half the difference is the shift.
    // Edges 0 and 3 in bounds 0 to 10 give 7 / 2, lowered to 3, and end at 3 and 6.
    const int32_t dv = Lower((bounds.top + bounds.bottom) - (rect.top + rect.bottom), 2);
    const int32_t dh = Lower((bounds.left + bounds.right) - (rect.left + rect.right), 2);
    LumakUtils::offsetRect(rect, dh, dv);
}

void FitRect(Rect16& rect, const Rect16& bounds)
{
    const double height = rect.bottom - rect.top;
    const double width = rect.right - rect.left;
    // A side below one unit leaves the rectangle as it is and keeps the divisions below away from
    // zero.
    if (height < 1 || width < 1)
        return;
    // The smaller ratio makes both sides fit: 100 high by 200 wide in 50 by 50 gives 0.25, hence
    // 25 by 50.
    const double scale =
        std::min((bounds.bottom - bounds.top) / height, (bounds.right - bounds.left) / width);
    // Scaling moves the centre too, so the shift starts from the scaled edges.
    const double dv = ((bounds.top + bounds.bottom) - (rect.top + rect.bottom) * scale) / 2;
    const double dh = ((bounds.left + bounds.right) - (rect.left + rect.right) * scale) / 2;
    rect = {NearestCoordinate(rect.top * scale + dv), NearestCoordinate(rect.left * scale + dh),
            NearestCoordinate(rect.bottom * scale + dv),
            NearestCoordinate(rect.right * scale + dh)};
}

int32_t Lower(int32_t value, int32_t factor) { return Divide(value, factor, false); }

void LowerPoint(PIPoint16& point, int32_t factor) { DividePoint(point, factor, false); }

void LowerRect(Rect16& rect, int32_t factor) { DivideRect(rect, factor, false); }

int32_t Raise(int32_t value, int32_t factor) { return Divide(value, factor, true); }

void RaisePoint(PIPoint16& point, int32_t factor) { DividePoint(point, factor, true); }

void RaiseRect(Rect16& rect, int32_t factor) { DivideRect(rect, factor, true); }
