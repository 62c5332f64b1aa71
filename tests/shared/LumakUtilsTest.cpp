/*
 * Checks small helpers for rectangles, number rounding, zoom, byte order, modifier keys, waiting
 * and launching, with much of the weight on edge cases: empty or reversed rectangles, values at
 * the ends of int, NaN, a zero divisor. VRect and Rect16 list top, left, bottom, right, yet
 * offsets and insets are passed horizontal first, so the expected values have to be read with
 * care. Where a helper has many cases, a local table feeds one loop.
 */
#include "shared/LumakUtils.h"

#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/ModifierKeys.h"

namespace {

TEST(LumakUtilsTest, RectangleMeasures)
{
    const VRect r{2, 3, 12, 8};
    EXPECT_EQ(LumakUtils::rectWidth(r), 5);
    EXPECT_EQ(LumakUtils::rectHeight(r), 10);
    EXPECT_EQ(LumakUtils::rectCenter(VRect{0, 0, 5, 5}), (VPoint{2, 2}));
    EXPECT_EQ(LumakUtils::rectCenter(VRect{-5, -5, 0, 0}), (VPoint{-2, -2})); // toward zero
    // (INT_MAX - 1 + INT_MAX) / 2 is INT_MAX - 1 after truncation, but the sum does not fit in an
    // int, so the centre cannot come from a plain int addition.
    EXPECT_EQ(LumakUtils::rectCenter(VRect{INT_MAX - 1, 0, INT_MAX, 0}).v, INT_MAX - 1);

    EXPECT_FALSE(LumakUtils::isRectEmpty(r));
    EXPECT_TRUE(LumakUtils::isRectEmpty(VRect{0, 5, 10, 5}));
    EXPECT_TRUE(LumakUtils::isRectEmpty(VRect{10, 0, 0, 10}));

    VRect copy;
    LumakUtils::copyRect(copy, r);
    EXPECT_EQ(copy, r);
    LumakUtils::emptyRect(copy);
    EXPECT_EQ(copy, VRect{});
}

TEST(LumakUtilsTest, OffsetAndInflateMoveTheRightEdges)
{
    VRect r{10, 20, 30, 40};
    LumakUtils::offsetRect(r, 1, -2);
    EXPECT_EQ(r, (VRect{8, 21, 28, 41}));
    // The four amounts go to left, top, right and bottom, which is not the field order: left 21 -
    // 1, top 8 - 2, right 41 + 3, bottom 28 + 4.
    LumakUtils::inflateRect(r, 1, 2, 3, 4);
    EXPECT_EQ(r, (VRect{6, 20, 32, 44}));
    // With two amounts the first serves left and right, the second top and bottom. A negative one
    // shrinks: left 20 + 5, right 44 - 5.
    LumakUtils::inflateRect(r, -5, 1);
    EXPECT_EQ(r, (VRect{5, 25, 33, 39}));

    Rect16 small{10, 20, 30, 40};
    LumakUtils::offsetRect(small, -20, 5);
    EXPECT_EQ(small, (Rect16{15, 0, 35, 20}));
    LumakUtils::inflateRect(small, 1, 2, 3, 4);
    EXPECT_EQ(small, (Rect16{13, -1, 39, 23}));
    LumakUtils::inflateRect(small, 2, 2);
    EXPECT_EQ(small, (Rect16{11, -3, 41, 25}));
}

TEST(LumakUtilsTest, IntersectRect)
{
    struct Case {
        VRect a, b;
        bool overlaps;
        VRect expected;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 2, 20, 8}, true, {5, 2, 10, 8}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {}}, // touching edges
        {{0, 0, 10, 10}, {0, 10, 10, 20}, false, {}},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, false, {}},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, true, {2, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        // Filled with nines, so a result cleared for lack of overlap differs from one that was not
        // written.
        VRect result{9, 9, 9, 9};
        EXPECT_EQ(LumakUtils::intersectRect(c.a, c.b, result), c.overlaps);
        EXPECT_EQ(result, c.expected);

        const auto narrow = [](const VRect& r) {
            return Rect16{int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
        };
        Rect16 small{9, 9, 9, 9};
        EXPECT_EQ(LumakUtils::intersectRect(narrow(c.a), narrow(c.b), small), c.overlaps);
        EXPECT_EQ(small, narrow(c.expected));
    }
}

