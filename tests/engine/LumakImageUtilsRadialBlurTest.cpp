/*
 * Checks a radial blur that averages randomly jittered samples along the line from each pixel to a
 * centre. The reference repeats the formula in single precision and draws from a generator with
 * the same seed in the same order, so results can be compared exactly for one thread and for
 * several. Other tests confirm that runs are repeatable, that the C library's random sequence is
 * not disturbed, and that refused or failed calls leave the image alone. The last one supplies its
 * own allocation callbacks and counts what is taken and returned.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "BlurFixtures.h"
#include "engine/LumakImageUtils.h"
#include "engine/LumakRandom.h"
#include "shared/LumakResultCodes.h"

using kvtest::CacheSamples;
using kvtest::CacheShape;
using kvtest::MakeCache;
using kvtest::Samples;
using kvtest::ScopedThreadLimit;

namespace {

// Runs the blur without allocation callbacks, with defaults that let a test name just the
// arguments it varies.
int RadialBlur(LumakPSImageCache& cache, double amount = 0.05, int samples = 4, double cx = 0.5, double cy = 0.5)
{
    return LumakImageUtils::RadialBlur(amount, samples, cx, cy, &cache, nullptr, nullptr);
}

// Every pixel averaged from the source pixels its jittered samples land on, edges repeated: the
// formula with no padded copy, no bands and no threads.
Samples ReferenceRadialBlur(const Samples& source, const CacheShape& shape, double amount, int samples, double cx,
                            double cy)
{
    const int perPixel = shape.planes + shape.extraChannels;
    const float px = float(cx) * float(shape.width);
    const float py = float(cy) * float(shape.height);
    // The two candidates are py * amount and its negative, and the minimum picks the one above the
    // image whatever the sign of the centre. With height 300, centre 0.5 and amount 0.05 they are
    // 7.5 and -7.5, so top is -7. With py = -6.4 and amount 0.3 the first is the negative one.
    const int top = int(std::trunc(std::min(py - py * (1 - amount), py - py * (1 + amount))));
    const int left = int(std::trunc(std::min(px - px * (1 - amount), px - px * (1 + amount))));
    // With amount 0.05 and 4 samples, step is 0.025 and offset is -0.95. A scaled draw of 0.5 then
    // gives t = 0.9625 for k = 0 and 1.0375 for k = 3, so the samples spread around scale 1, the
    // pixel itself.
    const float step = float(2 * amount / samples);
    const float offset = float(amount - 1);
    // One generator serves the whole image, with one draw per sample in row order. Changing the
    // loop order or adding a draw would shift the jitter of everything after it.
    LumakRandom random(1);
    Samples out = source;
    for (int y = 0; y < shape.height; ++y) {
        for (int x = 0; x < shape.width; ++x) {
            // The 0.5 is added to the sum, not to the mean, so it does not round to nearest: 4
            // samples totalling 803 give 803.5 / 4 and are cut to 200. It keeps an exact mean from
            // falling just below its whole number.
            std::vector<double> sums(size_t(shape.planes), 0.5);
            for (int k = 0; k < samples; ++k) {
                const float t = (float(k) + float(random.Next()) * 4.656613e-10f) * step - offset;
                // The position is measured from the padded corner when it is cut to an integer,
                // then moved back. With top = -7, a position of -2.5 becomes 4.5, then 4, then -3,
                // and the clamp makes it row 0.
                const int row = std::clamp(int((float(y) - py) * t + py - float(top)) + top, 0, shape.height - 1);
                const int column = std::clamp(int((float(x) - px) * t + px - float(left)) + left, 0, shape.width - 1);
                for (int c = 0; c < shape.planes; ++c)
                    sums[size_t(c)] += source[(size_t(row) * size_t(shape.width) + size_t(column)) * size_t(perPixel) + size_t(c)];
            }
            for (int c = 0; c < shape.planes; ++c)
                out[(size_t(y) * size_t(shape.width) + size_t(x)) * size_t(perPixel) + size_t(c)] =
                    uint32_t(sums[size_t(c)] * (1.0 / samples));
        }
    }
    return out;
}

struct RadialCase {
    const char* name;
    CacheShape shape;
    double amount;
    int samples;
    double cx, cy;
};

class RadialBlurMatchesReference : public ::testing::TestWithParam<RadialCase> {};

TEST_P(RadialBlurMatchesReference, ForAnyNumberOfThreads)
{
    const RadialCase& param = GetParam();
    // Each round starts from a fresh cache, since the blur replaces its input. The expected image
    // does not depend on the thread count, so both rounds must give the same samples.
    for (int threads : {1, 5}) {
        ScopedThreadLimit limit(threads);
        auto cache = MakeCache(param.shape);
        ASSERT_NE(cache, nullptr);
        const Samples expected =
            ReferenceRadialBlur(CacheSamples(*cache), param.shape, param.amount, param.samples, param.cx, param.cy);
        ASSERT_EQ(RadialBlur(*cache, param.amount, param.samples, param.cx, param.cy), kLumakNoErr);
        EXPECT_EQ(CacheSamples(*cache), expected) << threads << " threads";
    }
}

// The last case puts the centre beyond the right edge and above the top, so the scaling runs
// towards a point with no pixel and the sign of the vertical offset flips.
INSTANTIATE_TEST_SUITE_P(
    Cases, RadialBlurMatchesReference,
    ::testing::Values(
        // Padded copy of more than one band of 256 rows.
        RadialCase{"ModelSettingsRgb8", {40, 300, 3, 0, 1}, 0.05, 4, 0.5, 0.5},
        // Wider than one block of output that a thread takes at a time.
        RadialCase{"WiderThanOneBlock", {600, 40, 3, 0, 1}, 0.05, 4, 0.5, 0.5},
        RadialCase{"StrongOffCentreRgba16", {33, 27, 3, 1, 2}, 0.6, 7, 0.2, 0.9},
        RadialCase{"CentreOutsideTheImage", {20, 16, 1, 0, 1}, 0.3, 3, 1.7, -0.4}),
    [](const ::testing::TestParamInfo<RadialCase>& info) { return std::string(info.param.name); });

TEST(LumakImageUtilsRadialBlur, TwoRunsGiveTheSameImage)
{
    auto first = MakeCache({64, 48, 3, 0, 1});
    auto second = MakeCache({64, 48, 3, 0, 1});
    const Samples source = CacheSamples(*first);
    ASSERT_EQ(RadialBlur(*first, 0.2), kLumakNoErr);
    ASSERT_EQ(RadialBlur(*second, 0.2), kLumakNoErr);
    EXPECT_EQ(CacheSamples(*first), CacheSamples(*second));
    // Without this, a blur that did nothing would pass the comparison above.
    EXPECT_NE(CacheSamples(*first), source);
}

// Records the second value after seeding, then seeds again and runs the blur between the first and
// second draws. A call to rand or srand inside the blur would change the value that follows.
TEST(LumakImageUtilsRadialBlur, LeavesTheHostsRandomSequenceAlone)
{
    std::srand(77);
    std::rand();
    const int expected = std::rand();
    std::srand(77);
    std::rand();
    auto cache = MakeCache({16, 16, 3, 0, 1});
    ASSERT_EQ(RadialBlur(*cache), kLumakNoErr);
    EXPECT_EQ(std::rand(), expected);
}

// The extra channel holds the same value as the colours, so one check covers both. For 201 and 5
// samples the sum is 1005.5, and a fifth of it is cut to 201.
TEST(LumakImageUtilsRadialBlur, UniformImageStaysUniformAndTransparencyIsKept)
{
    for (int depth : {1, 2}) {
        const uint32_t value = depth == 1 ? 201 : 51234;
        auto cache = MakeCache({30, 20, 3, 1, depth}, value);
        ASSERT_EQ(RadialBlur(*cache, 0.3, 5), kLumakNoErr);
        const Samples after = CacheSamples(*cache);
        EXPECT_TRUE(std::all_of(after.begin(), after.end(), [&](uint32_t s) { return s == value; })) << depth;
    }
}

// At least two samples and a positive, finite amount are required. The centre 1e12 is finite, but
// times a width of 12 it lies far beyond the range of an int.
TEST(LumakImageUtilsRadialBlur, RefusedInputsLeaveTheCacheUnchanged)
{
    auto cache = MakeCache({12, 10, 3, 0, 1});
    const Samples before = CacheSamples(*cache);
    struct Refusal {
        double amount;
        int samples;
        double cx;
        int code;
    };
    for (const Refusal r : {Refusal{0.0, 4, 0.5, kLumakErrParam}, Refusal{-0.1, 4, 0.5, kLumakErrParam},
                            Refusal{NAN, 4, 0.5, kLumakErrParam}, Refusal{INFINITY, 4, 0.5, kLumakErrParam},
                            Refusal{0.05, 1, 0.5, kLumakErrParam}, Refusal{0.05, 4, NAN, kLumakErrParam},
                            Refusal{0.05, 4, 1e12, kLumakErrParam}}) {
        EXPECT_EQ(RadialBlur(*cache, r.amount, r.samples, r.cx), r.code) << r.amount << " " << r.samples << " " << r.cx;
    }
    auto deep = MakeCache({12, 10, 3, 0, 4});
    EXPECT_EQ(RadialBlur(*deep), kLumakErrBadParameter);
    EXPECT_EQ(CacheSamples(*cache), before);
}

// The callbacks receive no context argument, so the test shares its counts with them through
// globals and resets them for each round.
int gAllocations = 0;
int gReleases = 0;
int gAllowedAllocations = 0;

// Succeeds gAllowedAllocations times and then returns null. Refused requests are not counted, so
// the count can be compared directly with the releases.
void* CountingAlloc(unsigned long size)
{
    if (gAllocations == gAllowedAllocations)
        return nullptr;
    ++gAllocations;
    return std::malloc(size);
}

// Counts each call, even one with a null block, so a needless release also shows up as a mismatch.
void CountingRelease(void* block)
{
    ++gReleases;
    std::free(block);
}

TEST(LumakImageUtilsRadialBlur, BandsComeFromTheCallbacksAndAllGoBack)
{
    // 600 rows reach 630 padded rows: three bands of 256 rows at most.
    for (int allowed : {0, 2, 3}) {
        // The 630 rows split into 256, 256 and 118. Allowing 0 fails at the first band, 2 fails at
        // the third with two bands to give back, and 3 lets the blur finish.
        gAllocations = gReleases = 0;
        gAllowedAllocations = allowed;
        auto cache = MakeCache({10, 600, 1, 0, 1});
        const Samples before = CacheSamples(*cache);
        const int result = LumakImageUtils::RadialBlur(0.05, 4, 0.5, 0.5, cache.get(), CountingAlloc, CountingRelease);
        EXPECT_EQ(result, allowed == 3 ? kLumakNoErr : kLumakErrOutOfMemory) << allowed;
        EXPECT_EQ(gReleases, gAllocations) << allowed;
        // An unchanged image after a failure at the third band means that no output may be written
        // before the last band has been obtained.
        if (result != kLumakNoErr) {
            EXPECT_EQ(CacheSamples(*cache), before) << allowed;
        }
    }
}

} // namespace
