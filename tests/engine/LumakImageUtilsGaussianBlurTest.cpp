/*
 * Checks the Gaussian blur and the filter generator behind it. The blur is compared exactly with a
 * plain reference that uses the generator's own weights, so errors in the weights themselves are
 * caught by separate tests against binomial coefficients. Further tests cover uniform images,
 * tiles with alpha, and arguments that must be refused without touching the image. As the blur
 * works in place, the reference always reads the cache before the blur runs.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "BlurFixtures.h"
#include "engine/LumakImageUtils.h"
#include "shared/LumakResultCodes.h"
#include "support/TileFixtures.h"

using kvtest::CacheSamples;
using kvtest::CacheShape;
using kvtest::MakeCache;
using kvtest::Samples;
using kvtest::ScopedThreadLimit;

namespace {

using Filter = std::vector<float>;

// Returns the generated weights as a vector, or an empty one if the generator refuses the radius.
Filter MakeFilter(int radius)
{
    float* weights = nullptr;
    int size = 0;
    if (LumakImageUtils::CreateSeparableGaussianFilter(radius, weights, size) != kLumakNoErr)
        return {};
    // The generator hands over an array the caller must free. Taking ownership before the copy
    // releases it even if building the vector throws.
    const std::unique_ptr<float[]> owner(weights);
    return Filter(weights, weights + size);
}

// Position p of a line of `count`: mirrored about the end samples, then clamped to the line.
int Mirrored(int p, int count)
{
    // The end sample itself is not repeated: with 5 samples, -2 becomes 2 and 6 becomes 2 * 4 - 6
    // = 2.
    if (p < 0)
        p = -p;
    else if (p >= count)
        p = 2 * (count - 1) - p;
    // One reflection is not enough when the filter reaches further than the line is long. With 5
    // samples, position 13 reflects to -5 and is then held at 0.
    return std::clamp(p, 0, count - 1);
}

// The filter along the rows and then the columns, tap size / 2 on the output sample; each sum
// of products (double precision, taps in order) limited to the sample range and truncated.
Samples ReferenceGaussianBlur(const Samples& source, const CacheShape& shape, const Filter& filter)
{
    const int perPixel = shape.planes + shape.extraChannels;
    const double maximum = shape.bytesPerChannel == 2 ? 65535 : 255;
    // For 5 taps this is 2, giving offsets -2 to 2. For 4 taps it is also 2, giving offsets -2 to
    // 1.
    const int centre = int(filter.size()) / 2;
    auto index = [&](int x, int y, int c) {
        return (size_t(y) * size_t(shape.width) + size_t(x)) * size_t(perPixel) + size_t(c);
    };
    auto pass = [&](const Samples& image, bool vertical) {
        Samples out = image;
        for (int y = 0; y < shape.height; ++y) {
            for (int x = 0; x < shape.width; ++x) {
                for (int c = 0; c < shape.planes; ++c) {
                    double sum = 0;
                    for (int k = 0; k < int(filter.size()); ++k) {
                        const int d = k - centre;
                        // The weight is widened to double first, so each product with a sample of
                        // at most 16 bits is exact and rounding enters only through the additions.
                        sum += double(filter[size_t(k)]) *
                               image[vertical ? index(x, Mirrored(y + d, shape.height), c)
                                              : index(Mirrored(x + d, shape.width), y, c)];
                    }
                    // The clamp has to come before the cast, since converting a negative double to
                    // an unsigned integer is undefined. The fraction is dropped, not rounded.
                    out[index(x, y, c)] = uint32_t(std::clamp(sum, 0.0, maximum));
                }
            }
        }
        return out;
    };
    // Rows before columns: the intermediate image is already clamped and truncated, so the order
    // affects the result.
    return pass(pass(source, false), true);
}

// One image and filter combination. A positive radius makes the test generate the weights and call
// the radius overload; zero makes it pass `filter` to the overload that takes weights.
struct GaussianCase {
    const char* name;
    CacheShape shape;
    int radius; // 0: `filter` as given
    Filter filter;
    int threads;
};

class GaussianBlurMatchesReference : public ::testing::TestWithParam<GaussianCase> {};

TEST_P(GaussianBlurMatchesReference, ExactlyForEverySplitIntoJobs)
{
    const GaussianCase& param = GetParam();
    ScopedThreadLimit threads(param.threads);
    auto cache = MakeCache(param.shape);
    ASSERT_NE(cache, nullptr);
    // The reference works from the same generated weights that the radius overload should use, so
    // a mismatch points at the filtering and not at the weights.
    const Filter filter = param.radius > 0 ? MakeFilter(param.radius) : param.filter;
    const Samples expected = ReferenceGaussianBlur(CacheSamples(*cache), param.shape, filter);

    const int result = param.radius > 0
                           ? LumakImageUtils::GaussianBlur(param.radius, cache.get())
                           : LumakImageUtils::GaussianBlur(filter.data(), int(filter.size()), cache.get());
    ASSERT_EQ(result, kLumakNoErr);
    EXPECT_EQ(CacheSamples(*cache), expected);
}

// The even filter sums to 1.35, so bright areas exceed 65535 and must be clamped. The single tap
// of 0.5 halves the image in each pass: 201 becomes 100 and then 50. OnePixel and TwoPixelsAcross
// rely on the clamp that follows the mirroring.
INSTANTIATE_TEST_SUITE_P(
    Cases, GaussianBlurMatchesReference,
    ::testing::Values(
        GaussianCase{"Rgb8ManyRowsAndStrips", {150, 90, 3, 0, 1}, 3, {}, 8},
        GaussianCase{"Rgba16KeepsTransparency", {31, 47, 3, 1, 2}, 5, {}, 3},
        GaussianCase{"NarrowerThanKernel", {5, 40, 3, 0, 1}, 9, {}, 2},
        GaussianCase{"LowerThanKernel", {50, 3, 1, 0, 2}, 7, {}, 4},
        GaussianCase{"OnePixel", {1, 1, 3, 1, 1}, 4, {}, 4},
        GaussianCase{"TwoPixelsAcross", {2, 9, 2, 0, 1}, 6, {}, 3},
        GaussianCase{"UnevenWeights", {19, 23, 3, 0, 1}, 0, {0.1f, 0.2f, 0.4f, 0.2f, 0.1f}, 5},
        // Even length (one more tap before the sample), a negative tap and sums beyond the range.
        GaussianCase{"EvenFilterOutOfRangeSums", {13, 11, 2, 0, 2}, 0, {0.75f, -0.5f, 0.5f, 0.6f}, 2},
        GaussianCase{"SingleTap", {7, 6, 3, 0, 1}, 0, {0.5f}, 1}),
    [](const ::testing::TestParamInfo<GaussianCase>& info) { return std::string(info.param.name); });

// The share of (n choose k) in 2^n, worked out through logarithms because the factorials overflow
// for large n. For n = 4 and k = 2 it is 6 / 16 = 0.375.
double Binomial(int n, int k)
{
    return std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) - n * std::log(2.0));
}

// Radius 2 must give 1, 4, 6, 4, 1 over 16. Exact equality is fair because the largest coefficient
// here, 2704156 at radius 12, fits the 24-bit precision of a float, and dividing by a power of two
// loses nothing.
TEST(LumakImageUtilsGaussianFilter, SmallRadiiGiveTheExactBinomialRow)
{
    for (int radius = 0; radius <= 12; ++radius) {
        const Filter filter = MakeFilter(radius);
        ASSERT_EQ(filter.size(), size_t(2 * radius + 1));
        double coefficient = 1; // (2r choose i), exact at these sizes
        for (int i = 0; i <= 2 * radius; ++i) {
            EXPECT_EQ(double(filter[size_t(i)]), std::ldexp(coefficient, -2 * radius)) << radius << " " << i;
            // Steps to the next coefficient of the row: for radius 2, 1 * 4 / 1 = 4, then 4 * 3 /
            // 2 = 6. Multiplying before dividing keeps each step a whole number.
            coefficient = coefficient * (2 * radius - i) / (i + 1);
        }
    }
}

// Beyond radius 63, 2^(size - 1) overflows single precision; the weights must stay a binomial
// row that sums to 1 all the same.
TEST(LumakImageUtilsGaussianFilter, LargeRadiiStaySymmetricAndSumToOne)
{
    for (const int radius : {13, 40, 64, 200, 32767}) {
        const Filter filter = MakeFilter(radius);
        ASSERT_EQ(filter.size(), size_t(2 * radius + 1)) << radius;
        double sum = 0;
        for (int i = 0; i <= 2 * radius; ++i) {
            const float w = filter[size_t(i)];
            sum += w;
            ASSERT_EQ(w, filter[size_t(2 * radius - i)]) << radius << " " << i;
            ASSERT_GE(w, 0.0f);
            // Outer weights may differ from the true value by little more than 2^-25, about 3e-8.
            // The middle one gets far more room, which lets it take up the rounding of the others
            // so that the total can be exactly 1.
            const double tolerance = i == radius ? 1e-5 : 0x1p-25 + 1e-12;
            ASSERT_NEAR(w, Binomial(2 * radius, i), tolerance) << radius << " " << i;
        }
        EXPECT_EQ(sum, 1.0) << radius;
    }
}

// Radius 32767, accepted above, gives 65535 taps; 32768 is the first value past it.
TEST(LumakImageUtilsGaussianFilter, RefusesRadiiOutOfRange)
{
    for (const int radius : {-1, 32768}) {
        // Both outputs start with values other than the expected ones, so the checks prove that a
        // refusal resets them. The pointer refers to a local variable, so nothing needs freeing.
        float unused = 0;
        float* filter = &unused;
        int size = 7;
        EXPECT_EQ(LumakImageUtils::CreateSeparableGaussianFilter(radius, filter, size), kLumakErrBadParameter);
        EXPECT_EQ(filter, nullptr);
        EXPECT_EQ(size, 0);
    }
}

// Results are truncated, so weights summing to slightly less than 1 would turn 200 into 199 or
// 65535 into 65534. That makes this a strict check of the sum at small and large radii.
TEST(LumakImageUtilsGaussianBlur, UniformImageStaysUniformAtEveryRadius)
{
    for (const int radius : {1, 13, 70, 300}) {
        for (const auto& [bytes, value] : {std::pair{1, 200}, std::pair{2, 65535}}) {
            auto cache = MakeCache({40, 30, 3, 0, bytes}, value);
            ASSERT_EQ(LumakImageUtils::GaussianBlur(radius, cache.get()), kLumakNoErr);
            const Samples after = CacheSamples(*cache);
            EXPECT_TRUE(std::all_of(after.begin(), after.end(), [&](uint32_t s) { return s == uint32_t(value); }))
                << radius << " " << bytes;
        }
    }
}

TEST(LumakImageUtilsGaussianBlur, TileBlursColourAndKeepsItsAlphaPlane)
{
    ScopedThreadLimit threads(3);
    const kvtest::SampleRows rows = kvtest::TwoPlanePatternRows();
    auto tile = kvtest::MakeTile(rows, 2);
    ASSERT_NE(tile, nullptr);
    tile->hasAlpha = true;
    // The shape describes 11 by 20 pixels with one blurred plane and one extra, so the reference
    // leaves the alpha samples as they are.
    const Samples expected = ReferenceGaussianBlur(kvtest::FlattenRows(rows), {11, 20, 1, 1, 1}, MakeFilter(2));

    ASSERT_EQ(LumakImageUtils::GaussianBlur(2, tile.get()), kLumakNoErr);
    EXPECT_EQ(kvtest::FlattenRows(kvtest::TileSamples(*tile)), expected);
}

// Error codes depend on the cause: a bad pointer, radius, length or weight, an unsupported depth,
// and missing rows each have an expected result. The same cache goes through the refusals, so one
// comparison afterwards covers them.
TEST(LumakImageUtilsGaussianBlur, RefusedInputsLeaveTheImageUnchanged)
{
    auto cache = MakeCache({8, 8, 3, 0, 1});
    auto deep = MakeCache({8, 8, 3, 0, 4});
    const Samples before = CacheSamples(*cache);
    const Filter filter = MakeFilter(2);
    const Filter notANumber{0.25f, std::numeric_limits<float>::quiet_NaN(), 0.25f};
    EXPECT_EQ(LumakImageUtils::GaussianBlur(2, static_cast<LumakPSImageCache*>(nullptr)), kLumakErrBadParameter);
    EXPECT_EQ(LumakImageUtils::GaussianBlur(2, static_cast<LumakImageTile*>(nullptr)), kLumakErrBadParameter);
    EXPECT_EQ(LumakImageUtils::GaussianBlur(0, cache.get()), kLumakErrBadParameter);
    EXPECT_EQ(LumakImageUtils::GaussianBlur(32768, cache.get()), kLumakErrBadParameter);
    EXPECT_EQ(LumakImageUtils::GaussianBlur(2, deep.get()), kLumakErrUnexpected);
    EXPECT_EQ(LumakImageUtils::GaussianBlur(filter.data(), 5, deep.get()), kLumakErrUnexpected);
    EXPECT_EQ(LumakImageUtils::GaussianBlur(nullptr, 5, cache.get()), kLumakErrBadParameter);
    EXPECT_EQ(LumakImageUtils::GaussianBlur(filter.data(), 0, cache.get()), kLumakErrBadParameter);
    // The array really holds 5 weights, so the length has to be refused before any weight is read
    // at that range.
    EXPECT_EQ(LumakImageUtils::GaussianBlur(filter.data(), 65536, cache.get()), kLumakErrBadParameter);
    EXPECT_EQ(LumakImageUtils::GaussianBlur(notANumber.data(), 3, cache.get()), kLumakErrBadParameter);
    EXPECT_EQ(CacheSamples(*cache), before);

    // Comes after the comparison above, because releasing the rows takes away the samples it
    // needs.
    cache->Dealloc();
    EXPECT_EQ(LumakImageUtils::GaussianBlur(2, cache.get()), kLumakErrUnavailable);
}

} // namespace