TEST(LumakUtilsTest, PointInRectIncludesEdgesAndSlop)
{
    struct Case {
        VPoint p;
        int slop;
        bool inside;
    };
    const VRect r{0, 0, 10, 10};
    const Case cases[] = {
        {{5, 12}, 2, true},  {{5, 12}, 1, false}, {{0, 0}, 0, true},   {{10, 10}, 0, true},
        {{-1, 5}, 0, false}, {{-1, 5}, 1, true},  {{5, 11}, 0, false}, {{11, 5}, 0, false},
    };
    const VRectf rf{0, 0, 10, 10};
    for (const Case& c : cases) {
        EXPECT_EQ(LumakUtils::pointInRect(c.p, r, c.slop), c.inside) << c.p.v << "," << c.p.h;
        EXPECT_EQ(LumakUtils::pointInRectf(c.p, rf, c.slop), c.inside);
        // Vec2 is given the horizontal component first, so the same point and slop must give the
        // same answer in this overload.
        EXPECT_EQ(LumakUtils::pointInRectf(Vec2{float(c.p.h), float(c.p.v)}, rf, c.slop), c.inside);
    }
    EXPECT_TRUE(LumakUtils::pointInRectf(Vec2{10.5f, 2}, rf, 1));
    EXPECT_FALSE(LumakUtils::pointInRectf(Vec2{2, 10.5f}, rf, 0));
    // Top minus slop would be INT_MIN - 5, which overflows int, so the margin needs a wider type
    // or saturation.
    EXPECT_TRUE(
        LumakUtils::pointInRect(VPoint{INT_MIN, INT_MIN}, VRect{INT_MIN, INT_MIN, 0, 0}, 5));
}

// A bit marks a side on which the first rectangle reaches beyond the second: 8 left, 4 top, 2
// right, 1 bottom. Equal rectangles give 0, and a second one lying inside on four sides gives 8 +
// 4 + 2 + 1 = 15.
TEST(LumakUtilsTest, GeneratePCode)
{
    const VRect a{0, 0, 10, 10};
    EXPECT_EQ(LumakUtils::generatePCode(a, a), 0);
    EXPECT_EQ(LumakUtils::generatePCode(a, VRect{1, 1, 9, 9}), 15);
    EXPECT_EQ(LumakUtils::generatePCode(a, VRect{0, 1, 10, 10}), 8);
    EXPECT_EQ(LumakUtils::generatePCode(a, VRect{1, 0, 10, 10}), 4);
    EXPECT_EQ(LumakUtils::generatePCode(a, VRect{0, 0, 10, 9}), 2);
    EXPECT_EQ(LumakUtils::generatePCode(a, VRect{0, 0, 9, 10}), 1);
}

TEST(LumakUtilsTest, FixedPointAndRounding)
{
    // 16.16 fixed point: 0x10000 stands for 1, so 0x18000 / 0x10000 is 1.5. The way back
    // truncates: -1.99999 × 65536 is about -131071.3 and becomes -131071, which is -0x1FFFF.
    EXPECT_EQ(LumakUtils::fixed2double(0x18000), 1.5);
    EXPECT_EQ(LumakUtils::fixed2double(-0x8000), -0.5);
    EXPECT_EQ(LumakUtils::double2fixed(1.5), 0x18000);
    EXPECT_EQ(LumakUtils::double2fixed(-1.99999), -0x1FFFF); // toward zero
    EXPECT_EQ(LumakUtils::double2fixed(1e12), INT32_MAX);
    EXPECT_EQ(LumakUtils::double2fixed(NAN), 0);

    EXPECT_TRUE(LumakUtils::isEqual(1.0, 1.00005, 0.0001));
    EXPECT_TRUE(LumakUtils::isEqual(0.25, 0.25, 0));
    EXPECT_FALSE(LumakUtils::isEqual(1.0, 1.001, 0.0001));

    EXPECT_EQ(LumakUtils::roundTo(2.345678, 2), 2.35);
    EXPECT_EQ(LumakUtils::roundTo(-2.345678, 3), -2.346);
    EXPECT_EQ(LumakUtils::roundTo(0.125, 2), 0.12); // halfway: as the formatting resolves it
    EXPECT_EQ(LumakUtils::roundTo(7.5, 0), 8.0);
    EXPECT_EQ(LumakUtils::roundTo(1.25f, 1), 1.2f);
    EXPECT_EQ(LumakUtils::roundTo(3.14159f, 3), 3.142f);
}

