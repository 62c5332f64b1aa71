/*
 * Checks the host's integer point and rectangle arithmetic against worked values: scaling,
 * conversion between widths, intersection, containment, centring and fitting. The tests share no
 * state. Several functions change their argument in place, so where one variable goes through
 * successive calls, each expectation builds on the result before it.
 */
#include "host/HostGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(HostGeometryTest, LowerAndRaiseRoundTowardTheirInfinity)
{
    // Lower is the floor and Raise the ceiling of the quotient: -7 / 2 is -3.5, which gives -4 and
    // -3. A factor of 0 returns the value unchanged.
    const struct {
        int32_t value;
        int32_t factor;
        int32_t lower;
        int32_t raise;
    } cases[] = {
        {7, 2, 3, 4},   {-7, 2, -4, -3}, {7, -2, -4, -3}, {-7, -2, 3, 4},
        {8, 2, 4, 4},   {-8, 2, -4, -4}, {0, 3, 0, 0},    {5, 0, 5, 5},
        {INT32_MIN, 1, INT32_MIN, INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lower(c.value, c.factor), c.lower) << c.value << " / " << c.factor;
        EXPECT_EQ(Raise(c.value, c.factor), c.raise) << c.value << " / " << c.factor;
    }

    Rect16 rect{-5, 3, 9, 10};
    RaiseRect(rect, 2);
    EXPECT_EQ(rect, (Rect16{-2, 2, 5, 5}));
    // Starts from the raised rectangle, so 5 / 2 becomes 2 here, while 9 / 2 became 5 above.
    LowerRect(rect, 2);
    EXPECT_EQ(rect, (Rect16{-1, 1, 2, 2}));
    PIPoint16 point{-3, 3};
    LowerPoint(point, 2);
    EXPECT_EQ(point, (PIPoint16{-2, 1}));
    RaisePoint(point, 4);
    EXPECT_EQ(point, (PIPoint16{0, 1}));
}

TEST(HostGeometryTest, RectConversionsWidenWithTheSignAndKeepTheLowBits)
{
    VRect wide;
    RectToVRect(Rect16{-1, -32768, 32767, 5}, wide);
    EXPECT_EQ(wide, (VRect{-1, -32768, 32767, 5}));

    Rect16 narrow;
    // Narrowing keeps the low 16 bits: 65537 becomes 1, -65536 becomes 0 and 0x18000 becomes
    // -32768.
    VRectToRect(VRect{65537, -65536, 0x18000, -1}, narrow);
    EXPECT_EQ(narrow, (Rect16{1, 0, int16_t(0x8000 - 0x10000), -1}));
}

TEST(HostGeometryTest, SectRectKeepsTheOverlapOrNothing)
{
    VRect out{1, 1, 1, 1};
    EXPECT_TRUE(SectRect({0, 0, 10, 10}, {5, -3, 20, 8}, out));
    EXPECT_EQ(out, (VRect{5, 0, 10, 8}));

    // Rectangles that only share an edge do not overlap. The ones put in `out` beforehand show
    // that a failed intersection clears it.
    for (VRect other : {VRect{10, 0, 20, 10}, VRect{0, 10, 10, 20}, VRect{30, 30, 40, 40}}) {
        out = {1, 1, 1, 1};
        EXPECT_FALSE(SectRect({0, 0, 10, 10}, other, out));
        EXPECT_EQ(out, VRect{});
    }

    VRect moved{1, 2, 3, 4};
    OffsetRect(moved, 10, -1);
    EXPECT_EQ(moved, (VRect{0, 12, 2, 14}));
}

TEST(HostGeometryTest, AddSubAndContainment)
{
    Rect16 out;
    AddRect({1, 2, 3, 4}, {10, 20, 30, 40}, out);
    EXPECT_EQ(out, (Rect16{11, 22, 33, 44}));
    SubRect({1, 2, 3, 4}, {10, 20, 30, 40}, out);
    EXPECT_EQ(out, (Rect16{-9, -18, -27, -36}));

    const Rect16 bounds{0, 0, 10, 10};
    EXPECT_TRUE(RectInRect(bounds, bounds));
    EXPECT_TRUE(RectInRect({2, 2, 5, 5}, bounds));
    EXPECT_FALSE(RectInRect({-1, 2, 5, 5}, bounds));
    EXPECT_FALSE(RectInRect({2, 2, 5, 11}, bounds));
}

TEST(HostGeometryTest, CenterRectRoundsTheOffsetDown)
{
    Rect16 rect{0, 0, 3, 4};
    CenterRect(rect, {0, 0, 10, 10});
    EXPECT_EQ(rect, (Rect16{3, 3, 6, 7}));

    // The spare extent is 3 - 4 = -1; its half rounds down to -1, so the rectangle starts at -4.
    // Truncation would give -3.
    rect = {0, 0, 4, 4};
    CenterRect(rect, {-3, -3, 0, 0});
    EXPECT_EQ(rect, (Rect16{-4, -4, 0, 0}));
}

TEST(HostGeometryTest, FitRectScalesToTheBoundsAndCentres)
{
    Rect16 rect{0, 0, 50, 100};
    FitRect(rect, {0, 0, 200, 200});
    EXPECT_EQ(rect, (Rect16{50, 0, 150, 200}));

    // The extents 20 and 10 grow by 5 to 100 and 50; the 50 left over is split into 25 on either
    // side.
    rect = {10, 10, 30, 20};
    FitRect(rect, {0, 0, 100, 100});
    EXPECT_EQ(rect, (Rect16{0, 25, 100, 75}));

    // An empty or negative extent has no usable scale, so the rectangle must stay as it was.
    for (Rect16 flat : {Rect16{0, 0, 0, 10}, Rect16{0, 0, 10, 0}, Rect16{5, 5, 0, 10}}) {
        Rect16 kept = flat;
        FitRect(kept, {0, 0, 100, 100});
        EXPECT_EQ(kept, flat);
    }
}

} // namespace
