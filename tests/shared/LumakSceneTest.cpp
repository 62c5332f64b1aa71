/*
 * Pins down how a scene, a rectangle with one magnification per axis, maps to whole pixels. An
 * edge is multiplied by the magnification in single precision, increased by a half and truncated
 * toward zero; a pixel count is the difference between the indexes of two edges, not a rounded
 * size. Intersection builds on this rule, since an overlap counts only if it covers a pixel on
 * both axes.
 */
#include "shared/LumakScene.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include <gtest/gtest.h>

namespace {

struct ExtentCase {
    float position;
    float size;
    float magnification;
    int first;
    int count;
};

class PixelExtentRule : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(PixelExtentRule, RoundsEachEdgeHalfUpTowardZero)
{
    const ExtentCase c = GetParam();
    EXPECT_EQ(LumakScene::pixelIndex(c.position, c.magnification), c.first);
    EXPECT_EQ(LumakScene::pixelExtent(c.position, c.size, c.magnification), c.count);
}

// In the first row 0.5 + 0.5 gives index 1, the far edge 10.5 + 0.5 gives 11, and 11 - 1 is 10
// pixels. In the row at -1.6 the far edge 1.4 gives index 1, and 1 - (-1) is 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixelExtentRule,
    ::testing::Values(ExtentCase{0.5f, 10.0f, 1.0f, 1, 10},   // pixels 1 to 10
                      ExtentCase{0.25f, 10.0f, 1.0f, 0, 10},  // pixels 0 to 9
                      ExtentCase{0.0f, 1000.0f, 0.5f, 0, 500},
                      ExtentCase{0.0f, 125.0f, 0.5f, 0, 63},  // halves round up
                      ExtentCase{0.0f, 600.0f, 1.0f / 1024, 0, 1},
                      ExtentCase{0.0f, 600.0f, 1.0f / 2048, 0, 0},
                      // Truncation toward zero, not down: -1.1 gives -1.
                      ExtentCase{-1.6f, 3.0f, 1.0f, -1, 2},
                      // The product is rounded to single precision first: 125 × 0.7f is
                      // 87.4999985 in double but 87.5 in float.
                      ExtentCase{125.0f, 0.0f, 0.7f, 88, 0}));

// Neighbours share an edge and thus its index, so their counts add up without gap or overlap: at
// 0.3 the first three strips of 12.5 cover 4, 4 and 3 pixels.
TEST(PixelExtentRule, AdjoiningScenesCoverEveryPixelOnce)
{
    const float mag = 0.3f;
    int covered = 0;
    for (float x = 0.0f; x < 1000.0f; x += 12.5f) {
        EXPECT_EQ(LumakScene::pixelIndex(x, mag), covered);
        covered += LumakScene::pixelExtent(x, 12.5f, mag);
    }
    EXPECT_EQ(covered, LumakScene::pixelExtent(0.0f, 1000.0f, mag));
}

TEST(PixelExtentRule, SaturatesInsteadOfOverflowing)
{
    EXPECT_EQ(LumakScene::pixelIndex(FLT_MAX, 2.0f), INT_MAX);
    EXPECT_EQ(LumakScene::pixelIndex(-FLT_MAX, 1.0f), INT_MIN);
    EXPECT_EQ(LumakScene::pixelIndex(std::nanf(""), 1.0f), 0);
    // The two edges give INT_MIN and 0, whose difference does not fit in an int and is capped.
    EXPECT_EQ(LumakScene::pixelExtent(-FLT_MAX, FLT_MAX, 1.0f), INT_MAX);
}

TEST(LumakScene, StartsAtMagnificationOneWithAnEmptyRegion)
{
    const LumakScene scene;
    EXPECT_EQ(scene.magX, 1.0f);
    EXPECT_EQ(scene.magY, 1.0f);
    EXPECT_EQ(scene.pixelWidth(), 0);
    EXPECT_EQ(scene.pixelHeight(), 0);
}

TEST(LumakScene, NormalizeToMagKeepsThePixels)
{
    LumakScene scene(0.0f, 0.0f, 256.0f, 256.0f);
    scene.normalizeToMag(0.5f, 0.5f);
    EXPECT_EQ(scene.width, 512.0f);
    EXPECT_EQ(scene.height, 512.0f);
    EXPECT_EQ(scene.pixelWidth(), 256);
    EXPECT_EQ(scene.pixelHeight(), 256);
}

TEST(LumakSceneIntersect, TakesTheOverlapAtTheFirstScenesMagnification)
{
    const LumakScene a(10.0f, 20.0f, 100.0f, 50.0f, 0.5f, 0.25f);
    const LumakScene b(60.0f, 0.0f, 200.0f, 40.0f, 2.0f, 2.0f);
    LumakScene out;
    // Horizontally 10 to 110 meets 60 to 260, vertically 20 to 70 meets 0 to 40; the magnification
    // of b has no influence.
    ASSERT_TRUE(LumakScene::intersect(a, b, out));
    EXPECT_EQ(out.x, 60.0f);
    EXPECT_EQ(out.y, 20.0f);
    EXPECT_EQ(out.width, 50.0f);
    EXPECT_EQ(out.height, 20.0f);
    EXPECT_EQ(out.magX, 0.5f);
    EXPECT_EQ(out.magY, 0.25f);
}

TEST(LumakSceneIntersect, NeedsAWholePixelEachWay)
{
    // Pixels are counted at the first scene's magnification: the edges 9.6 and 10 share index 10
    // at magnification 1, but give 38 and 40 at magnification 4.
    LumakScene out;
    // Touching edges: written all the same, with an empty width.
    EXPECT_FALSE(LumakScene::intersect(LumakScene(0, 0, 10, 10), LumakScene(10, 0, 10, 10), out));
    EXPECT_EQ(out.x, 10.0f);
    EXPECT_EQ(out.width, 0.0f);
    // A sliver of 0.4 units between pixel centres covers no pixel.
    EXPECT_FALSE(LumakScene::intersect(LumakScene(0, 0, 10, 10), LumakScene(9.6f, 0, 10, 10), out));
    // The same sliver at magnification 4 covers one.
    EXPECT_TRUE(LumakScene::intersect(LumakScene(0, 0, 10, 10, 4, 4), LumakScene(9.6f, 0, 10, 10), out));
    // Rows are tested too.
    EXPECT_FALSE(LumakScene::intersect(LumakScene(0, 0, 10, 10), LumakScene(0, 12, 10, 10), out));
}

} // namespace