TEST(LumakUtilsTest, SnapToModulo)
{
    EXPECT_EQ(LumakUtils::snapToModulo(10, 4), 12);
    EXPECT_EQ(LumakUtils::snapToModulo(12, 4), 12);
    EXPECT_EQ(LumakUtils::snapToModulo(0, 4), 0);
    // A modulo of 0 returns the value unchanged, which avoids a division by zero.
    EXPECT_EQ(LumakUtils::snapToModulo(7, 0), 7);
    // INT_MIN % -1 is undefined in C++ because the quotient overflows, so this divisor cannot go
    // through a plain remainder.
    EXPECT_EQ(LumakUtils::snapToModulo(INT_MIN, -1), INT_MIN);
}

TEST(LumakUtilsTest, MagnificationLevels)
{
    struct Case {
        float mag;
        int level;
    };
    // The level is the base-2 logarithm of 1 / mag, truncated toward zero: 0.3 gives 1.74 and so
    // 1, 1.9 gives -0.93 and so 0. Zero has no finite logarithm and answers INT_MAX; the negative
    // magnification answers 0.
    const Case cases[] = {
        {1.0f, 0},  {0.5f, 1},       {0.3f, 1},    {0.25f, 2},  {2.0f, -1},
        {4.0f, -2}, {0.7f, 0},       {0.0625f, 4}, {0.001f, 9}, {1.0f / 524288, 19},
        {1.9f, 0},  {0.0f, INT_MAX}, {-1.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LumakUtils::magToLevel(c.mag), c.level) << c.mag;
    for (int level = -4; level <= 19; ++level) {
        EXPECT_EQ(LumakUtils::levelToMag(level), std::ldexp(1.0f, -level));
        // Powers of two are exact in float, so the same level must come back; a logarithm that
        // came out slightly short would be truncated to the wrong one.
        EXPECT_EQ(LumakUtils::magToLevel(LumakUtils::levelToMag(level)), level);
    }
}

TEST(LumakUtilsTest, ZoomSteps)
{
    struct Case {
        float mag, minMag, maxMag;
        ZoomDirection direction;
        float expected;
    };
    // A value between two steps moves to the next step in the given direction: 1.5 goes to 2 or to
    // 1. An unknown direction leaves the magnification alone. Results are compared exactly, so the
    // step below 1 is the float 0.6666f and not two thirds.
    const Case cases[] = {
        {1.0f, 0.001f, 16, kZoomIn, 2},
        {1.0f, 0.001f, 16, kZoomOut, 0.6666f},
        {1.5f, 0.001f, 16, kZoomIn, 2},
        {1.5f, 0.001f, 16, kZoomOut, 1},
        {16, 0.001f, 16, kZoomIn, 16},
        {0.001f, 0.001f, 16, kZoomOut, 0.001f},
        {0.7f, 0.05f, 4, kZoomOut, 0.6666f},
        {0.04f, 0.05f, 4, kZoomOut, 0.05f}, // 0.02 clamped to the minimum
        {3, 0.05f, 4, kZoomIn, 4},
        {4, 0.05f, 4, kZoomIn, 4}, // 5 clamped to the maximum
        {40, 0.001f, 16, kZoomIn, 16},
        {0.0001f, 0.0001f, 16, kZoomOut, 0.001f},
        {0.0001f, 0.0001f, 16, kZoomIn, 0.001f},
        {0.5f, 0.001f, 16, static_cast<ZoomDirection>(7), 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LumakUtils::calcNextIntegralMag(c.mag, c.minMag, c.maxMag, c.direction),
                  c.expected)
            << c.mag << " direction " << c.direction;
}

TEST(LumakUtilsTest, ByteSwapReversesTheBytes)
{
    uint64_t value;
    const unsigned char ascending[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const unsigned char descending[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    std::memcpy(&value, ascending, 8);
    const uint64_t swapped = LumakUtils::byteSwap(value);
    EXPECT_EQ(std::memcmp(&swapped, descending, 8), 0);
    const double swappedDouble = LumakUtils::byteSwap(std::bit_cast<double>(value));
    EXPECT_EQ(std::memcmp(&swappedDouble, descending, 8), 0);
    EXPECT_EQ(LumakUtils::byteSwap(int64_t(0x0102030405060708)), int64_t(0x0807060504030201));

    EXPECT_EQ(LumakUtils::byteSwap(uint16_t(0x1234)), uint16_t(0x3412));
    EXPECT_EQ(LumakUtils::byteSwap(int16_t(0x00FF)), int16_t(-256));
    // Compared as bits, since swapped bytes can form any float pattern, even a NaN, which is
    // unequal to itself.
    EXPECT_EQ(std::bit_cast<uint32_t>(LumakUtils::byteSwap(std::bit_cast<float>(0x3F800000u))),
              0x0000803Fu);

    EXPECT_NE(LumakUtils::isLittleEndian(), LumakUtils::isBigEndian());
    const uint16_t probe = 1;
    EXPECT_EQ(LumakUtils::isLittleEndian(), *reinterpret_cast<const unsigned char*>(&probe) == 1);
}

TEST(LumakUtilsTest, ModifierKeysLeaveOutControl)
{
    uint32_t held = 0;
    // The source captures held by reference, so assigning held changes what the helper sees. It
    // has to be removed at the end of the test, before held is destroyed.
    plat::SetModifierKeySource([&held] { return held; });
    struct Case {
        uint32_t platformKeys;
        int keys;
    };
    const Case cases[] = {
        {0, 0},
        {plat::kModifierControl, 0},
        {plat::kModifierShift | plat::kModifierControl, kLumakModifierShift},
        {plat::kModifierCommand | plat::kModifierOption,
         kLumakModifierCommand | kLumakModifierOption},
    };
    for (const Case& c : cases) {
        held = c.platformKeys;
        EXPECT_EQ(LumakUtils::modifierKeys(), c.keys) << c.platformKeys;
    }
    held = plat::kModifierShift;
    EXPECT_TRUE(LumakUtils::isModifierKeyPressed(kLumakModifierShift | kLumakModifierOption));
    EXPECT_FALSE(LumakUtils::isModifierKeyPressed(kLumakModifierOption));
    plat::SetModifierKeySource({});
}

TEST(LumakUtilsTest, SleepWaitsAtLeastTheTimeAsked)
{
    for (unsigned milliseconds : {1u, 30u}) {
        const auto start = std::chrono::steady_clock::now();
        LumakUtils::sleep(milliseconds);
        // Only a lower bound is checked, since a busy machine may wake the thread late. The steady
        // clock is unaffected by changes to the system time.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(milliseconds));
    }
}

TEST(LumakUtilsTest, LaunchRefusesWhatCannotBeOpened)
{
    // Refusals only, so a passing run opens nothing on the machine.
    EXPECT_FALSE(LumakUtils::launchURL(nullptr));
    EXPECT_FALSE(LumakUtils::launchURL("not a url"));
    EXPECT_FALSE(LumakUtils::launchFile(nullptr));
    EXPECT_FALSE(LumakUtils::launchFile("/no/such/file/anywhere"));
}

} // namespace
