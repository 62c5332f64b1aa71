/*
 * Checks the table of blur kernels, first filled by hand, then as the factory computes it from the
 * shape of an iris. A table holds a number of square grids of float weights, stored column by
 * column, and the tests read them by offset from the centre or straight from the data. Factory
 * tables are judged by their sums, symmetries and extents. The span, run and difference lists that
 * go with the weights are expanded back into grids, so that a cell left out or held twice shows
 * up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/LumakImageUtils.h"

namespace {

using Table = LumakImageUtils::ShapeBlurTable;
using TablePtr = std::unique_ptr<Table>;

// The arguments come in another order than the factory's, which takes multi second. The result
// owns the table and is null when the factory makes none, so it has to be checked before it is
// read.
TablePtr MakeTable(double radius, int blades, int curvature, int rotation, int quality,
                   bool multi = true)
{
    return TablePtr(LumakImageUtils::CreateShapeBlurTable(radius, multi, blades, curvature,
                                                          rotation, quality));
}

double KernelSum(const Table& table, int k)
{
    // The whole stride is summed, filler included: at radius 5 that is 132 cells for 11 x 11 = 121
    // weights, so a stray weight in the filler spoils the sum.
    double sum = 0;
    for (int i = 0; i < table.kernelStride; ++i)
        sum += table.Kernel(k)[i];
    return sum;
}

// The largest dy at column offset 0 whose weight is not zero, searching downward (sign 1) or
// upward (sign -1).
int Extent(const Table& table, int k, int sign)
{
    int extent = 0;
    // The scan goes on past zero cells, so a gap in the shape does not end it. The answer is 0
    // when nothing but the centre has weight.
    for (int d = 1; d <= table.radius; ++d)
        if (table.GetValue(0, sign * d, k) > 0)
            extent = d;
    return extent;
}

void ExpectSameCells(const Table& a, const Table& b)
{
    // The cells are compared bit for bit in value, without a tolerance. A failed ASSERT leaves
    // this helper only, and the calling test goes on.
    ASSERT_EQ(a.kernelStride, b.kernelStride);
    ASSERT_EQ(a.count, b.count);
    for (std::size_t i = 0; i < std::size_t(a.count) * a.kernelStride; ++i)
        ASSERT_EQ(a.data[i], b.data[i]) << "cell " << i;
}

TEST(ShapeBlurTableTest, LayoutFollowsTheRadius)
{
    Table table(5, 3);
    // Radius 5 gives 2 x 5 + 1 = 11 rows and columns. A column takes 12 floats, a multiple of
    // four, and a kernel 11 x 12 = 132.
    EXPECT_EQ(table.size, 11);
    EXPECT_EQ(table.columnStride, 12);
    EXPECT_EQ(table.kernelStride, 132);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table.data) % 16, 0u);
    table.SetValue(0.5f, 2, -3, 1);
    EXPECT_EQ(table.GetValue(2, -3, 1), 0.5f);
    // Kernel 1 starts at 132, dx 2 is column 7 and dy -3 is row 2, which makes index 132 + 84 + 2
    // = 218.
    EXPECT_EQ(table.data[132 + 7 * 12 + 2], 0.5f); // column dx + r, row dy + r
    // Outside the table nothing is stored and 0 is read.
    table.SetValue(1.0f, 6, 0, 0);
    // Kernel 3 is one past the last of the three, just as dx 6 is one past the radius.
    table.SetValue(1.0f, 0, 0, 3);
    EXPECT_EQ(table.GetValue(6, 0, 0), 0.0f);
    EXPECT_EQ(table.GetValue(0, 0, -1), 0.0f);
}

TEST(ShapeBlurTableTest, RefusesBadDimensions)
{
    // A negative radius, no kernels at all, and a size of 200001 x 200001 x 256 cells, about
    // 10^13, far more than 32 bits can count.
    for (auto [radius, count] : {std::pair{-1, 1}, {2, 0}, {100000, 256}}) {
        try {
            Table table(radius, count);
            ADD_FAILURE() << radius << " " << count;
        } catch (int code) {
            // The constructor reports a refusal by throwing a plain int. An exception of another
            // type would not be caught here and would fail the test.
            EXPECT_EQ(code, 1005);
        }
    }
}

TEST(ShapeBlurTableTest, NormalizeMakesEachKernelSumToOneOrTheIdentity)
{
    Table table(1, 2);
    // The weights 2 and 6 sum to 8, so they become 0.25 and 0.75. Kernel 1 stays empty and has no
    // sum to divide by; it gets weight 1 at its centre instead.
    table.SetValue(2.0f, -1, 0, 0);
    table.SetValue(6.0f, 1, 1, 0);
    table.Normalize();
    EXPECT_FLOAT_EQ(table.GetValue(-1, 0, 0), 0.25f);
    EXPECT_FLOAT_EQ(table.GetValue(1, 1, 0), 0.75f);
    EXPECT_EQ(table.GetValue(0, 0, 1), 1.0f); // the empty kernel
    // The largest weight is taken over all kernels: the 1 of the identity beats the 0.75 of kernel
    // 0. The table below has one kernel, where 3 / (1 + 3) decides.
    EXPECT_EQ(table.largestWeight, 1.0f);

    Table single(1, 1);
    single.SetValue(1.0f, 0, 0, 0);
    single.SetValue(3.0f, 1, 0, 0);
    single.Normalize();
    EXPECT_FLOAT_EQ(single.largestWeight, 0.75f);
}

// The fields stand in the order of MakeTable's parameters, and the cases below fill them by
// position.
struct IrisCase {
    double radius;
    int blades, curvature, rotation, quality;
};

// Only the TEST_P cases use this fixture. They run under the prefix Irises/, which keeps them
// apart from the plain TEST cases of the same suite name.
class ShapeKernelsTest : public testing::TestWithParam<IrisCase> {};

TEST_P(ShapeKernelsTest, KernelZeroIsTheIdentityAndEveryKernelSumsToOne)
{
    const IrisCase c = GetParam();
    const TablePtr table = MakeTable(c.radius, c.blades, c.curvature, c.rotation, c.quality);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->count, 256);
    // The table radius is the iris radius rounded up to whole cells: 6.3 gives 7 and 0.4 gives 1.
    // The added 0.5 keeps the cast from falling to the integer below.
    EXPECT_EQ(table->radius, int(std::ceil(c.radius) + 0.5));
    EXPECT_EQ(table->GetValue(0, 0, 0), 1.0f);
    EXPECT_DOUBLE_EQ(KernelSum(*table, 0), 1.0);
    for (int k = 0; k < table->count; ++k) {
        EXPECT_NEAR(KernelSum(*table, k), 1.0, 1e-5) << "kernel " << k;
        // Written as a comparison that must hold, this also fails for NaN, which is not >= 0.
        for (int i = 0; i < table->kernelStride; ++i)
            ASSERT_TRUE(table->Kernel(k)[i] >= 0.0f) << "kernel " << k << " cell " << i;
    }
}

// The sums read spans and plateau runs: together they must hold every non-zero cell, and each
// cell only once.
TEST_P(ShapeKernelsTest, SpansAndPlateauRunsHoldEveryNonZeroCellOnce)
{
    const IrisCase c = GetParam();
    const TablePtr table = MakeTable(c.radius, c.blades, c.curvature, c.rotation, c.quality);
    ASSERT_TRUE(table);
    for (int k = 0; k < table->count; ++k) {
        std::vector<int> covered(std::size_t(table->kernelStride), 0);
        for (int s = 0; s < table->SpanCount(k); ++s) {
            // Offsets count from the start of kernel k, not from the start of the table's data.
            const LumakDspLib::Span span = table->Spans(k)[s];
            ASSERT_EQ(span.length % 4, 0);
            ASSERT_LE(span.offset + span.length, table->kernelStride);
            for (int i = span.offset; i < span.offset + span.length; ++i)
                ++covered[i];
        }
        for (int n = 0; n < table->RunCount(k); ++n) {
            // A run covers the rows from begin up to but not including end within one column. Its
            // cells must equal the plateau exactly, since one value stands for them all.
            const auto run = table->Runs(k)[n];
            for (int row = run.begin; row < run.end; ++row) {
                const int i = run.column * table->columnStride + row;
                ASSERT_EQ(table->Kernel(k)[i], table->Plateau(k));
                ++covered[i];
            }
        }
        for (int i = 0; i < table->kernelStride; ++i) {
            // Zero cells may be covered, for instance where a span is filled up to a multiple of
            // four, but still not twice.
            ASSERT_LE(covered[i], 1) << "kernel " << k << " cell " << i;
            if (table->Kernel(k)[i] != 0.0f) {
                ASSERT_EQ(covered[i], 1) << "kernel " << k << " cell " << i;
            }
        }
    }
}

TEST(ShapeKernelsTest, FlatIrisesHavePlateauRuns)
{
    const TablePtr flat = MakeTable(20, 6, 0, 0, 0);
    ASSERT_TRUE(flat);
    EXPECT_TRUE(flat->HasRuns());
    EXPECT_GT(flat->RunCount(255), 20);
    EXPECT_EQ(flat->RunCount(0), 0); // the identity
}

// ShapeBlur sums a whole kernel over its support spans, then steps to the right or down by the
// difference kernels: the spans must hold every non-zero cell, and the listed differences must
// be exactly those of neighbouring cells.
TEST(ShapeKernelsTest, SupportSpansAndDifferenceKernelsDescribeTheKernelsExactly)
{
    // The loop variable is a reference because the elements of an initializer list cannot be moved
    // out and a unique_ptr cannot be copied.
    for (const TablePtr& table : {MakeTable(20, 6, 0, 0, 0), MakeTable(24, 5, 40, 10, 0)}) {
        ASSERT_TRUE(table);
        const int n = table->size, stride = table->columnStride;
        EXPECT_TRUE(table->Slides(255, Table::kRight));
        EXPECT_TRUE(table->Slides(255, Table::kDown));
        EXPECT_FALSE(table->Slides(0, Table::kRight)); // the identity: nothing to gain
        // Reading 0 outside the grid lets the shifted kernel below be compared on the extra column
        // or row it reaches.
        auto cell = [&](int k, int column, int row) {
            const bool inside = column >= 0 && column < n && row >= 0 && row < n;
            return inside ? double(table->Kernel(k)[column * stride + row]) : 0.0;
        };
        for (int k = 0; k < table->count; ++k) {
            std::vector<int> supported(std::size_t(table->kernelStride), 0);
            for (int s = 0; s < table->SupportSpanCount(k); ++s)
                for (int i = 0; i < table->SupportSpans(k)[s].length; ++i)
                    ++supported[table->SupportSpans(k)[s].offset + i];
            for (int i = 0; i < table->kernelStride; ++i)
                ASSERT_TRUE(table->Kernel(k)[i] == 0.0f || supported[i] == 1) << "kernel " << k << " cell " << i;
            for (auto step : {Table::kRight, Table::kDown}) {
                if (!table->Slides(k, step))
                    continue;
                ASSERT_EQ(table->SlideCount(k, step) % 4, 0);
                // A kernel moved right reaches column n, hence n + 1 columns. One moved down
                // reaches row n, which fits because a column has filler, as with 11 rows in a
                // stride of 12.
                std::vector<double> listed(std::size_t(n + 1) * stride, 0.0);
                double magnitude = 0;
                for (int i = 0; i < table->SlideCount(k, step); ++i) {
                    // Weights are added up, not stored, so an offset that is listed more than once
                    // must give the right total.
                    listed[table->SlideOffsets(k, step)[i]] += table->SlideWeights(k, step)[i];
                    magnitude += std::abs(table->SlideWeights(k, step)[i]);
                    ASSERT_EQ(table->SlideFloatWeights(k, step)[i], float(table->SlideWeights(k, step)[i]));
                }
                EXPECT_DOUBLE_EQ(table->SlideMagnitude(k, step), magnitude);
                const int dc = step == Table::kRight ? 1 : 0, dr = 1 - dc;
                // Each listed weight is the moved kernel minus the unmoved one. For a weight w in
                // columns 3 to 5, a step to the right leaves -w at column 3 and +w at column 6,
                // and the columns between cancel out.
                for (int column = 0; column < n + dc; ++column)
                    for (int row = 0; row < n + dr; ++row)
                        ASSERT_EQ(listed[column * stride + row], cell(k, column - dc, row - dr) - cell(k, column, row))
                            << "kernel " << k << " step " << step << " column " << column << " row " << row;
            }
        }
    }
}

// The radii round up to 7, 9, 8, 8 and 1, so the last case is a grid of only 3 x 3 cells.
INSTANTIATE_TEST_SUITE_P(Irises, ShapeKernelsTest,
                         testing::Values(IrisCase{6.3, 6, 0, 0, 0}, IrisCase{9, 5, 40, 15, 100},
                                         IrisCase{7.5, 0, 0, 0, -50}, IrisCase{8, 7, -60, 30, -100},
                                         IrisCase{0.4, 4, 100, 0, 20}));

TEST(ShapeKernelsTest, SixBladesAreMirroredAcrossBothAxes)
{
    const TablePtr table = MakeTable(12, 6, 0, 0, 0);
    ASSERT_TRUE(table);
    for (int k : {128, 255}) {
        for (int dx = -12; dx <= 12; ++dx) {
            for (int dy = -12; dy <= 12; ++dy) {
                EXPECT_NEAR(table->GetValue(dx, dy, k), table->GetValue(-dx, dy, k), 1e-6);
                EXPECT_NEAR(table->GetValue(dx, dy, k), table->GetValue(dx, -dy, k), 1e-6);
            }
        }
    }
}

TEST(ShapeKernelsTest, FiveBladesPutASideDownwardAndACornerUpward)
{
    // An odd number of blades has no mirror image from top to bottom, so this shape shows which
    // way up the kernel is stored. Left and right must still match.
    const TablePtr table = MakeTable(20, 5, 0, 0, 0);
    ASSERT_TRUE(table);
    for (int dx = -20; dx <= 20; ++dx)
        for (int dy = -20; dy <= 20; ++dy)
            EXPECT_NEAR(table->GetValue(dx, dy, 255), table->GetValue(-dx, dy, 255), 1e-6);
    // The middle of a side lies at cos(36°) of the corner's distance.
    EXPECT_EQ(Extent(*table, 255, -1), 20);
    // 20 x cos(36°) is about 16.2, and the weights end at the next whole row, 17.
    EXPECT_EQ(Extent(*table, 255, 1), 17);
}

TEST(ShapeKernelsTest, FewerThanThreeBladesGiveTheDiscOfThreeBladesAtFullCurvature)
{
    const TablePtr disc = MakeTable(6, 3, 100, 0, 30);
    ASSERT_TRUE(disc);
    for (int blades : {0, 1, 2}) {
        // The curvature of -40 must have no effect here: with fewer than three blades the result
        // equals the disc, which was made with 100.
        const TablePtr table = MakeTable(6, blades, -40, 0, 30);
        ASSERT_TRUE(table);
        ExpectSameCells(*table, *disc);
    }
    // A disc is the same across the diagonal.
    for (int dx = -6; dx <= 6; ++dx)
        for (int dy = -6; dy <= 6; ++dy)
            EXPECT_NEAR(disc->GetValue(dx, dy, 255), disc->GetValue(dy, dx, 255), 1e-6);
}

TEST(ShapeKernelsTest, CurvatureBeyondAHundredIsLimitedInsteadOfMakingNaN)
{
    for (auto [beyond, limit] : {std::pair{250, 100}, {-300, -100}}) {
        const TablePtr table = MakeTable(7, 6, beyond, 0, 0);
        const TablePtr limited = MakeTable(7, 6, limit, 0, 0);
        ASSERT_TRUE(table && limited);
        ExpectSameCells(*table, *limited);
        // Should the shape turn into NaN, the sum would be NaN too and this comparison would fail.
        EXPECT_NEAR(KernelSum(*table, 255), 1.0, 1e-5);
    }
}

TEST(ShapeKernelsTest, NegativeQualityDarkensTheCentre)
{
    const TablePtr table = MakeTable(10, 0, 100, 0, -100);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->GetValue(0, 0, 255), 0.0f);
    // With quality -100 the weight grows from 0 at the centre towards the rim; with 100, below, it
    // falls. Offset 9 stays one cell inside the radius of 10.
    EXPECT_GT(table->GetValue(9, 0, 255), table->GetValue(6, 0, 255));
    const TablePtr bright = MakeTable(10, 0, 100, 0, 100);
    EXPECT_GT(bright->GetValue(0, 0, 255), bright->GetValue(9, 0, 255));
}

TEST(ShapeKernelsTest, SingleKernelTableHasTheFullRadiusAndItsLargestWeight)
{
    const TablePtr table = MakeTable(4, 0, 100, 0, 100, false);
    ASSERT_TRUE(table);
    // Without multi, kernel 0 is the full shape and not the identity. Quality 100 puts its largest
    // weight at the centre.
    EXPECT_EQ(table->count, 1);
    EXPECT_NEAR(KernelSum(*table, 0), 1.0, 1e-6);
    EXPECT_FLOAT_EQ(table->largestWeight, table->GetValue(0, 0, 0));
}

TEST(ShapeKernelsTest, UnusableRadiiGiveNoTableOrTheIdentity)
{
    // NaN and a radius far too large give a null table, whereas a negative one is taken as 0. Each
    // kernel then has a single cell, so even kernel 255 is the identity.
    EXPECT_FALSE(MakeTable(std::nan(""), 6, 0, 0, 0));
    EXPECT_FALSE(MakeTable(1e9, 6, 0, 0, 0));
    const TablePtr negative = MakeTable(-3, 6, 0, 0, 0);
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->radius, 0);
    EXPECT_EQ(negative->GetValue(0, 0, 255), 1.0f);
}

} // namespace
