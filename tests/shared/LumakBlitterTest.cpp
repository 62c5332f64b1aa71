/*
 * Checks LumakBlitter::blit by stretching or copying small images and comparing the result with
 * samples worked out by hand. The tests on raw buffers describe source and destination as
 * GuardedImage objects, and all but the 32-bit one go through BlitGuarded, which turns both into
 * bytes, blits and reads the destination back for comparison. The other tests hand over tiles and
 * caches directly, to reach the refusals for bad rectangles, absent storage and differing planes
 * or depths. Rectangles are written top, left, bottom, right.
 */
#include "shared/LumakBlitter.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/LumakImageTile.h"
#include "shared/LumakPSImageCache.h"
#include "shared/LumakResultCodes.h"
#include "support/TileFixtures.h"

using kvtest::MakeTile;
using kvtest::SampleRows;
using kvtest::TileSamples;

namespace {

// A raw image inside a margin of guard samples: the source's guards are poison that must never
// show in a result, the destination's must survive every blit.
class GuardedImage {
public:
    // Counted in pixels, on all four sides, so a 2 × 2 image is stored as 6 × 6 pixels.
    static constexpr int kMargin = 2;

    GuardedImage(int width, int height, int planes, int depth, int guard)
        : width_(width), height_(height), planes_(planes), depth_(depth), guard_(guard),
          samples_(size_t(width + 2 * kMargin) * (height + 2 * kMargin) * planes, guard)
    {
    }

    // Every sample stored as `depth` bytes, for the blitter.
    std::vector<uint8_t> bytes() const
    {
        // The margin is included, so the buffer has the layout that rect() and rowBytes() describe
        // to the blitter.
        std::vector<uint8_t> out(samples_.size() * depth_);
        for (size_t i = 0; i < samples_.size(); ++i) {
            if (depth_ == 2) {
                const auto sample = static_cast<uint16_t>(samples_[i]);
                // memcpy keeps the machine's own byte order and needs no cast of the byte pointer
                // to a wider type.
                std::memcpy(&out[2 * i], &sample, 2);
            } else {
                out[i] = static_cast<uint8_t>(samples_[i]);
            }
        }
        return out;
    }

    // Takes back a buffer of the size that bytes() gave. The guards are read back too, which is
    // what lets guardsIntact() see a stray write.
    void setBytes(const std::vector<uint8_t>& bytes)
    {
        for (size_t i = 0; i < samples_.size(); ++i) {
            if (depth_ == 2) {
                uint16_t sample;
                std::memcpy(&sample, &bytes[2 * i], 2);
                samples_[i] = sample;
            } else {
                samples_[i] = bytes[i];
            }
        }
    }

    // Fills the inner pixels only. A row lists its samples pixel by pixel, so it needs width ×
    // planes numbers.
    void set(const SampleRows& rows)
    {
        for (int r = 0; r < height_; ++r) {
            for (int i = 0; i < width_ * planes_; ++i)
                samples_[index(r, i)] = rows[r][i];
        }
    }

    SampleRows inside() const
    {
        SampleRows rows(height_);
        for (int r = 0; r < height_; ++r) {
            for (int i = 0; i < width_ * planes_; ++i)
                rows[r].push_back(samples_[index(r, i)]);
        }
        return rows;
    }

    // Paints the inner samples of a copy with the guard value; the copy is then uniform exactly
    // when no margin sample has changed.
    bool guardsIntact() const
    {
        std::vector<int> copy = samples_;
        for (int r = 0; r < height_; ++r) {
            for (int i = 0; i < width_ * planes_; ++i)
                copy[index(r, i)] = guard_;
        }
        return copy == std::vector<int>(copy.size(), guard_);
    }

    VRect rect() const { return {kMargin, kMargin, kMargin + height_, kMargin + width_}; }
    // Spans the margins as well: 2 pixels of 3 planes at 2 bytes give (2 + 4) × 3 × 2 = 36.
    int rowBytes() const { return (width_ + 2 * kMargin) * planes_ * depth_; }

private:
    // Maps an inner row and sample to its place in samples_, skipping two full rows and two
    // pixels. For a 2 pixel wide image of 3 planes, row 0, sample 0 is at 2 × 6 × 3 + 2 × 3 = 42.
    size_t index(int row, int sample) const
    {
        return size_t(row + kMargin) * (width_ + 2 * kMargin) * planes_ + kMargin * planes_ + sample;
    }

