/*
 * Checks a box blur by comparing its output sample for sample with a simple reference that does
 * the same arithmetic without threads or bands. Each test builds an image with a known pattern,
 * computes the expected samples from it first, and then blurs it, because the blur works in place.
 * Parameterised cases vary shape, depth, window and thread limit. Separate tests cover radius
 * zero, uniform images, tiles with alpha, motion blur as a special box window, and inputs that
 * must be refused.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "BlurFixtures.h"
#include "engine/LumakImageUtils.h"
#include "shared/LogExpectations.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"
#include "support/TileFixtures.h"

using kvtest::CacheSamples;
using kvtest::CacheShape;
using kvtest::MakeCache;
using kvtest::Samples;
using kvtest::ScopedThreadLimit;

namespace {

// A plain two-pass box filter with every index clamped to the image: each pass sums its window,
// multiplies by 1 / window, adds 0.5 and truncates.
Samples ReferenceBoxBlur(const Samples& source, int width, int height, int perPixel, int channels, Rect16 kernel)
{
    // Clamping repeats the edge samples outward, so in a row of 5 pixels x = -3 reads column 0 and
    // x = 7 reads column 4.
    auto at = [&](const Samples& image, int x, int y, int c) {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return image[(size_t(y) * size_t(width) + size_t(x)) * size_t(perPixel) + size_t(c)];
    };
    // The output starts as a copy of the input, so samples past `channels` in each pixel come
    // through both passes unchanged.
    auto pass = [&](const Samples& image, bool vertical) {
        const int lo = vertical ? kernel.top : kernel.left;
        const int hi = vertical ? kernel.bottom : kernel.right;
        // Both ends of the window count: -3 to 3 spans 7 samples, and an asymmetric -5 to 1 also
        // spans 7.
        const double factor = 1.0 / (hi - lo + 1);
        Samples out = image;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < channels; ++c) {
                    int64_t sum = 0;
                    for (int d = lo; d <= hi; ++d)
                        sum += vertical ? at(image, x, y + d, c) : at(image, x + d, y, c);
                    // Adding 0.5 before the cast rounds to nearest: a sum of 11 over 3 samples
                    // gives 3.67 + 0.5, which is cut to 4.
                    out[(size_t(y) * size_t(width) + size_t(x)) * size_t(perPixel) + size_t(c)] =
                        uint32_t(double(sum) * factor + 0.5);
                }
            }
        }
        return out;
    };
    // Rows go first. The first pass already rounds to whole samples, so swapping the passes could
    // change results by one and break the exact comparison.
    return pass(pass(source, false), true);
}

struct BoxCase {
    const char* name;
    CacheShape shape;
    Rect16 kernel;
    int threads;
};

// Gives each BoxCase its own test. The thread limit belongs to the case, so a failing name also
// identifies the split into bands.
class BoxBlurMatchesReference : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxBlurMatchesReference, ExactlyForEveryBandSplit)
{
    const BoxCase& param = GetParam();
    ScopedThreadLimit threads(param.threads);
    auto cache = MakeCache(param.shape);
    ASSERT_NE(cache, nullptr);
    const int perPixel = param.shape.planes + param.shape.extraChannels;
    // Must be computed before BoxBlur runs, since the blur overwrites the cache it reads. The
    // extra channels count towards the pixel size but not towards the blurred channels, so the
    // reference expects them unchanged.
    const Samples expected = ReferenceBoxBlur(CacheSamples(*cache), param.shape.width, param.shape.height, perPixel,
                                              param.shape.planes, param.kernel);

    ASSERT_EQ(LumakImageUtils::BoxBlur(param.kernel, cache.get()), kLumakNoErr);
    EXPECT_EQ(CacheSamples(*cache), expected);
}

// Kernel values are in the order top, left, bottom, right. Several cases use a window larger than
// the image, such as 23 columns over an image 5 wide, where most reads fall on repeated edge
// samples. One-sided windows show that the two ends are handled independently.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxBlurMatchesReference,
    ::testing::Values(
        // Taller than one cache band of 256 rows, split into 8 bands of 75 rows.
        BoxCase{"Rgb8AcrossBands", {23, 600, 3, 0, 1}, {-3, -3, 3, 3}, 8},
        BoxCase{"Rgba16Asymmetric", {31, 47, 3, 1, 2}, {-2, -5, 3, 1}, 3},
        BoxCase{"NarrowerThanKernel", {5, 90, 3, 0, 1}, {-11, -11, 11, 11}, 2},
        BoxCase{"LowerThanKernel", {50, 4, 1, 0, 2}, {-9, -9, 9, 9}, 4},
        BoxCase{"OnePixel", {1, 1, 3, 1, 1}, {-5, -5, 5, 5}, 4},
        BoxCase{"BandsThinnerThanWindow", {9, 40, 2, 0, 1}, {-4, -1, 4, 1}, 4},
        BoxCase{"WindowReachesOnlyDownward", {12, 30, 1, 0, 1}, {0, -2, 6, 0}, 3},
        BoxCase{"WindowReachesOnlyUpward", {12, 30, 1, 1, 2}, {-6, 0, 0, 2}, 3},
        BoxCase{"RadiusZero", {7, 9, 3, 0, 1}, {0, 0, 0, 0}, 2}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST(LumakImageUtilsBoxBlur, RadiusZeroLeavesTheImageAndTransparencyAsTheyAre)
{
    auto cache = MakeCache({17, 13, 3, 1, 2});
    const Samples before = CacheSamples(*cache);
    ASSERT_EQ(LumakImageUtils::BoxBlur(0, cache.get()), kLumakNoErr);
    EXPECT_EQ(CacheSamples(*cache), before);
}

// With radius 7 a window holds 15 samples and sums to 600000. Multiplying by 1/15 may land
// slightly off 40000, and the added 0.5 keeps the truncated result at 40000.
TEST(LumakImageUtilsBoxBlur, UniformImageStaysUniform)
{
    auto cache = MakeCache({40, 30, 3, 0, 2}, 40000);
    ASSERT_EQ(LumakImageUtils::BoxBlur(7, cache.get()), kLumakNoErr);
    const Samples after = CacheSamples(*cache);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](uint32_t s) { return s == 40000; }));
}

TEST(LumakImageUtilsBoxBlur, TileBlursColourAndKeepsItsAlphaPlane)
{
    ScopedThreadLimit threads(3);
    const kvtest::SampleRows rows = kvtest::TwoPlanePatternRows();
    auto tile = kvtest::MakeTile(rows, 2);
    ASSERT_NE(tile, nullptr);
    // Marks the second of the two planes as alpha. The reference is told to blur one channel of
    // two, so the second plane must come back exactly as it went in.
    tile->hasAlpha = true;
    const Samples expected = ReferenceBoxBlur(kvtest::FlattenRows(rows), 11, 20, 2, 1, {-2, -2, 2, 2});

    ASSERT_EQ(LumakImageUtils::BoxBlur(2, tile.get()), kLumakNoErr);
    EXPECT_EQ(kvtest::FlattenRows(kvtest::TileSamples(*tile)), expected);
}

// A distance d along an axis becomes a window of d + 1 samples. An even 6 splits into -3 to 3,
// while an odd 5 gives -2 to 3, with the spare sample on the positive side. At 45 degrees the
// distance 10 projects to about 7.07 per axis, hence -3 to 4 both ways. At 180 degrees the spare
// sample stays on the right instead of switching sides.
TEST(LumakImageUtilsBoxBlur, MotionBlurIsTheBoxBlurAlongItsDirection)
{
    struct Motion {
        int angle, distance;
        Rect16 kernel;
    };
    for (const Motion m : {Motion{0, 6, {0, -3, 0, 3}}, Motion{90, 5, {-2, 0, 3, 0}}, Motion{180, 7, {0, -3, 0, 4}},
                           Motion{45, 10, {-3, -3, 4, 4}}}) {
        auto moved = MakeCache({21, 19, 3, 0, 1});
        auto boxed = MakeCache({21, 19, 3, 0, 1});
        ASSERT_EQ(LumakImageUtils::MotionBlur(m.angle, m.distance, moved.get()), kLumakNoErr);
        ASSERT_EQ(LumakImageUtils::BoxBlur(m.kernel, boxed.get()), kLumakNoErr);
        EXPECT_EQ(CacheSamples(*moved), CacheSamples(*boxed)) << m.angle;
    }
}

// The two rectangles begin at offset 1 vertically or horizontally, so their windows miss the pixel
// being computed. The radius 40000 and half of the distance 70000 both exceed 32767, the largest
// signed 16-bit offset.
TEST(LumakImageUtilsBoxBlur, RefusedInputsLeaveTheImageUnchanged)
{
    auto deep = MakeCache({8, 8, 3, 0, 4});
    auto cache = MakeCache({8, 8, 3, 0, 1});
    const Samples before = CacheSamples(*cache);
    EXPECT_EQ(LumakImageUtils::BoxBlur(2, deep.get()), kLumakErrParam);
    EXPECT_EQ(LumakImageUtils::BoxBlur(-1, cache.get()), kLumakErrParam);
    EXPECT_EQ(LumakImageUtils::BoxBlur(40000, cache.get()), kLumakErrParam);
    EXPECT_EQ(LumakImageUtils::BoxBlur(Rect16{1, -1, 2, 1}, cache.get()), kLumakErrParam);
    EXPECT_EQ(LumakImageUtils::BoxBlur(Rect16{-1, 1, 1, 2}, cache.get()), kLumakErrParam);
    EXPECT_EQ(LumakImageUtils::MotionBlur(0, 70000, cache.get()), kLumakErrParam);
    EXPECT_EQ(CacheSamples(*cache), before);
}

TEST(LumakImageUtilsBoxBlur, MissingRowsAreReportedNotRead)
{
    // Clearing first means the event looked for at the end must come from the calls below.
    LumakErrors::ClearErrorLog();
    auto cache = MakeCache({8, 8, 3, 0, 1});
    cache->Dealloc();
    EXPECT_EQ(LumakImageUtils::BoxBlur(2, cache.get()), kLumakErrUnavailable);
    // The cast selects the cache overload, because a bare nullptr would fit the tile overload as
    // well.
    EXPECT_EQ(LumakImageUtils::BoxBlur(2, static_cast<LumakPSImageCache*>(nullptr)), kLumakErrUnavailable);
    EXPECT_NE(kvtest::LogText().find(kvtest::ErrorEvent(kLumakErrUnavailable)), std::string::npos);
}

} // namespace
