/*
 * Compares ShapeBlur with the same blur written as a plain double loop in double precision, then
 * checks its special cases: no mask, boost limits, a buffer from the caller, an abort and refused
 * arguments. Random tiles and masks come from fixed seeds. RunBlur passes tile, mask and kernel
 * table to ShapeBlur, which writes into a Destination preset to a marker. Destination::blurred and
 * ReferenceBlur list three samples per pixel in the same row order, so results are compared index
 * by index, mostly with a tolerance of one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/LumakImageUtils.h"
#include "support/TileFixtures.h"

namespace {

using Table = LumakImageUtils::ShapeBlurTable;

constexpr int kPlanes = 4; // the fourth plane must be left alone

// A blur mask readable r pixels around a destination rectangle, as ShapeBlur expects it.
struct Mask {
    // The radius must be that of the kernel table, because it sets how far the readable margin
    // reaches around the rectangle.
    int radius = 0;
    Rect16 dstRect{};
    int rowBytes = 0;
    std::vector<unsigned char> bytes;

    // Random bytes, a zeroPercent share of them 0, each repeated over `run` neighbours of its row.
    Mask(int r, Rect16 dst, unsigned seed, int zeroPercent, int run = 1) : radius(r), dstRect(dst)
    {
        // The 3 spare bytes make the row stride differ from the readable width, so code that mixes
        // them up gives wrong results. A rectangle 21 wide with radius 5 has rows of 21 + 10 + 3 =
        // 34 bytes.
        rowBytes = (dst.right - dst.left) + 2 * r + 3;
        bytes.resize(std::size_t(rowBytes) * ((dst.bottom - dst.top) + 2 * r));
        std::mt19937 generator(seed);
        std::uniform_int_distribution<int> value(1, 255), percent(0, 99);
        // The position within the row decides where a new byte is drawn, so runs start afresh on
        // each row and bytes[i - 1] is never read at index 0. With run 30 and rows of 121 bytes,
        // new values come at columns 0, 30, 60, 90 and 120.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = i % rowBytes % run != 0 ? bytes[i - 1]
                : percent(generator) < zeroPercent ? 0 : static_cast<unsigned char>(value(generator));
    }
    // The byte of the rectangle's top left pixel. With radius 2 and rows of 15 bytes that is
    // offset 2 x 15 + 2 = 32, and ShapeBlur reaches the margin by going back from it.
    unsigned char* origin() { return bytes.data() + std::size_t(radius) * rowBytes + radius; }
    // Takes image coordinates, not mask ones. They must lie within the radius of the rectangle, as
    // nothing is checked here.
    int at(int row, int col) const
    {
        return bytes[std::size_t(row - dstRect.top + radius) * rowBytes + (col - dstRect.left + radius)];
    }
};

std::unique_ptr<LumakImageTile> RandomTile(int width, int height, int bytesPerChannel, unsigned seed)
{
    auto tile = kvtest::MakeTile(width, height, kPlanes, bytesPerChannel);
    std::mt19937 generator(seed);
    // Samples of two bytes run from 0 to 32768, not 65535. The scale in ReferenceBlur is the same
    // number.
    std::uniform_int_distribution<int> value(0, bytesPerChannel == 1 ? 255 : 32768);
    kvtest::SampleRows rows(std::size_t(height), std::vector<int>(std::size_t(width) * kPlanes));
    for (auto& row : rows)
        for (int& sample : row)
            sample = value(generator);
    kvtest::SetTileSamples(*tile, rows);
    return tile;
}

// The blur written out plainly in double precision, straight from the kernel table.
std::vector<int> ReferenceBlur(const Table& table, LumakImageTile& tile, Rect16 dst, const Mask* mask,
                               double boost)
{
    // Samples are read as rows of interleaved planes, so column sx of plane i is at sx * kPlanes +
    // i.
    const auto samples = kvtest::TileSamples(tile);
    const int h = tile.rowCount(), w = tile.pixelWidth(), r = table.radius;
    const double scale = tile.bytesPerChannel == 1 ? 255.0 : 32768.0;
    // The boost raises samples to the power p before averaging and takes the root afterwards,
    // which gives bright samples more say.
    const double p = 1.0 + boost;
    auto clamp = [](int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); };
    // No mask means 255 everywhere: the widest kernel for each pixel, and full weight for its
    // neighbours.
    auto maskAt = [&](int row, int col) {
        if (!mask)
            return 255;
        return mask->at(std::min(row, dst.bottom + r - 1), col);
    };
    std::vector<int> out;
    for (int y = dst.top; y < dst.bottom; ++y)
        for (int x = dst.left; x < dst.right; ++x) {
            // The pixel's own mask byte picks the kernel. A 0 skips the loops, so the sums stay 0
            // and the source sample is copied further down.
            const int m = maskAt(y, x);
            double sums[4] = {};
            for (int dx = -r; dx <= r && m > 0; ++dx)
                for (int dy = -r; dy <= r; ++dy) {
                    // Positions beyond the image take the nearest edge pixel, so the border
                    // repeats outwards. The mask is read at the clamped position too.
                    const int sy = clamp(y + dy, 0, h - 1), sx = clamp(x + dx, 0, w - 1);
                    // A neighbour also counts by its own mask byte, so sharp pixels do not bleed
                    // into blurred ones. That is why sums[0] has to collect the weights: they no
                    // longer add up to 1.
                    const double weight = table.GetValue(dx, dy, m) * maskAt(sy, sx);
                    sums[0] += weight;
                    for (int i = 1; i < 4; ++i)
                        sums[i] += weight * std::pow(samples[sy][sx * kPlanes + i - 1] / scale, p);
                }
            // With boost 1 and two equally weighted samples of 0.2 and 0.8, the mean of the
            // squares is 0.34 and its root 0.583. In 8 bits that becomes 149, where a plain mean
            // would give 128.
            for (int i = 1; i < 4; ++i) {
                if (sums[0] > 0)
                    out.push_back(int(std::min(1.0, std::pow(sums[i] / sums[0], 1 / p)) * scale + 0.5));
                else
                    out.push_back(samples[clamp(y, 0, h - 1)][clamp(x, 0, w - 1) * kPlanes + i - 1]);
            }
        }
    return out;
}

// The destination, a little wider than the rectangle, its samples preset to a marker.
struct Destination {
    static constexpr int kMarker = 7;
    // Counted in samples, not bytes, for both depths. A width of 21 gives 21 x 4 + 5 = 89.
    int rowStride = 0;
    int width = 0;
    // Just one of the two vectors is filled, depending on the depth, and the other stays empty.
    // The accessors tell the depth from narrow being empty.
    std::vector<uint16_t> wide;
    std::vector<uint8_t> narrow;

    Destination(Rect16 dst, int bytesPerChannel)
    {
        width = dst.right - dst.left;
        rowStride = width * kPlanes + 5;
        const std::size_t count = std::size_t(rowStride) * (dst.bottom - dst.top);
        (bytesPerChannel == 1 ? narrow.assign(count, kMarker) : wide.assign(count, kMarker));
    }
    void* data() { return narrow.empty() ? static_cast<void*>(wide.data()) : narrow.data(); }
    int sample(std::size_t i) const { return narrow.empty() ? wide[i] : narrow[i]; }
    // The first three samples of every pixel; the fourth must still hold the marker.
    std::vector<int> blurred() const
    {
        std::vector<int> out;
        // The number of rows is not stored but follows from the size, which is a whole number of
        // strides.
        const std::size_t rows = (narrow.empty() ? wide.size() : narrow.size()) / rowStride;
        for (std::size_t row = 0; row < rows; ++row)
            for (int x = 0; x < width; ++x) {
                const std::size_t pixel = row * rowStride + std::size_t(x) * kPlanes;
                for (int i = 0; i < 3; ++i)
                    out.push_back(sample(pixel + i));
                // The check sits in the accessor, so each test that calls blurred() also verifies
                // that the fourth plane was left alone.
                EXPECT_EQ(sample(pixel + 3), kMarker);
            }
        return out;
    }
};

int RunBlur(const Table& table, LumakImageTile& tile, Rect16 dst, Destination& out, Mask* mask,
            float boost, const bool* abort = nullptr, void* buffer = nullptr)
{
    // Rect16 lists top, left, bottom, right, so the row count comes before the width. The source
    // is the whole tile, and its sides must fit 16 bits.
    const Rect16 src{0, 0, int16_t(tile.rowCount()), int16_t(tile.pixelWidth())};
    return LumakImageUtils::ShapeBlur(&table, src, &tile, dst, out.rowStride, out.data(),
                                      mask ? mask->rowBytes : 0, mask ? mask->origin() : nullptr,
                                      boost, abort, buffer);
}

// One run of the comparison. The blades, curvature and rotation are the same for all cases and are
// set in the test itself.
struct BlurCase {
    int bytesPerChannel;
    float boost;
    int zeroPercent;
    int width, height;
    Rect16 dst;
    double radius;
    int quality; // 0 gives flat irises, whose plateaus are summed by running sums
    int maskRun = 1; // long runs of one mask byte are stepped with the difference kernels
};

class ShapeBlurReferenceTest : public testing::TestWithParam<BlurCase> {};

TEST_P(ShapeBlurReferenceTest, AgreesWithThePlainFormulaWithinOne)
{
    const BlurCase c = GetParam();
    const std::unique_ptr<Table> table(LumakImageUtils::CreateShapeBlurTable(c.radius, true, 6, 40, 10, c.quality));
    ASSERT_TRUE(table);
    // Tile and mask use different seeds, so the mask bytes do not follow the samples.
    auto tile = RandomTile(c.width, c.height, c.bytesPerChannel, 11);
    // The margin is taken from the table and not from c.radius, which may be fractional: 4.2
    // becomes 5.
    Mask mask(table->radius, c.dst, 12, c.zeroPercent, c.maskRun);
    Destination out(c.dst, c.bytesPerChannel);
    ASSERT_EQ(RunBlur(*table, *tile, c.dst, out, &mask, c.boost), 0);
    const std::vector<int> expected = ReferenceBlur(*table, *tile, c.dst, &mask, c.boost);
    const std::vector<int> actual = out.blurred();
    // A differing length has to stop the test here, before the loop indexes both vectors.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR(actual[i], expected[i], 1) << "sample " << i;
}

// Rectangles are top, left, bottom, right: {2, 3, 30, 37} is 28 rows of 34 pixels inside a tile 40
// wide and 36 high.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeBlurReferenceTest,
    testing::Values(
        BlurCase{1, 0.0f, 0, 21, 17, {0, 0, 17, 21}, 4.2, 30},
        BlurCase{1, 1.0f, 30, 21, 17, {0, 0, 17, 21}, 4.2, 30},
        BlurCase{2, 0.0f, 30, 21, 17, {0, 0, 17, 21}, 4.2, 30},
        BlurCase{2, 1.0f, 60, 21, 17, {0, 0, 17, 21}, 4.2, 30},
        BlurCase{1, 1.0f, 20, 40, 36, {0, 0, 36, 40}, 12, 0},
        BlurCase{2, 0.0f, 20, 40, 36, {2, 3, 30, 37}, 12, 0},
        // A rectangle reaching one pixel beyond the source on every side, as half-resolution
        // segments do, and a part of the source.
        BlurCase{1, 1.0f, 20, 14, 12, {-1, -1, 13, 15}, 3, 30},
        BlurCase{2, 0.5f, 20, 30, 25, {9, 5, 20, 30}, 6, 30},
        // A radius larger than the image, and a column taller than the window's slack.
        BlurCase{1, 0.0f, 10, 5, 4, {0, 0, 4, 5}, 9, 30},
        BlurCase{1, 1.0f, 10, 3, 300, {0, 0, 300, 3}, 9, 0},
        // Runs of one mask byte long enough to be stepped along, beside zeros and other bytes,
        // on a destination wider than one strip.
        BlurCase{1, 1.0f, 5, 90, 20, {0, 0, 20, 90}, 14, 0, 30},
        BlurCase{2, 1.0f, 5, 90, 20, {1, 0, 19, 90}, 14, 0, 30},
        BlurCase{2, 0.0f, 20, 75, 16, {0, 2, 16, 73}, 11, 0, 75}));

TEST(ShapeBlurTest, NullMaskBlursEverywhereAtFullRadius)
{
    // Radius 3 sums every pixel whole; radius 16 steps along the rows.
    for (double radius : {3.0, 16.0}) {
        const std::unique_ptr<Table> table(LumakImageUtils::CreateShapeBlurTable(radius, true, 5, 0, 0, 0));
        for (int bytesPerChannel : {1, 2}) {
            auto tile = RandomTile(80, 10, bytesPerChannel, 5);
            const Rect16 dst{0, 0, 10, 80};
            Destination out(dst, bytesPerChannel);
            ASSERT_EQ(RunBlur(*table, *tile, dst, out, nullptr, 1.0f), 0);
            // The reference multiplies each weight by 255 when there is no mask. The factor
            // cancels in the division by sums[0].
            const std::vector<int> expected = ReferenceBlur(*table, *tile, dst, nullptr, 1.0);
            const std::vector<int> actual = out.blurred();
            for (std::size_t i = 0; i < actual.size(); ++i)
                ASSERT_NEAR(actual[i], expected[i], 1) << "radius " << radius << " sample " << i;
        }
    }
}

// Sums stepped along a row carry the rounding of the bright pixels' large terms into the dark
// pixels after them, where the highlight boost's root and 16 bits magnify it.
TEST(ShapeBlurTest, DarkPixelsAfterBrightOnesAgreeWithThePlainFormula)
{
    const std::unique_ptr<Table> table(LumakImageUtils::CreateShapeBlurTable(16, true, 6, 0, 0, 0));
    // With radius 16, kernels centred at column 76 or beyond hold no bright sample. From there on
    // the true result lies between 0 and 2, and whatever the bright part left behind in the sums
    // shows.
    constexpr int kWidth = 150, kHeight = 10, kBrightColumns = 60;
    const Rect16 dst{0, 0, kHeight, kWidth};
    for (int bytesPerChannel : {1, 2}) {
        const int bright = bytesPerChannel == 1 ? 255 : 32768;
        // Bright samples spread over the top two thirds, so that their terms round; dark ones
        // of 0 to 2.
        kvtest::SampleRows rows(kHeight, std::vector<int>(kWidth * kPlanes));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int i = 0; i < kPlanes; ++i) {
                    // In 8 bits the spread is 0 to 84, so bright samples lie between 171 and 255.
                    // In 16 bits they lie between 21847 and 32768.
                    const int spread = (x * 7919 + y * 104729 + i * 31) % (bright / 3);
                    rows[y][x * kPlanes + i] = x < kBrightColumns ? bright - spread : (x + y + i) % 3;
                }
        auto tile = kvtest::MakeTile(kWidth, kHeight, kPlanes, bytesPerChannel);
        kvtest::SetTileSamples(*tile, rows);
        // Without a mask rows step in groups of four (and a last pair); a mask byte of its own
        // per row steps them one by one.
        Mask rowMask(table->radius, dst, 4, 0, kWidth + 2 * table->radius + 3);
        // The cast gives the list its element type, which a bare nullptr beside &rowMask would
        // not. The mask's run is as long as its whole row of 150 + 32 + 3 bytes.
        for (Mask* mask : {static_cast<Mask*>(nullptr), &rowMask})
            for (float boost : {0.0f, 1.0f}) {
                Destination out(dst, bytesPerChannel);
                // Boost 1 is the hard case: an error of 1e-8 in the mean of the squares becomes
                // 1e-4 under the root, which is about 3 steps of 32768 and beyond the tolerance.
                ASSERT_EQ(RunBlur(*table, *tile, dst, out, mask, boost), 0);
                const std::vector<int> expected = ReferenceBlur(*table, *tile, dst, mask, boost);
                const std::vector<int> actual = out.blurred();
                for (std::size_t i = 0; i < actual.size(); ++i)
                    ASSERT_NEAR(actual[i], expected[i], 1)
                        << bytesPerChannel << " bytes, mask " << (mask != nullptr) << ", boost " << boost
                        << ", sample " << i;
            }
    }
}

TEST(ShapeBlurTest, UniformImageIsUnchanged)
{
    const std::unique_ptr<Table> table(LumakImageUtils::CreateShapeBlurTable(5, true, 7, -30, 0, 60));
    for (int bytesPerChannel : {1, 2}) {
        const int value = bytesPerChannel == 1 ? 173 : 20000;
        auto tile = kvtest::MakeTile(16, 16, kPlanes, bytesPerChannel);
        kvtest::SetTileSamples(*tile, kvtest::SampleRows(16, std::vector<int>(16 * kPlanes, value)));
        const Rect16 dst{0, 0, 16, 16};
        // A fifth of the mask bytes are 0. Those pixels copy their source while the others average
        // equal samples, so both paths must give the same value.
        Mask mask(table->radius, dst, 3, 20);
        for (float boost : {0.0f, 1.0f}) {
            Destination out(dst, bytesPerChannel);
            ASSERT_EQ(RunBlur(*table, *tile, dst, out, &mask, boost), 0);
            // No tolerance here: power and root have to cancel, and rounding must return the very
            // value that went in.
            for (int sample : out.blurred())
                ASSERT_EQ(sample, value);
        }
    }
}

TEST(ShapeBlurTest, SharpPixelsAndPixelsWithoutBlurredNeighboursKeepTheirSource)
{
    const std::unique_ptr<Table> table(LumakImageUtils::CreateShapeBlurTable(2, true, 6, 0, 0, 0));
    auto tile = RandomTile(8, 8, 1, 9);
    const Rect16 dst{0, 0, 8, 8};
    Mask mask(table->radius, dst, 1, 100); // all zero ...
    // Radius 2 puts the pixel two rows and two columns further into the mask: with rows of 15
    // bytes, index 6 x 15 + 6 = 96.
    mask.bytes[std::size_t(2 + 4) * mask.rowBytes + 2 + 4] = 200; // ... but pixel (4, 4)
    Destination out(dst, 1);
    ASSERT_EQ(RunBlur(*table, *tile, dst, out, &mask, 0.0f), 0);
    const auto samples = kvtest::TileSamples(*tile);
    const std::vector<int> actual = out.blurred();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(actual[std::size_t(y * 8 + x) * 3 + i], samples[y][x * kPlanes + i]);
}

TEST(ShapeBlurTest, GivenBufferGivesTheSameResult)
{
    const std::unique_ptr<Table> table(LumakImageUtils::CreateShapeBlurTable(4, true, 6, 20, 0, 0));
    auto tile = RandomTile(20, 20, 2, 4);
    const Rect16 dst{2, 3, 18, 17};
    Mask mask(table->radius, dst, 8, 10);
    // 14 is the width of the rectangle, from column 3 to 17. The size depends on the table and
    // this width.
    std::vector<unsigned char> buffer(LumakImageUtils::GetShapeBlurBufferSize(table.get(), 14));
    Destination own(dst, 2), given(dst, 2);
    ASSERT_EQ(RunBlur(*table, *tile, dst, own, &mask, 0.3f), 0);
    // Starting one byte in gives ShapeBlur a start that is not aligned, and one byte less than the
    // size it named.
    ASSERT_EQ(RunBlur(*table, *tile, dst, given, &mask, 0.3f, nullptr, buffer.data() + 1), 0);
    // Whole vectors are compared, including the fourth plane and the end of each row.
    EXPECT_EQ(own.wide, given.wide);
}

TEST(ShapeBlurTest, BoostAtOrBelowMinusOneIsLimitedInsteadOfBreakingThePower)
{
    const std::unique_ptr<Table> table(LumakImageUtils::CreateShapeBlurTable(3, true, 6, 0, 0, 0));
    auto tile = RandomTile(10, 10, 1, 2);
    const Rect16 dst{0, 0, 10, 10};
    Mask mask(table->radius, dst, 6, 0);
    Destination limited(dst, 1);
    // At -0.99 the power is 0.01 and the root's exponent 100. A boost of -1 would make the power 0
    // and the exponent 1 / 0, so it and anything lower must give this same result.
    ASSERT_EQ(RunBlur(*table, *tile, dst, limited, &mask, -0.99f), 0);
    for (float boost : {-1.0f, -5.0f}) {
        Destination out(dst, 1);
        ASSERT_EQ(RunBlur(*table, *tile, dst, out, &mask, boost), 0);
        EXPECT_EQ(out.narrow, limited.narrow) << boost;
    }
    Destination none(dst, 1), notANumber(dst, 1);
    ASSERT_EQ(RunBlur(*table, *tile, dst, none, &mask, 0.0f), 0);
    // NaN fails each ordered comparison, so a plain limit could let it through. It has to act like
    // boost 0.
    ASSERT_EQ(RunBlur(*table, *tile, dst, notANumber, &mask, std::nanf("")), 0);
    EXPECT_EQ(notANumber.narrow, none.narrow);
}

TEST(ShapeBlurTest, PresetAbortFlagAnswers1007AndWritesNothing)
{
    const std::unique_ptr<Table> table(LumakImageUtils::CreateShapeBlurTable(3, true, 6, 0, 0, 0));
    auto tile = RandomTile(8, 8, 1, 2);
    const Rect16 dst{0, 0, 8, 8};
    Destination out(dst, 1);
    const bool abort = true;
    // The flag is already set when the call begins, so not one sample may change, the end of each
    // row included.
    EXPECT_EQ(RunBlur(*table, *tile, dst, out, nullptr, 0.0f, &abort), 1007);
    EXPECT_TRUE(std::all_of(out.narrow.begin(), out.narrow.end(),
                            [](uint8_t s) { return s == Destination::kMarker; }));
}

TEST(ShapeBlurTest, RefusesWhatItCannotBlur)
{
    const std::unique_ptr<Table> table(LumakImageUtils::CreateShapeBlurTable(2, true, 6, 0, 0, 0));
    // A table with a single kernel is refused, because mask bytes from 0 to 255 each pick a kernel
    // of their own.
    const std::unique_ptr<Table> single(LumakImageUtils::CreateShapeBlurTable(2, false, 6, 0, 0, 0));
    auto deep = kvtest::MakeTile(4, 4, kPlanes, 4);
    auto gray = kvtest::MakeTile(4, 4, 1, 1);
    auto good = kvtest::MakeTile(4, 4, kPlanes, 1);
    std::vector<uint8_t> dst(64 * 4);
    const Rect16 whole{0, 0, 4, 4};
    auto blur = [&](const Table* t, LumakImageTile* tile, Rect16 src) {
        return LumakImageUtils::ShapeBlur(t, src, tile, whole, 16, dst.data(), 0, nullptr, 0.0f,
                                          nullptr, nullptr);
    };
    EXPECT_EQ(blur(table.get(), deep.get(), whole), 1005);
    EXPECT_EQ(blur(table.get(), gray.get(), whole), 1005);
    EXPECT_EQ(blur(nullptr, good.get(), whole), 1005);
    EXPECT_EQ(blur(single.get(), good.get(), whole), 1005);
    EXPECT_EQ(blur(table.get(), nullptr, whole), 1005);
    // Five rows asked of a tile that has four, then a rectangle without rows.
    EXPECT_EQ(blur(table.get(), good.get(), Rect16{0, 0, 5, 4}), 1005);
    EXPECT_EQ(blur(table.get(), good.get(), Rect16{0, 0, 0, 4}), 1005);
    // The same call with nothing wrong succeeds, which shows that each refusal above comes from
    // the one argument that was changed.
    EXPECT_EQ(blur(table.get(), good.get(), whole), 0);
}

} // namespace