    int width_, height_, planes_, depth_, guard_;
    std::vector<int> samples_;
};

// Blits the whole inside of the source onto the whole inside of the destination. The bytes are
// read back whatever the result code is, so a refused blit that wrote something would still show.
int BlitGuarded(BlitMode mode, GuardedImage& destination, const GuardedImage& source, int planes,
                int depth)
{
    std::vector<uint8_t> to = destination.bytes();
    const std::vector<uint8_t> from = source.bytes();
    const int result = LumakBlitter::blit(mode, to.data(), from.data(), destination.rect(), source.rect(),
                                          destination.rowBytes(), source.rowBytes(), depth, planes);
    destination.setBytes(to);
    return result;
}

struct StretchCase {
    std::string name;
    BlitMode mode;
    int planes;
    int depth;
    SampleRows source;
    // Size of the destination in pixels; the size of the source follows from the rows above.
    int width;
    int height;
    SampleRows expected;
};

class Stretches : public ::testing::TestWithParam<StretchCase> {};

TEST_P(Stretches, GiveTheHandComputedSamplesAndTouchNothingElse)
{
    const StretchCase& c = GetParam();
    const int poison = c.depth == 2 ? 0xEEEE : 0xEE;
    // A row holds samples, not pixels: the six numbers of Bilinear16BitPlanes over 3 planes make a
    // width of 2.
    const int sourceWidth = static_cast<int>(c.source[0].size()) / c.planes;
    GuardedImage source(sourceWidth, static_cast<int>(c.source.size()), c.planes, c.depth, poison);
    source.set(c.source);
    GuardedImage destination(c.width, c.height, c.planes, c.depth, 0x5A);
    ASSERT_EQ(BlitGuarded(c.mode, destination, source, c.planes, c.depth), kLumakNoErr);
    EXPECT_EQ(destination.inside(), c.expected);
    EXPECT_TRUE(destination.guardsIntact());
}

// A sample is 40 × column + 10 × row, so a nearest result names its origin: 130 can only be column
// 3 of row 1.
const SampleRows kFiveByThree{{0, 40, 80, 120, 160}, {10, 50, 90, 130, 170}, {20, 60, 100, 140, 180}};

// The middle 73 of BilinearReducesUnevenly comes from columns 1 and 2: 120 × 0.75 + 140 × 0.25 +
// 170 = 295, / 4 = 73. Position 1/3 + 5/3 taken as exactly 2 would use columns 2 and 3 and give
// 375 / 4 = 93, so a change in how positions are added up shows here. In Bilinear16BitPlanes the
// first plane sums to 262140, more than 16 bits hold, before the division.
INSTANTIATE_TEST_SUITE_P(
    Cases, Stretches,
    ::testing::Values(
        // Halving: each 2 × 2 block's sum shifted right by 2 (1 + 2 + 3 + 4 gives 2, not 3).
        StretchCase{"BilinearHalves", kBlitBilinear, 1, 1,
                    {{1, 2, 5, 6}, {3, 4, 7, 8}, {9, 10, 13, 14}, {11, 12, 15, 16}}, 2, 2,
                    {{2, 6}, {10, 14}}},
        // 2.5 columns and 1.5 rows a step: the first sample is
        // (0 + 40) × 0.75 + (10 + 50) × 0.25 + (0 + 10) × 0.25 + (40 + 50) × 0.75 = 115, / 4 = 28.
        StretchCase{"BilinearReducesByFractions", kBlitBilinear, 1, 1, kFiveByThree, 2, 2,
                    {{28, 138}, {41, 151}}},
        StretchCase{"BilinearReducesUnevenly", kBlitBilinear, 1, 1, kFiveByThree, 3, 2,
                    {{20, 73, 147}, {33, 86, 159}}},
        // Enlarging starts at negative fractions; the overshoot 1148 / 4 = 287 is clamped to 255.
        StretchCase{"BilinearEnlargingClamps", kBlitBilinear, 1, 1, {{255, 255}, {255, 0}}, 4, 4,
                    {{255, 255, 223, 223}, {255, 223, 191, 159}, {223, 191, 159, 95}, {223, 159, 95, 0}}},
        StretchCase{"BilinearRepeatsASingleRow", kBlitBilinear, 1, 1, {{10, 20, 30, 40}}, 2, 3,
                    {{15, 35}, {15, 35}, {15, 35}}},
        StretchCase{"Bilinear16BitPlanes", kBlitBilinear, 3, 2,
                    {{65535, 0, 100, 65535, 1, 200}, {65535, 2, 300, 65535, 3, 401}}, 1, 1,
                    {{65535, 1, 250}}},
        // The accumulator 2.0 comes down to 1.0 once, and 1.0 is not above 1.0: columns 0 and 1.
        StretchCase{"NearestTakesColumnsZeroAndOne", kBlitNearest, 1, 1, {{10, 20, 30, 40}}, 2, 1,
                    {{10, 20}}},
        StretchCase{"NearestReducesByFractions", kBlitNearest, 1, 1, kFiveByThree, 3, 2,
                    {{0, 40, 120}, {10, 50, 130}}},
        StretchCase{"NearestCopiesWholePixels", kBlitNearest, 3, 1, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                    2, 2, {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}}},
        // Rows advance like columns and reach the last source row.
        StretchCase{"NearestEnlargingReachesTheLastRow", kBlitNearest, 1, 1, {{1, 2}, {3, 4}}, 4, 4,
                    {{1, 1, 1, 2}, {1, 1, 1, 2}, {1, 1, 1, 2}, {3, 3, 3, 4}}},
        StretchCase{"Nearest16Bit", kBlitNearest, 1, 2, {{1000, 2000, 3000}}, 2, 2, {{1000, 2000}, {1000, 2000}}}),
    [](const ::testing::TestParamInfo<StretchCase>& info) { return info.param.name; });

