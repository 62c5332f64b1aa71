/*
 * Collects stateless helpers for rectangles, number conversion, zoom steps, byte order and a few
 * platform services. The rectangle functions for the integer types forward to shared templates,
 * which compute in int or wider and narrow back to the field type. Conversions from floating point
 * to integer saturate instead of overflowing. The one piece of data is the zoom table, which the
 * step search relies on being sorted.
 */
#include "shared/LumakUtils.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

#include "platform/ModifierKeys.h"
#include "platform/OpenWithDefaultApp.h"
#include "platform/SystemInfo.h"

// Must stay in ascending order, because calcNextIntegralMag searches it by bisection. The entry
// count must match kZoomStepCount: missing entries would be zeros at the end and break the order.
const float LumakUtils::kZoomSteps[kZoomStepCount] = {
    0.001f,  0.002f, 0.003f, 0.004f, 0.005f, 0.0066f, 0.01f,   0.015f, 0.02f, 0.04f, 0.05f, 0.0625f,
    0.0833f, 0.125f, 0.166f, 0.25f,  0.333f, 0.5f,    0.6666f, 1.0f,   2.0f,  3.0f,  4.0f,  5.0f,
    6.0f,    7.0f,   8.0f,   9.0f,   10.0f,  11.0f,   12.0f,   13.0f,  14.0f, 15.0f, 16.0f,
};

