/*
 * Checks the host's hit tests for a point near another point and near a line segment, each through
 * a table of cases. Both tables probe the edges of the tolerance, which is open on the negative
 * side and closed on the positive side for points, and the other way round for the segment's
 * offset as written here.
 */
#include "host/HostHitTest.h"

#include <gtest/gtest.h>

namespace {

TEST(HostHitTestTest, NearThePointUsesAHalfOpenToleranceOfSlopOrScale)
{
    const PIPoint16 p{100, 100};
    // The rows fit a tolerance of the larger of slop and scale, divided by the scale in whole
    // numbers: slop 3 at scale 2 gives 1, so a distance of 2 misses.
    const struct {
        PIPoint16 q;
        int16_t slop;
        int16_t scale;
        bool near;
    } cases[] = {
        {{100, 100}, 0, 1, true},
        {{104, 104}, 4, 1, true},
        {{96, 100}, 4, 1, false},   // -t is outside
        {{97, 103}, 4, 1, true},
        {{100, 105}, 4, 1, false},
        {{101, 100}, 1, 2, true},   // the scale is the larger tolerance
        {{102, 100}, 3, 2, false},
        {{100, 102}, 4, 2, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearThePoint(p, c.q, c.slop, c.scale), c.near)
            << c.q.v << "," << c.q.h << " slop " << c.slop << " scale " << c.scale;
}

TEST(HostHitTestTest, NearTheLineMeasuresAgainstTheSegment)
{
    const struct {
        const char* name;
        PIPoint16 p;
        PIPoint16 a;
        PIPoint16 b;
        bool near;
    } cases[] = {
        {"on a vertical segment", {50, 10}, {0, 10}, {100, 10}, true},
        {"beside a vertical segment", {50, 7}, {0, 10}, {100, 10}, true},
        {"at the open end of the tolerance", {50, 13}, {0, 10}, {100, 10}, false},
        {"outside the segment's widened box", {50, 14}, {0, 10}, {100, 10}, false},
        {"beyond a vertical segment's end", {110, 10}, {0, 10}, {100, 10}, false},
        {"on a horizontal segment", {20, 60}, {20, 0}, {20, 100}, true},
        {"left of a horizontal segment", {20, -4}, {20, 0}, {20, 100}, false},
        {"on a diagonal", {50, 50}, {0, 0}, {100, 100}, true},
        {"near a diagonal", {53, 50}, {0, 0}, {100, 100}, true},
        {"off a diagonal", {58, 50}, {0, 0}, {100, 100}, false},
        {"near a steep line, measured across", {40, 12}, {0, 0}, {100, 25}, true},
        {"within the box past a diagonal's end", {103, 103}, {0, 0}, {100, 100}, true},
        {"past a diagonal's end", {104, 104}, {0, 0}, {100, 100}, false},
    };
    // Slop 3 at scale 1 gives a tolerance of 3. The point {104, 104} lies on the extended diagonal
    // but outside the box widened by 3, so it misses.
    for (const auto& c : cases)
        EXPECT_EQ(NearTheLine(c.p, c.a, c.b, 3, 1), c.near) << c.name;
}

} // namespace