TEST(LumakBlitter, EqualSizesCopyRowsInEveryMode)
{
    const SampleRows pixels{{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    // Cast from plain numbers: with equal sizes the mode must not matter, even for a value like 7.
    for (const int mode : {0, 1, 7}) {
        GuardedImage source(2, 2, 3, 1, 0xEE);
        source.set(pixels);
        GuardedImage destination(2, 2, 3, 1, 0x5A);
        EXPECT_EQ(BlitGuarded(static_cast<BlitMode>(mode), destination, source, 3, 1), kLumakNoErr);
        EXPECT_EQ(destination.inside(), pixels) << mode;
        EXPECT_TRUE(destination.guardsIntact());
    }
}

// The source still holds its 0xEE fill, which differs from the sevens, so a partial copy ahead of
// the refusal would be noticed.
TEST(LumakBlitter, UnequalSizesInAnotherModeCopyNothing)
{
    GuardedImage source(4, 4, 1, 1, 0xEE);
    GuardedImage destination(2, 2, 1, 1, 0x5A);
    destination.set({{7, 7}, {7, 7}});
    EXPECT_EQ(BlitGuarded(static_cast<BlitMode>(2), destination, source, 1, 1), kLumakErrParam);
    EXPECT_EQ(destination.inside(), (SampleRows{{7, 7}, {7, 7}}));
}

// The images serve only as plain byte buffers here. Their 64 and 36 bytes have room for the 2 × 2
// and 1 × 1 rectangles of 4-byte samples, so the depth is the one thing left to refuse.
TEST(LumakBlitter, BilinearOf32BitSamplesIsRefused)
{
    GuardedImage source(4, 4, 1, 1, 0xEE);
    GuardedImage destination(2, 2, 1, 1, 0x5A);
    std::vector<uint8_t> to = destination.bytes();
    const std::vector<uint8_t> from = source.bytes();
    EXPECT_EQ(LumakBlitter::blit(kBlitBilinear, to.data(), from.data(), VRect{0, 0, 1, 1}, VRect{0, 0, 2, 2},
                                 8, 8, 4, 1),
              kLumakErrParam);
    EXPECT_EQ(to, destination.bytes());
}

// The cases have one defect apiece, and a fresh destination for each keeps one failure from hiding
// another. The last check pairs two planes with one and still expects success, so an empty
// destination must be recognised before the planes are compared.
TEST(LumakBlitter, TileRefusalsWriteNothing)
{
    auto source = MakeTile({{1, 2, 3}, {4, 5, 6}});
    // Has the geometry of a 3 × 2 tile but no samples behind it, so the rectangles alone give no
    // ground for refusal.
    LumakImageTile noStorage;
    noStorage.scene = LumakScene(0, 0, 3, 2);
    noStorage.planes = noStorage.stride = noStorage.bytesPerChannel = 1;
    noStorage.rowBytes = 3;
    auto twoPlanes = MakeTile(3, 2, 2);
    auto sixteenBit = MakeTile(3, 2, 1, 2);
    struct Case {
        const char* name;
        LumakImageTile* from;
        VRect to;
        VRect fromRect;
    };
    // Inverted means bottom 0 above top 2. The two-plane case has equal sizes, so the refusal must
    // also guard the plain copy and not just the stretch.
    const Case cases[] = {
        {"destination beyond its tile", source.get(), {0, 0, 2, 4}, {0, 0, 2, 3}},
        {"source beyond its tile", source.get(), {0, 0, 2, 3}, {0, 1, 3, 3}},
        {"negative destination", source.get(), {-1, 0, 1, 3}, {0, 0, 2, 3}},
        {"inverted source", source.get(), {0, 0, 2, 3}, {2, 0, 0, 3}},
        {"source without storage", &noStorage, {0, 0, 2, 3}, {0, 0, 2, 3}},
        {"two planes into one", twoPlanes.get(), {0, 0, 2, 3}, {0, 0, 2, 3}},
        {"16 bits into 8", sixteenBit.get(), {0, 0, 1, 1}, {0, 0, 2, 3}},
    };
    for (const Case& c : cases) {
        auto destination = MakeTile(3, 2);
        destination->fill(0x5A);
        EXPECT_EQ(LumakBlitter::blit(kBlitBilinear, destination.get(), c.from, c.to, c.fromRect), kLumakErrParam)
            << c.name;
        EXPECT_EQ(TileSamples(*destination), (SampleRows{{0x5A, 0x5A, 0x5A}, {0x5A, 0x5A, 0x5A}})) << c.name;
    }
    EXPECT_EQ(LumakBlitter::blit(kBlitBilinear, &noStorage, source.get(), {0, 0, 2, 3}, {0, 0, 2, 3}),
              kLumakErrParam);
    // A typed pointer, because a bare nullptr would fit both the tile and the cache destination
    // overloads.
    LumakImageTile* noTile = nullptr;
    EXPECT_EQ(LumakBlitter::blit(kBlitNearest, noTile, source.get(), {0, 0, 1, 1}, {0, 0, 1, 1}), kLumakErrParam);
    // An empty destination asks for nothing.
    EXPECT_EQ(LumakBlitter::blit(kBlitBilinear, twoPlanes.get(), source.get(), {0, 0, 0, 3}, {0, 0, 2, 3}),
              kLumakNoErr);
}

// Both columns of a row are equal, so a block sum of 2a + 2b over 4 comes down to (a + b) >> 1.
// Rows 254 and 255 give 509 >> 1 = 254.
TEST(LumakBlitter, HalvesATileAcrossItsBands)
{
    SampleRows rows;
    // The value wraps to 0 at row 256, an even row, so no halved pair mixes 255 with 0.
    for (int r = 0; r < 600; ++r)
        rows.push_back({r & 0xFF, r & 0xFF});
    auto source = MakeTile(rows);
    auto destination = MakeTile(1, 300);
    ASSERT_EQ(LumakBlitter::blit(kBlitBilinear, destination.get(), source.get(), {0, 0, 300, 1}, {0, 0, 600, 2}),
              kLumakNoErr);
    const SampleRows halved = TileSamples(*destination);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(halved[i][0], (rows[2 * i][0] + rows[2 * i + 1][0]) >> 1) << i;
}

// An 8-bit RGB cache with a transparency channel: 4 samples a pixel.
std::unique_ptr<LumakPSImageCache> MakeRgbaCache(int width, int height)
{
    auto cache = std::make_unique<LumakPSImageCache>(1, true);
    // A result other than 0 means there is no usable cache; callers see a null pointer.
    if (cache->Create(3, width, height, 1, 3, 1, 0, 0) != 0)
        return nullptr;
    return cache;
}

TEST(LumakBlitter, StretchesACacheIntoATileAndBack)
{
    auto cache = MakeRgbaCache(2, 2);
    ASSERT_TRUE(cache);
    // Two pixels of four samples a row. Plane 0 sums to 0 + 4 + 8 + 12 = 24 and gives 6; the
    // transparency sums to 1016 and gives 254, so it is averaged like a colour.
    const uint8_t top[] = {0, 4, 8, 255, 4, 8, 12, 255};
    const uint8_t bottom[] = {8, 12, 16, 255, 12, 16, 20, 251};
    std::memcpy(cache->GetData(0), top, sizeof top);
    std::memcpy(cache->GetData(1), bottom, sizeof bottom);

    auto tile = MakeTile(1, 1, 4);
    ASSERT_EQ(LumakBlitter::blit(kBlitBilinear, tile.get(), cache.get(), {0, 0, 1, 1}, {0, 0, 2, 2}), kLumakNoErr);
    EXPECT_EQ(TileSamples(*tile), (SampleRows{{6, 10, 14, 254}}));

    auto back = MakeRgbaCache(3, 3);
    ASSERT_EQ(LumakBlitter::blit(kBlitNearest, back.get(), tile.get(), {1, 1, 3, 3}, {0, 0, 1, 1}), kLumakNoErr);
    // At 4 bytes a pixel, bytes 4 to 11 of row 2 are columns 1 and 2, the lower half of the target
    // rectangle.
    EXPECT_EQ(std::vector<uint8_t>(back->GetData(2) + 4, back->GetData(2) + 12),
              (std::vector<uint8_t>{6, 10, 14, 254, 6, 10, 14, 254}));

    // The cache's transparency counts as a plane, so three planes do not match it.
    auto threePlanes = MakeTile(1, 1, 3);
    EXPECT_EQ(LumakBlitter::blit(kBlitBilinear, threePlanes.get(), cache.get(), {0, 0, 1, 1}, {0, 0, 2, 2}),
              kLumakErrParam);
}

} // namespace