namespace {

// Truncates toward zero, saturating at the integer's range; NaN gives 0.
template <class Int, class Real>
Int TruncateSaturated(Real value)
{
    // NaN fails both range comparisons and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<Real>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    // As a float, the largest 32-bit integer rounds up to 2147483648, which no longer fits. The
    // comparison with >= catches that value too.
    if (value >= static_cast<Real>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

template <class Rect>
void OffsetRect(Rect& r, int dh, int dv)
{
    using Field = decltype(r.left);
    r.left = static_cast<Field>(r.left + dh);
    r.right = static_cast<Field>(r.right + dh);
    r.top = static_cast<Field>(r.top + dv);
    r.bottom = static_cast<Field>(r.bottom + dv);
}

template <class Rect>
void InflateRect(Rect& r, int dLeft, int dTop, int dRight, int dBottom)
{
    using Field = decltype(r.left);
    // Positive amounts push each side outward and negative ones pull it in. A left of 10 and right
    // of 20 with dLeft 2 and dRight 3 become 8 and 23.
    r.left = static_cast<Field>(r.left - dLeft);
    r.top = static_cast<Field>(r.top - dTop);
    r.right = static_cast<Field>(r.right + dRight);
    r.bottom = static_cast<Field>(r.bottom + dBottom);
}

template <class Rect>
bool IntersectRect(const Rect& a, const Rect& b, Rect& result)
{
    // The braces follow the field order top, left, bottom, right. The overlap is built in a local
    // first, so `result` may be the same object as `a` or `b`.
    const Rect overlap{std::max(a.top, b.top), std::max(a.left, b.left),
                       std::min(a.bottom, b.bottom), std::min(a.right, b.right)};
    // Strict comparisons: rectangles that merely touch along an edge do not intersect, and the
    // result is then all zeros.
    const bool nonEmpty = overlap.left < overlap.right && overlap.top < overlap.bottom;
    result = nonEmpty ? overlap : Rect{};
    return nonEmpty;
}

// Widened arithmetic, so that a slop at the edge of the integer range cannot overflow.
template <class Coordinate, class Rect>
bool PointInRect(Coordinate h, Coordinate v, const Rect& r, int slop)
{
    using Wide = std::conditional_t<std::is_floating_point_v<Coordinate>, double, int64_t>;
    const Wide s = slop;
    // All four edges count as inside, right and bottom included. With a left edge of 10 and a slop
    // of 2, h = 8 still hits; a negative slop shrinks the area.
    return Wide(r.left) - s <= Wide(h) && Wide(h) <= Wide(r.right) + s &&
           Wide(r.top) - s <= Wide(v) && Wide(v) <= Wide(r.bottom) + s;
}

template <class T>
T ReverseBytes(T value)
{
    // Working on a byte array reverses any type of this size without arithmetic on it,
    // floating-point values included. 0x1234 becomes 0x3412.
    auto bytes = std::bit_cast<std::array<std::byte, sizeof(T)>>(value);
    std::reverse(bytes.begin(), bytes.end());
    return std::bit_cast<T>(bytes);
}

} // namespace

int LumakUtils::rectWidth(const VRect& r) { return r.right - r.left; }

int LumakUtils::rectHeight(const VRect& r) { return r.bottom - r.top; }

VPoint LumakUtils::rectCenter(const VRect& r)
{
    // The sum is widened because two large edges can exceed 32 bits. The vertical coordinate comes
    // first in VPoint, and halves are cut toward zero.
    return {static_cast<int32_t>((int64_t(r.top) + r.bottom) / 2),
            static_cast<int32_t>((int64_t(r.left) + r.right) / 2)};
}

bool LumakUtils::isRectEmpty(const VRect& r) { return r.right <= r.left || r.bottom <= r.top; }

void LumakUtils::emptyRect(VRect& r) { r = VRect{}; }

void LumakUtils::copyRect(VRect& destination, const VRect& source) { destination = source; }

void LumakUtils::offsetRect(VRect& r, int dh, int dv) { OffsetRect(r, dh, dv); }

void LumakUtils::offsetRect(Rect16& r, int dh, int dv) { OffsetRect(r, dh, dv); }

void LumakUtils::inflateRect(VRect& r, int dLeft, int dTop, int dRight, int dBottom)
{
    InflateRect(r, dLeft, dTop, dRight, dBottom);
}

void LumakUtils::inflateRect(Rect16& r, int dLeft, int dTop, int dRight, int dBottom)
{
    InflateRect(r, dLeft, dTop, dRight, dBottom);
}

void LumakUtils::inflateRect(VRect& r, int dh, int dv) { InflateRect(r, dh, dv, dh, dv); }

void LumakUtils::inflateRect(Rect16& r, int dh, int dv) { InflateRect(r, dh, dv, dh, dv); }

bool LumakUtils::intersectRect(const VRect& a, const VRect& b, VRect& result)
{
    return IntersectRect(a, b, result);
}

bool LumakUtils::intersectRect(const Rect16& a, const Rect16& b, Rect16& result)
{
    return IntersectRect(a, b, result);
}

bool LumakUtils::pointInRect(VPoint p, const VRect& r, int slop)
{
    return PointInRect(p.h, p.v, r, slop);
}

bool LumakUtils::pointInRectf(VPoint p, const VRectf& r, int slop)
{
    return PointInRect(float(p.h), float(p.v), r, slop);
}

bool LumakUtils::pointInRectf(Vec2 p, const VRectf& r, int slop)
{
    return PointInRect(p.x, p.y, r, slop);
}

int LumakUtils::generatePCode(const VRect& a, const VRect& b)
{
    // One bit for each side on which b lies strictly inside a: 8 left, 4 top, 2 right, 1 bottom.
    // Equal rectangles give 0, and b inside a on all sides gives 15.
    return (b.left > a.left ? 8 : 0) | (b.top > a.top ? 4 : 0) | (b.right < a.right ? 2 : 0) |
           (b.bottom < a.bottom ? 1 : 0);
}

// The value has 16 fraction bits: 98304 stands for 1.5.
double LumakUtils::fixed2double(int32_t value) { return std::ldexp(double(value), -16); }

int32_t LumakUtils::double2fixed(double value)
{
    // 1.5 becomes 98304. An input of 40000 scales beyond the 32-bit range and yields the largest
    // value instead of wrapping.
    return TruncateSaturated<int32_t>(value * 65536.0);
}

bool LumakUtils::isEqual(double a, double b, double epsilon) { return std::fabs(a - b) <= epsilon; }

double LumakUtils::roundTo(double value, int decimals)
{
    // The C locale's text, whatever the user's locale: a decimal comma must not stop the read-back.
    // 100 decimals and the 309 digits of the largest double fit the buffer.
    constexpr int kMaxDecimals = 100;
    char text[512];
    // Rounding is decided by the exact binary value, not by its usual decimal spelling: 1.005 is
    // stored slightly below that number, so two decimals give 1.0. Negative decimals count as 0.
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed,
                                       std::clamp(decimals, 0, kMaxDecimals));
    if (written.ec != std::errc())
        return value;
    double rounded = value;
    std::from_chars(text, written.ptr, rounded);
    return rounded;
}

float LumakUtils::roundTo(float value, int decimals)
{
    return static_cast<float>(roundTo(double(value), decimals));
}

int LumakUtils::snapToModulo(int value, int modulus)
{
    if (modulus == 0)
        return value;
    // Widened because INT_MIN % -1 overflows in int.
    const int64_t wideValue = value;
    if (wideValue % modulus == 0)
        return value;
    // For a positive value this moves up to the next multiple: 7 with modulus 5 gives (1 + 1) * 5
    // = 10.
    return static_cast<int>((wideValue / modulus + 1) * modulus);
}

// Level 0 is full size and each level halves it: 0.25 gives 2, and 0.3 gives 1 because the
// fraction is cut. Zero saturates at the largest int, and a negative magnification gives 0 by way
// of NaN.
int LumakUtils::magToLevel(float magnification)
{
    // log2f is exact at powers of two, so every level boundary lands on its integer.
    return TruncateSaturated<int>(-std::log2(magnification));
}

float LumakUtils::levelToMag(int level)
{
    // Beyond +-255 the float has long under- or overflowed; the clamp keeps the negation defined.
    return std::ldexp(1.0f, -std::clamp(level, -255, 255));
}

float LumakUtils::calcNextIntegralMag(float magnification, float minMag, float maxMag,
                                      ZoomDirection direction)
{
    const float* first = std::begin(kZoomSteps);
    const float* last = std::end(kZoomSteps);
    float step = magnification;
    if (direction == kZoomIn) {
        // Finds the first step strictly above, so standing on a step still advances: 1.0 leads to
        // 2.0, and 0.75 to 1.0.
        const float* larger = std::upper_bound(first, last, magnification);
        step = larger == last ? kZoomSteps[kZoomStepCount - 1] : *larger;
    } else if (direction == kZoomOut) {
        // Finds the first step not below; the entry before it is strictly smaller. Both 1.0 and
        // 0.75 lead to 0.6666.
        const float* notSmaller = std::lower_bound(first, last, magnification);
        step = notSmaller == first ? kZoomSteps[0] : *(notSmaller - 1);
    }
    // Limits apply to every direction, also to one that is neither in nor out. If they contradict
    // each other, minMag wins because it is applied last.
    return std::max(std::min(step, maxMag), minMag);
}

bool LumakUtils::isLittleEndian() { return std::endian::native == std::endian::little; }

bool LumakUtils::isBigEndian() { return std::endian::native == std::endian::big; }

// The swaps are unconditional: the caller decides from the machine's byte order whether one is
// needed. Swapping twice restores the value.
uint16_t LumakUtils::byteSwap(uint16_t value) { return ReverseBytes(value); }

int16_t LumakUtils::byteSwap(int16_t value) { return ReverseBytes(value); }

float LumakUtils::byteSwap(float value) { return ReverseBytes(value); }

uint64_t LumakUtils::byteSwap(uint64_t value) { return ReverseBytes(value); }

int64_t LumakUtils::byteSwap(int64_t value) { return ReverseBytes(value); }

double LumakUtils::byteSwap(double value) { return ReverseBytes(value); }

int LumakUtils::modifierKeys()
{
    // Translates platform key bits into this program's own. Held keys without a row are dropped,
    // so supporting another key means adding one here.
    struct KeyMapping {
        uint32_t platformKey;
        LumakModifierKey key;
    };
    static constexpr KeyMapping kMappings[] = {
        {plat::kModifierCommand, kLumakModifierCommand},
        {plat::kModifierShift, kLumakModifierShift},
        {plat::kModifierOption, kLumakModifierOption},
    };
    const uint32_t held = plat::CurrentModifierKeys();
    int keys = 0;
    for (const KeyMapping& mapping : kMappings)
        if (held & mapping.platformKey)
            keys |= mapping.key;
    return keys;
}

// One of the asked keys is enough; they need not all be held. Asking for 0 gives false.
bool LumakUtils::isModifierKeyPressed(int keys) { return (modifierKeys() & keys) != 0; }

// A null address is refused before the platform is called.
bool LumakUtils::launchURL(const char* url) { return url && plat::OpenURL(url); }

bool LumakUtils::launchFile(const char* path) { return path && plat::OpenFile(path); }

void LumakUtils::getOSVersion(int& major, int& minor, int& fix)
{
    plat::GetOSVersion(major, minor, fix);
}

void LumakUtils::sleep(unsigned milliseconds) { plat::SleepMilliseconds(long(milliseconds)); }

void LumakUtils::beep() { plat::Beep(); }
