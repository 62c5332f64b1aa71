#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/LumakDspLib.h"

namespace {

using DotFunction = float (*)(const float*, const float*, int);
using DotSpansFunction = void (*)(const float*, const float*, std::size_t, std::size_t, int,
                                  const LumakDspLib::Span*, int, float*);

std::vector<float> RandomFloats(std::size_t n, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::vector<float> values(n);
    for (float& v : values)
        v = value(generator);
    return values;
}

std::vector<DotFunction> DotPaths()
{
    std::vector<DotFunction> paths{LumakDspLib::dot, LumakDspLib::dotSse2};
    if (LumakDspLib::hasAvx2Fma())
        paths.push_back(LumakDspLib::dotAvx2Fma);
    return paths;
}

std::vector<DotSpansFunction> DotSpansPaths()
{
    std::vector<DotSpansFunction> paths{LumakDspLib::dotSpans4, LumakDspLib::dotSpans4Sse2};
    if (LumakDspLib::hasAvx2Fma())
        paths.push_back(LumakDspLib::dotSpans4Avx2Fma);
    return paths;
}

TEST(LumakDspLibTest, DotMatchesDoublePrecisionAtEveryLengthAndOffset)
{
    const std::vector<float> a = RandomFloats(200, 1);
    const std::vector<float> b = RandomFloats(200, 2);
    for (DotFunction dot : DotPaths()) {
        // Lengths around every unrolling boundary, from unaligned starts too.
        for (int n : {0, 1, 3, 4, 7, 8, 15, 16, 17, 31, 32, 33, 63, 100, 199}) {
            for (int start : {0, 1}) {
                double expected = 0;
                for (int i = 0; i < n; ++i)
                    expected += double(a[start + i]) * b[start + i];
                EXPECT_NEAR(dot(a.data() + start, b.data() + start, n), expected, 1e-4 * (1 + expected))
                    << "n " << n << " start " << start;
            }
        }
    }
}

TEST(LumakDspLibTest, DotOfNegativeLengthIsZero)
{
    const float a[4] = {1, 2, 3, 4};
    for (DotFunction dot : DotPaths())
        EXPECT_EQ(dot(a, a, -4), 0.0f);
}

TEST(LumakDspLibTest, DotSpansSumsEachPlaneOfEachPixelOverTheSpansOnly)
{
    constexpr std::size_t kPlaneStride = 270; // planes need not start on a vector boundary
    constexpr std::size_t kPixelStep = 5;
    const std::vector<float> weights = RandomFloats(256, 3);
    const std::vector<float> planes = RandomFloats(4 * kPlaneStride, 4);
    // Runs of 4 to 36 floats exercise every remainder of the wide paths.
    const std::vector<LumakDspLib::Span> spans{{0, 4}, {8, 8}, {20, 12}, {40, 16}, {60, 20}, {100, 36}};
    for (int pixels = 1; pixels <= LumakDspLib::kMaxSpanPixels; ++pixels) {
        std::vector<double> expected(std::size_t(4 * pixels), 0.0);
        for (const auto& span : spans)
            for (int t = span.offset; t < span.offset + span.length; ++t)
                for (int p = 0; p < pixels; ++p)
                    for (int i = 0; i < 4; ++i)
                        expected[4 * p + i] += double(weights[t]) * planes[i * kPlaneStride + p * kPixelStep + t];
        for (DotSpansFunction dotSpans : DotSpansPaths()) {
            float sums[4 * LumakDspLib::kMaxSpanPixels];
            dotSpans(weights.data(), planes.data(), kPlaneStride, kPixelStep, pixels, spans.data(),
                     int(spans.size()), sums);
            for (int j = 0; j < 4 * pixels; ++j)
                EXPECT_NEAR(sums[j], expected[j], 1e-4 * expected[j]) << pixels << " pixels, sum " << j;
            dotSpans(weights.data(), planes.data(), kPlaneStride, kPixelStep, pixels, spans.data(), 0, sums);
            for (int j = 0; j < 4 * pixels; ++j)
                EXPECT_EQ(sums[j], 0.0f);
        }
    }
}

} // namespace
