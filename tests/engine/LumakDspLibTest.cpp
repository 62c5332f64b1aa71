#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <random>
#include <vector>

#include "engine/LumakDspLib.h"

namespace {

using DotFunction = float (*)(const float*, const float*, int);
template <class Sum>
using DotSpansFunction = void (*)(const float*, const float*, std::size_t, int,
                                  const LumakDspLib::Span*, int, Sum*);
using DotCellsFunction = void (*)(const int32_t*, const double*, int, const float*, std::size_t, int,
                                  double*);

using DotCellsFloatFunction = void (*)(const int32_t*, const float*, int, const float*, std::size_t, int,
                                       float*);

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

// The dispatching function, the baseline path and, where the processor has it, the wide one.
template <class Function>
std::vector<Function> Paths(Function chosen, Function sse2, Function avx2)
{
    std::vector<Function> paths{chosen, sse2};
    if (LumakDspLib::hasAvx2Fma())
        paths.push_back(avx2);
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

constexpr std::size_t kPixelStep = 5;
constexpr int kCells = 300;

// Sums over interleaved cells: plane i of cell t of pixel p at cells[4 (p step + t) + i].
template <class Weight>
std::vector<double> PlainSums(const std::vector<std::pair<int, Weight>>& terms, const std::vector<float>& cells,
                              int pixels)
{
    std::vector<double> sums(std::size_t(4 * pixels), 0.0);
    for (const auto& [cell, weight] : terms)
        for (int p = 0; p < pixels; ++p)
            for (int i = 0; i < 4; ++i)
                sums[4 * p + i] += double(weight) * cells[4 * (p * kPixelStep + cell) + i];
    return sums;
}

TEST(LumakDspLibTest, DotSpansSumsEachPlaneOfEachPixelOverTheSpansOnly)
{
    const std::vector<float> weights = RandomFloats(256, 3);
    const std::vector<float> cells = RandomFloats(4 * kCells, 4);
    // Spans of 4 to 36 cells.
    const std::vector<LumakDspLib::Span> spans{{0, 4}, {8, 8}, {20, 12}, {40, 16}, {60, 20}, {100, 36}};
    std::vector<std::pair<int, float>> terms;
    for (const auto& span : spans)
        for (int t = span.offset; t < span.offset + span.length; ++t)
            terms.emplace_back(t, weights[t]);
    for (int pixels = 1; pixels <= LumakDspLib::kMaxSpanPixels; ++pixels) {
        const std::vector<double> expected = PlainSums(terms, cells, pixels);
        for (auto dotSpans : Paths<DotSpansFunction<float>>(LumakDspLib::dotSpans4, LumakDspLib::dotSpans4Sse2,
                                                            LumakDspLib::dotSpans4Avx2Fma)) {
            float sums[4 * LumakDspLib::kMaxSpanPixels];
            dotSpans(weights.data(), cells.data(), kPixelStep, pixels, spans.data(), int(spans.size()), sums);
            for (int j = 0; j < 4 * pixels; ++j)
                EXPECT_NEAR(sums[j], expected[j], 1e-4 * expected[j]) << pixels << " pixels, sum " << j;
            dotSpans(weights.data(), cells.data(), kPixelStep, pixels, spans.data(), 0, sums);
            for (int j = 0; j < 4 * pixels; ++j)
                EXPECT_EQ(sums[j], 0.0f);
        }
        for (auto dotSpans : Paths<DotSpansFunction<double>>(LumakDspLib::dotSpans4d, LumakDspLib::dotSpans4dSse2,
                                                             LumakDspLib::dotSpans4dAvx2Fma)) {
            double sums[4 * LumakDspLib::kMaxSpanPixels];
            dotSpans(weights.data(), cells.data(), kPixelStep, pixels, spans.data(), int(spans.size()), sums);
            for (int j = 0; j < 4 * pixels; ++j)
                EXPECT_NEAR(sums[j], expected[j], 1e-12 * expected[j]) << pixels << " pixels, sum " << j;
        }
    }
}

// Differences of large weights must not lose what they leave: the sums stay in double precision.
TEST(LumakDspLibTest, DotCellsSumsSignedWeightsInDoublePrecision)
{
    const std::vector<float> cells = RandomFloats(4 * kCells, 5);
    std::vector<int32_t> offsets;
    std::vector<double> weights;
    std::vector<std::pair<int, double>> terms;
    for (int n = 0; n < 24; ++n) {
        const int cell = (n * 37) % 280;
        const double weight = (n % 2 ? -1e8 : 1e8) + n * 1e-3;
        offsets.push_back(cell);
        weights.push_back(weight);
        terms.emplace_back(cell, weight);
    }
    for (int pixels = 1; pixels <= LumakDspLib::kMaxSpanPixels; ++pixels) {
        const std::vector<double> expected = PlainSums(terms, cells, pixels);
        for (auto dotCells : Paths<DotCellsFunction>(LumakDspLib::dotCells4d, LumakDspLib::dotCells4dSse2,
                                                     LumakDspLib::dotCells4dAvx2Fma)) {
            double sums[4 * LumakDspLib::kMaxSpanPixels];
            dotCells(offsets.data(), weights.data(), int(offsets.size()), cells.data(), kPixelStep, pixels, sums);
            for (int j = 0; j < 4 * pixels; ++j)
                EXPECT_NEAR(sums[j], expected[j], 1e-6) << pixels << " pixels, sum " << j;
            dotCells(offsets.data(), weights.data(), 0, cells.data(), kPixelStep, pixels, sums);
            for (int j = 0; j < 4 * pixels; ++j)
                EXPECT_EQ(sums[j], 0.0);
        }
    }
}

// Callers bound the rounding of the single-precision sums by the number of roundings stated.
TEST(LumakDspLibTest, FloatDotCellsStayWithinTheirStatedRoundingBound)
{
    constexpr int kRows = 4;
    const std::vector<float> cells = RandomFloats(4 * kCells, 6);
    std::vector<int32_t> offsets;
    std::vector<float> weights;
    // Row r reads the cells r places further on (further down a window column).
    std::vector<std::pair<int, float>> terms[kRows], magnitudes[kRows];
    for (int n = 0; n < 200; ++n) {
        const int cell = (n * 37) % 280;
        const float weight = (n % 2 ? -1.0f : 1.0f) * (1.0f + float(n) / 64);
        offsets.push_back(cell);
        weights.push_back(weight);
        for (int row = 0; row < kRows; ++row) {
            terms[row].emplace_back(cell + row, weight);
            magnitudes[row].emplace_back(cell + row, std::abs(weight));
        }
    }
    const int count = int(offsets.size());
    auto gamma = [](int roundings) { return roundings * 0x1p-24 / (1 - roundings * 0x1p-24); };
    struct Variant {
        std::vector<DotCellsFloatFunction> paths;
        int rows;
        int roundings;
    };
    const Variant variants[] = {
        {Paths<DotCellsFloatFunction>(LumakDspLib::dotCells4, LumakDspLib::dotCells4Sse2, LumakDspLib::dotCells4Avx2Fma),
         1, LumakDspLib::DotCells4Roundings(count)},
        {Paths<DotCellsFloatFunction>(LumakDspLib::dotCells4TwoRows, LumakDspLib::dotCells4TwoRowsSse2,
                                      LumakDspLib::dotCells4TwoRowsAvx2Fma),
         2, LumakDspLib::DotCells4Roundings(count)},
        {Paths<DotCellsFloatFunction>(LumakDspLib::dotCells4FourRows, LumakDspLib::dotCells4FourRowsSse2,
                                      LumakDspLib::dotCells4FourRowsAvx2Fma),
         4, LumakDspLib::DotCells4FourRowsRoundings(count)},
    };
    for (int pixels = 1; pixels <= LumakDspLib::kMaxSpanPixels; ++pixels) {
        std::vector<double> expected[kRows], magnitude[kRows];
        for (int row = 0; row < kRows; ++row) {
            expected[row] = PlainSums(terms[row], cells, pixels);
            magnitude[row] = PlainSums(magnitudes[row], cells, pixels); // the cells are not negative
        }
        for (const Variant& variant : variants)
            for (auto dotCells : variant.paths) {
                float sums[4 * kRows * LumakDspLib::kMaxSpanPixels];
                dotCells(offsets.data(), weights.data(), count, cells.data(), kPixelStep, pixels, sums);
                for (int p = 0; p < pixels; ++p)
                    for (int row = 0; row < variant.rows; ++row)
                        for (int i = 0; i < 4; ++i) {
                            const int j = 4 * p + i;
                            EXPECT_NEAR(sums[4 * (variant.rows * p + row) + i], expected[row][j],
                                        gamma(variant.roundings) * magnitude[row][j])
                                << variant.rows << " rows, " << pixels << " pixels, pixel " << p << " row "
                                << row << " plane " << i;
                        }
            }
    }
}

} // namespace
