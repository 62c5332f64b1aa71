// The lens-blur layer, its mip map and level tiles: radius, invalidation, uploads and queuing,
// the per-level mask, and segments at full and half resolution against restatements.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "LensBlurLayerFixtures.h"
#include "shared/LogExpectations.h"
#include "shared/LumakResultCodes.h"

namespace {

using kvtest::LensBlurRig;
using Table = LumakImageUtils::ShapeBlurTable;

// The radius is amount x 0.05 x level width: 0.3 x 0.05 x 3000 = 45, and half of that at level 1.
// Version 2 reads BlurAmount2, version 1 reads BlurAmount: 0.1 x 0.05 x 3000 = 15.
TEST(KVShapeBlurImageTile, BlurRadiusFollowsTheLevelSizeAndBlurVersion)
{
    auto image = kvtest::MakePatternImage(3000, 2000, 3, 1, false);
    auto half = kvtest::MakePatternImage(1500, 1000, 3, 1, false);
    KVShapeBlurImageTile level0(image.get(), half.get(), 0);
    KVShapeBlurImageTile level1(half.get(), nullptr, 1);
    KVMainDialogModel model(nullptr);
    model.BlurVersion = 2;
    model.BlurAmount2 = 0.3f;
    model.BlurAmount = 0.1f;
    EXPECT_NEAR(level0.GetBlurRadius(&model), 45.0, 1e-4);
    EXPECT_NEAR(level1.GetBlurRadius(&model), 22.5, 1e-4);
    model.BlurVersion = 1;
    EXPECT_NEAR(level0.GetBlurRadius(&model), 15.0, 1e-4);
    // Segments are 256 pixels a side and a partial one counts: 2000 / 256 = 7.8 gives 8 rows, 3000
    // / 256 = 11.7 gives 12 columns.
    EXPECT_EQ(level0.SegmentRows(), 8);
    EXPECT_EQ(level0.SegmentCols(), 12);
    // Outside the grid counts as computed, so that it is never queued; inside only once set.
    EXPECT_TRUE(level0.IsValid(8, 0));
    EXPECT_TRUE(level0.IsValid(0, -1));
    EXPECT_FALSE(level0.IsValid(7, 11));
    level0.SetValid(7, 11, true);
    EXPECT_TRUE(level0.IsValid(7, 11));
    // One segment of the 96 is set, which is not enough for the tile to count as computed.
    EXPECT_EQ(level0.CheckComputed(), kLumakErrTileNotReady);
}

TEST(KVShapeBlurTexLayer, InvalidateKeepsOnlyOtherSegmentsOfItsLevel)
{
    // Level 0 has 5 x 6 segments and level 1, at 700 x 600, has 3 x 3. All are marked valid first,
    // so that each one found invalid later was cleared by Invalidate.
    LensBlurRig rig(1400, 1200, 1, 1, true);
    KVShapeBlurImageTile* level0 = rig.Level(0);
    KVShapeBlurImageTile* level1 = rig.Level(1);
    ASSERT_TRUE(level0 && level1);
    for (KVShapeBlurImageTile* tile : {level0, level1})
        for (int row = 0; row < tile->SegmentRows(); ++row)
            for (int col = 0; col < tile->SegmentCols(); ++col)
                tile->SetValid(row, col, true);
    rig.layer->AddResidentImageTile(1, 1, 1);
    rig.layer->AddResidentImageTile(1, 2, 1);
    rig.layer->AddResidentImageTile(0, 0, 0);

    // Within the named level just this segment is cleared. The other level is cleared whole, down
    // to its last segment (4, 5), and the resident tiles follow the same rule through their dirty
    // flag.
    rig.layer->Invalidate(1, 2, 1);
    EXPECT_FALSE(level1->IsValid(1, 2));
    EXPECT_TRUE(level1->IsValid(1, 1));
    EXPECT_TRUE(level1->IsValid(0, 0));
    EXPECT_FALSE(level0->IsValid(0, 0));
    EXPECT_FALSE(level0->IsValid(4, 5));
    auto& tiles = rig.layer->GetResidentImageTiles();
    EXPECT_FALSE(LumakTexLayer::GetResidentTile(tiles, 1, 1, 1)->dirty);
    EXPECT_TRUE(LumakTexLayer::GetResidentTile(tiles, 1, 2, 1)->dirty);
    EXPECT_TRUE(LumakTexLayer::GetResidentTile(tiles, 0, 0, 0)->dirty);

    // A negative row or column: the whole level.
    level1->SetValid(1, 2, true);
    rig.layer->Invalidate(-1, 0, 1);
    EXPECT_FALSE(level1->IsValid(1, 1));
}

TEST(KVShapeBlurTexLayer, UploadsQueueWhatIsNotComputed)
{
    // The image has 2 x 3 segments, so (1, 2) is the last one inside the grid. The workers start
    // held, which keeps a queued segment countable.
    LensBlurRig rig(700, 300, 1, 3, true);
    KVShapeBlurImageTile* tile = rig.Level(0);
    ASSERT_TRUE(tile);
    unsigned texture = 0;
    glGenTextures(1, &texture);
    EXPECT_EQ(rig.layer->WriteToVRAM(tile, 1, 2, texture), kLumakErrTileNotReady);
    EXPECT_EQ(KVShapeBlurThread::CountTotalSegments(), 1);
    // Outside the grid: whatever the texture layer answers, nothing queued.
    EXPECT_EQ(rig.layer->WriteToVRAM(tile, 5, 0, texture), rig.source.WriteToVRAM(tile, 5, 0, texture));
    // A computed segment is uploaded at once and adds nothing to the queue, so the count stays at
    // the one segment from before.
    tile->SetValid(0, 0, true);
    EXPECT_EQ(rig.layer->WriteToVRAM(tile, 0, 0, texture), 0);
    EXPECT_EQ(KVShapeBlurThread::CountTotalSegments(), 1);
    glDeleteTextures(1, &texture);
}

// Restarts the workers held, so that what is queued from now on stays queued until released.
void HoldWorkers(KVShapeBlurTexLayer& layer)
{
    // The flag must be up before InitThreads starts the workers, and goes down straight after so
    // that later starts run normally.
    KVShapeBlurThread::SetStartHeld(true);
    KVShapeBlurThread::InitThreads(&layer);
    KVShapeBlurThread::SetStartHeld(false);
}

void ExpectResidentTiles(KVShapeBlurTexLayer& layer, bool dirty)
{
    for (const LumakTexTile& tile : layer.GetResidentImageTiles()) {
        // A dirty tile is still expected to be filled: invalidating marks its content as out of
        // date without taking it away.
        EXPECT_TRUE(tile.filled) << tile.row << ", " << tile.col;
        EXPECT_EQ(tile.dirty, dirty) << tile.row << ", " << tile.col;
    }
}

// A slider dragged at 1:1 invalidates the whole layer many times a second: the segments the
// workers were given still finish and show, the first residency pass after them invalidates, and
// the final render invalidates at once.
TEST(KVShapeBlurTexLayer, AWholeInvalidationWaitsWhileTheWorkersCompute)
{
    // 600 x 300 pixels make 2 x 3 segments, the six that the residency pass queues.
    LensBlurRig rig(600, 300, 1, 2, true);
    KVShapeBlurImageTile* tile = rig.Level(0);
    ASSERT_TRUE(tile);
    ASSERT_EQ(rig.layer->MakeSceneResident(rig.image->scene), 0);
    ASSERT_EQ(KVShapeBlurThread::CountTotalSegments(), 6);
    rig.layer->Invalidate(-1, -1, -1);
    rig.layer->InvalidateBlurTable();
    EXPECT_EQ(KVShapeBlurThread::CountTotalSegments(), 6) << "the segments given were thrown away";
    KVShapeBlurThread::ReleaseHeldWorkers();
    KVShapeBlurThread::WaitUntilIdle();
    // The level reads as computed even though it was invalidated meanwhile: the invalidation is
    // still pending and has not cleared the finished segments.
    EXPECT_EQ(tile->CheckComputed(), 0);

    // Held again before the pass that applies the pending invalidation. Otherwise the workers
    // could finish the six newly queued segments before the checks see them as dirty, not computed
    // and queued.
    HoldWorkers(*rig.layer);
    ASSERT_EQ(rig.layer->MakeSceneResident(rig.image->scene), 0);
    ExpectResidentTiles(*rig.layer, true);
    EXPECT_EQ(tile->CheckComputed(), kLumakErrTileNotReady);
    EXPECT_EQ(KVShapeBlurThread::CountTotalSegments(), 6);

    KVShapeBlurThread::ReleaseHeldWorkers();
    KVShapeBlurThread::WaitUntilIdle();
    ASSERT_EQ(rig.layer->MakeSceneResident(rig.image->scene), 0);
    ExpectResidentTiles(*rig.layer, false);
    HoldWorkers(*rig.layer);
    // One queued segment is enough to make the workers count as busy, so the invalidation that
    // follows is put off and the tiles stay clean. RenderMipTile then applies it without waiting
    // for the queue to empty.
    KVShapeBlurThread::AddSegment(tile, 0, 0);
    rig.layer->Invalidate(-1, -1, -1);
    ExpectResidentTiles(*rig.layer, false);
    rig.layer->RenderMipTile(0);
    ExpectResidentTiles(*rig.layer, true);
    EXPECT_EQ(tile->CheckComputed(), kLumakErrTileNotReady);
    KVShapeBlurThread::ReleaseHeldWorkers();
}

TEST(KVShapeBlurTexLayer, QueuesNeverHoldASegmentTwiceAndFavourTheShortest)
{
    LensBlurRig rig(700, 600, 1, 3, true);
    KVShapeBlurImageTile* tile = rig.Level(0);
    KVShapeBlurImageTile* other = rig.Level(1);
    ASSERT_TRUE(tile && other);
    ASSERT_EQ(KVShapeBlurThread::WorkerCount(), 3);
    KVShapeBlurThread::AddSegment(tile, 2, 1);
    // The second request finds the segment already queued and is dropped, leaving the count at
    // one.
    KVShapeBlurThread::AddSegment(tile, 2, 1);
    EXPECT_EQ(KVShapeBlurThread::CountTotalSegments(), 1);
    EXPECT_TRUE(KVShapeBlurThread::Worker(0)->HasSegment(2, 1));

    // Queues of 2, 0 and 0: the next goes to the second worker, the one after to the third.
    KVShapeBlurThread::AddSegment(tile, 0, 0);
    KVShapeBlurThread::Worker(0)->ClearSegments();
    KVShapeBlurThread::Worker(1)->ClearSegments();
    KVShapeBlurThread::Worker(0)->AddSegment(0, 0);
    KVShapeBlurThread::Worker(0)->AddSegment(0, 1);
    KVShapeBlurThread::AddSegment(tile, 1, 1);
    KVShapeBlurThread::AddSegment(tile, 1, 2);
    EXPECT_TRUE(KVShapeBlurThread::Worker(1)->HasSegment(1, 1));
    EXPECT_TRUE(KVShapeBlurThread::Worker(2)->HasSegment(1, 2));
    EXPECT_EQ(KVShapeBlurThread::CountTotalSegments(), 4);

    // Another level's tile empties every queue first.
    KVShapeBlurThread::AddSegment(other, 0, 1);
    EXPECT_EQ(KVShapeBlurThread::CountTotalSegments(), 1);
    EXPECT_EQ(KVShapeBlurThread::CurrentTile(), other);

    KVShapeBlurThread::ReleaseHeldWorkers();
    KVShapeBlurThread::WaitUntilIdle();
    // Only the queued segment was computed. Level 1 has 350 x 300 pixels, thus 2 x 2 segments, and
    // is not ready until ComputeLevel does the rest.
    EXPECT_TRUE(other->IsValid(0, 1));
    EXPECT_FALSE(other->IsValid(0, 0));
    EXPECT_EQ(rig.layer->CheckLevelComputed(1), kLumakErrTileNotReady);
    rig.ComputeLevel(1);
    EXPECT_EQ(rig.layer->CheckLevelComputed(1), 0);
    EXPECT_EQ(rig.layer->CheckLevelComputed(4), kLumakErrTileNotReady); // no tile yet
}

TEST(KVShapeBlurTexLayer, TheLevelMaskEqualsGetBlurMask)
{
    LensBlurRig rig(600, 530, 1, 4);
    rig.AttachMask(GL_TEXTURE4, 127);
    // A brush stroke: bytes painted under the lock, then the segments it touches invalidated.
    LumakImageTile* brush = LumakTexLayer::GetTextureMipMap(GL_TEXTURE4)->GetImageAtLevel(0);
    // Paints 40 rows of 70 pixels. The lock is the one shared with the workers, so that none reads
    // a half-painted stroke.
    const auto paint = [&](int top, int left, uint8_t value) {
        KVShapeBlurThread::sMutex.Lock();
        for (int y = top; y < top + 40; ++y)
            std::fill_n(brush->bits(y) + left, 70, value);
        KVShapeBlurThread::sMutex.Unlock();
    };
    // Columns 200 to 269 cross the segment border at 256, so two segments have to agree on the
    // stroke. Nothing has been computed yet, hence no invalidation.
    paint(100, 200, 255);
    rig.ComputeLevel(0);
    KVShapeBlurImageTile* tile = rig.Level(0);
    // Copies the mask row by row through MaskRow, without assuming that the rows lie next to each
    // other in memory.
    const auto levelMask = [&] {
        std::vector<uint8_t> bytes;
        for (int y = 0; y < tile->Height(); ++y)
            bytes.insert(bytes.end(), tile->MaskRow(y), tile->MaskRow(y) + tile->Width());
        return bytes;
    };
    EXPECT_EQ(levelMask(), kvtest::BlurMask(*rig.layer, 600, 530, 0));

    // Rows 300 to 339 and columns 280 to 349 lie inside segment (1, 1). Invalidating that one must
    // be enough to bring the whole level mask up to date.
    paint(300, 280, 0);
    rig.layer->Invalidate(1, 1, 0);
    rig.ComputeLevel(0);
    EXPECT_EQ(levelMask(), kvtest::BlurMask(*rig.layer, 600, 530, 0));
}

// A segment at full resolution is ShapeBlur over its rectangle with the blur mask around it.
TEST(KVShapeBlurTexLayer, EdgeSegmentsAtFullResolution)
{
    LensBlurRig rig(700, 300, 1, 1, true);
    rig.layer->SetHalfResolution(false);
    KVShapeBlurImageTile* tile = rig.Level(0);
    // A worker without a thread runs the segment on the test's own thread, while the rig's workers
    // are held. Exactly one segment is computed, so the rest of the tile can be checked for being
    // untouched.
    auto oracle = KVShapeBlurThread::MakeUnstarted(rig.layer.get());
    ASSERT_EQ(oracle->ProcessSegment(tile, 0, 2), 0);
    EXPECT_TRUE(tile->IsValid(0, 2));

    const auto table = tile->GetBlurTable(&rig.model, 1.0);
    const int r = table->radius;
    ASSERT_EQ(r, 4); // 0.1 x 0.05 x 700 = 3.5
    // ShapeBlur reads the mask up to r pixels around the segment, so the window is larger by r on
    // each side: 264 rows of 196 columns for a segment of 256 x 188.
    const VRect window{-r, 512 - r, 256 + r, 700 + r};
    const int cols = window.right - window.left;
    std::vector<uint8_t> mask(std::size_t(window.bottom - window.top) * cols);
    rig.layer->GetBlurMask(window, VRect{0, 0, 300, 700}, mask.data(), cols, 0);
    std::vector<uint8_t> expected(256 * 188 * 3);
    // The mask pointer goes to the segment's first pixel, r rows and r columns into the buffer:
    // 196 x 4 + 4 = 788. The blur can then reach back by the radius without leaving it.
    ASSERT_EQ(LumakImageUtils::ShapeBlur(table.get(), Rect16{0, 0, 300, 700}, rig.image.get(),
                                         Rect16{0, 512, 256, 700}, 188 * 3, expected.data(), cols,
                                         mask.data() + cols * r + r, 0.0f, nullptr, nullptr),
              0);
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 700; ++x) {
            const uint8_t* got = tile->bits(y) + x * 3;
            // Outside rows 0 to 255 and columns 512 to 699 the tile must still show the source
            // image, byte for byte.
            const uint8_t* want = y < 256 && x >= 512 ? &expected[(std::size_t(y) * 188 + x - 512) * 3]
                                                     : rig.image->bits(y) + x * 3;
            ASSERT_EQ(std::memcmp(got, want, 3), 0) << x << ", " << y;
        }
    }
}

TEST(KVShapeBlurTexLayer, RadiusZeroAndLevel19KeepTheSource)
{
    {
        LensBlurRig rig(300, 270, 2, 2);
        // With no blur the segments still have to be marked as computed, or the level would stay
        // not ready; their pixels equal the source exactly.
        rig.model.BlurAmount2 = 0.0f;
        rig.ComputeLevel(0);
        EXPECT_EQ(rig.layer->CheckLevelComputed(0), 0);
        EXPECT_EQ(kvtest::Pixels(*rig.Level(0)), kvtest::Pixels(*rig.image));
    }
    // A one-pixel image placed so that level 19 still has a pixel.
    LensBlurRig rig(1, 1, 1, 1, false, 262143.0f, 262143.0f);
    KVShapeBlurImageTile* tile = rig.Level(19);
    ASSERT_TRUE(tile);
    // The last level has no half-size image below it, so half resolution has nothing to work from
    // and the segment must be computed without it.
    EXPECT_EQ(tile->HalfSource(), nullptr);
    rig.ComputeLevel(19);
    EXPECT_EQ(rig.layer->CheckLevelComputed(19), 0);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(tile->bits(0)[c], tile->Source()->bits(0)[c], 1);
}

// Half resolution restated: the level's mask halved 2 x 2 with clamped positions, ShapeBlur over
// the whole half level with a one-pixel border, four-neighbour upsampling and the ten-step blend.
template <class Sample>
std::vector<Sample> RestateHalfResolution(KVShapeBlurImageTile& tile, const Table& table)
{
    LumakImageTile& half = *tile.HalfSource();
    const int hh = half.rowCount(), hw = half.pixelWidth(), r = table.radius;
    const int W = tile.Width(), H = tile.Height(), planes = tile.planes;
    const auto mask = [&](int y, int x) {
        return int(tile.MaskRow(std::clamp(y, 0, H - 1))[std::clamp(x, 0, W - 1)]);
    };
    // The half mask covers the half level, a border of one pixel for the upsampling and r more on
    // each side for the blur. Index 0 therefore stands for position -1 - r.
    const int mh = hh + 2 + 2 * r, mw = hw + 2 + 2 * r;
    std::vector<uint8_t> halfMask(std::size_t(mh) * mw);
    for (int i = 0; i < mh; ++i)
        for (int j = 0; j < mw; ++j) {
            const int hy = i - 1 - r, hx = j - 1 - r;
            // The mean of four bytes, rounded down: a single 255 among zeros gives 63. At the
            // border clamping repeats the edge: if just pixel (0, 0) is 255, half position (0, 0)
            // gets 63 but (-1, -1) gets 255.
            halfMask[std::size_t(i) * mw + j] = uint8_t(
                (mask(2 * hy, 2 * hx) + mask(2 * hy, 2 * hx + 1) + mask(2 * hy + 1, 2 * hx) +
                 mask(2 * hy + 1, 2 * hx + 1)) >> 2);
        }
    const int bw = hw + 2;
    std::vector<Sample> blurred(std::size_t(hh + 2) * bw * planes);
    // The output starts at (-1, -1), so the mask pointer is moved by r rows and r columns only, to
    // the mask value of that border pixel.
    EXPECT_EQ(LumakImageUtils::ShapeBlur(&table, Rect16{0, 0, int16_t(hh), int16_t(hw)}, &half,
                                         Rect16{-1, -1, int16_t(hh + 1), int16_t(hw + 1)},
                                         std::size_t(bw) * planes, blurred.data(), mw,
                                         halfMask.data() + std::size_t(mw) * r + r, 0.0f, nullptr,
                                         nullptr),
              0);
    const auto at = [&](int hy, int hx) { return &blurred[(std::size_t(hy + 1) * bw + hx + 1) * planes]; };
    // Integer division rounds towards zero and would turn -1 / 2 into 0. The upsampling needs -1
    // there, the border row or column.
    const auto floorHalf = [](int v) { return int(std::floor(v / 2.0)); };
    std::vector<Sample> out(std::size_t(H) * W * planes);
    for (int y = 0; y < H; ++y) {
        const Sample* original = reinterpret_cast<const Sample*>(tile.Source()->bits(y));
        for (int x = 0; x < W; ++x) {
            Sample* pixel = &out[(std::size_t(y) * W + x) * planes];
            // Each pixel takes its own half pixel twice and the nearer neighbour in each direction
            // once. Row 4 reads half rows 1 and 2, row 5 reads 2 and 3. At row 0 this reaches half
            // row -1, which is why the border is blurred too.
            const Sample *p1 = at(floorHalf(y - 1), x / 2), *p2 = at(floorHalf(y + 1), x / 2);
            const Sample *p3 = at(y / 2, floorHalf(x - 1)), *p4 = at(y / 2, floorHalf(x + 1));
            for (int c = 0; c < planes; ++c)
                pixel[c] = Sample((unsigned(p1[c]) + p2[c] + p3[c] + p4[c]) >> 2);
            const int m = mask(y, x);
            // Mask values 0 to 9 mix the original back in tenths: 0 is the original alone, 5 is
            // half of each, and from 10 on the blurred pixel stands. Original 100 and blurred 41
            // at mask 5 give 705 / 10 = 70.
            if (m <= 9)
                for (int c = 0; c < planes; ++c)
                    pixel[c] = Sample((unsigned(original[x * planes + c]) * (10 - m) + unsigned(pixel[c]) * m) / 10);
        }
    }
    return out;
}

template <class Sample>
void ExpectHalfResolution(LensBlurRig& rig, const char* name)
{
    rig.ComputeLevel(0);
    KVShapeBlurImageTile& tile = *rig.Level(0);
    ASSERT_EQ(rig.layer->CheckLevelComputed(0), 0) << name;
    // The table is made for scale 0.5, since the blur runs on the half-size image.
    const auto table = tile.GetBlurTable(&rig.model, 0.5);
    const std::vector<Sample> expected = RestateHalfResolution<Sample>(tile, *table);
    int worst = 0, sharpDiffer = 0;
    for (int y = 0; y < tile.Height(); ++y) {
        const Sample* row = reinterpret_cast<const Sample*>(tile.bits(y));
        const Sample* original = reinterpret_cast<const Sample*>(tile.Source()->bits(y));
        for (int x = 0; x < tile.Width() * tile.planes; ++x) {
            worst = std::max(worst, std::abs(int(row[x]) - int(expected[std::size_t(y) * tile.Width() * tile.planes + x])));
            // Where the mask is 0 the source must come back exactly; the tolerance of one step
            // applies to the other pixels.
            if (tile.MaskRow(y)[x / tile.planes] == 0 && row[x] != original[x])
                ++sharpDiffer;
        }
    }
    EXPECT_LE(worst, 1) << name;
    EXPECT_EQ(sharpDiffer, 0) << name;
}

TEST(KVShapeBlurTexLayer, HalfResolutionUpsamplesAndBlendsSharpAreasBack)
{
    for (int bytes : {1, 2}) {
        // Uniform masks through the selection: 0, 5 and 10 at 8 bits, 5 at 16.
        for (int m : {0, 5, 10}) {
            if (bytes == 2 && m != 5)
                continue;
            LensBlurRig rig(400, 270, bytes, 2);
            rig.model.BlurAmount2 = 0.3f;
            // Parameters without a bug give a focus mask of 255 everywhere, so the selection byte
            // passes through unchanged: 255 x 5 / 255 = 5. The three values cover the original
            // alone, an even mix and the first value with no mixing.
            rig.layer->SetMaskParameters(KVFocusMaskParams{});
            rig.AttachMask(GL_TEXTURE2, uint8_t(m));
            KVMainDialogModel::m_hasSelectionMask = true;
            rig.model.SelectionMaskAsDofMask = true;
            const std::string name = "uniform " + std::to_string(m) + ", bytes " + std::to_string(bytes);
            if (bytes == 1)
                ExpectHalfResolution<uint8_t>(rig, name.c_str());
            else
                ExpectHalfResolution<uint16_t>(rig, name.c_str());
        }
        // An impulse: one blurred pixel in a sharp field, at the first pixel and at a segment corner.
        LensBlurRig rig(400, 270, bytes, 2);
        rig.model.BlurAmount2 = 0.3f;
        rig.layer->SetMaskParameters(KVFocusMaskParams{});
        // Brush 0 forces the mask to 0 and brush 255 forces it to 255, whatever focus mask or
        // selection lies beneath, so the painted bytes are the mask.
        rig.AttachMask(GL_TEXTURE4, 0);
        LumakImageTile* brush = LumakTexLayer::GetTextureMipMap(GL_TEXTURE4)->GetImageAtLevel(0);
        brush->bits(0)[0] = 255;
        // Row 256, column 257 is at the corner where the four segments of a 400 x 270 image meet;
        // its blur reaches into the neighbours. The next line sets the last pixel of the image.
        brush->bits(256)[257] = 255;
        brush->bits(269)[399] = 255;
        if (bytes == 1)
            ExpectHalfResolution<uint8_t>(rig, "impulse, 8 bits");
        else
            ExpectHalfResolution<uint16_t>(rig, "impulse, 16 bits");
    }
}

// A segment that keeps failing is tried its full number of times, then given up with one log line.
TEST(KVShapeBlurTexLayer, ATableThatCannotBeMadeLeavesTheLevelNotComputed)
{
    LensBlurRig rig(300, 200, 1, 2);
    LumakErrors::ClearErrorLog();
    // The radius would be 1e6 x 0.05 x 300, or 15 million pixels, for which no table can be made.
    rig.model.BlurAmount2 = 1e6f;
    rig.ComputeLevel(0);
    EXPECT_EQ(rig.layer->CheckLevelComputed(0), kLumakErrTileNotReady);
    KVShapeBlurImageTile* tile = rig.Level(0);
    EXPECT_TRUE(tile->IsFailed(0, 0));
    EXPECT_EQ(tile->Failures(0, 0), KVShapeBlurImageTile::kMaxSegmentAttempts);
    // Given up: not queued again until invalidated.
    unsigned texture = 0;
    glGenTextures(1, &texture);
    EXPECT_EQ(rig.layer->WriteToVRAM(tile, 0, 0, texture), kLumakErrTileNotReady);
    EXPECT_EQ(KVShapeBlurThread::CountTotalSegments(), 0);
    glDeleteTextures(1, &texture);
    // A second full request leaves the count of failures as it was: segments given up are skipped
    // here too, so the log below still has one line for each.
    rig.ComputeLevel(0);
    EXPECT_EQ(tile->Failures(0, 0), KVShapeBlurImageTile::kMaxSegmentAttempts);
    const std::string log = kvtest::LogText();
    // One line per segment of the level (two).
    EXPECT_EQ(kvtest::CountOf(log, "given up"), 2u) << log;
    EXPECT_EQ(kvtest::CountOf(log, "KVShapeBlurThread> segment (0, 0) of level 0 given up after " +
                                       std::to_string(KVShapeBlurImageTile::kMaxSegmentAttempts) +
                                       " failures (1002)\n"),
              1u)
        << log;

    rig.model.BlurAmount2 = 0.1f;
    // Invalidating clears the failed state, which gives the segments a fresh set of attempts. The
    // radius is now 0.1 x 0.05 x 300 = 1.5, and the level completes.
    rig.layer->Invalidate(-1, -1, 0);
    EXPECT_FALSE(tile->IsFailed(0, 0));
    rig.ComputeLevel(0);
    EXPECT_EQ(rig.layer->CheckLevelComputed(0), 0);
}

TEST(KVShapeBlurTexLayer, WithoutWorkersNothingIsComputed)
{
    LensBlurRig rig(300, 200, 1, 2);
    KVShapeBlurThread::TerminateThreads();
    // With the workers gone this call has to return without queuing or waiting, and the level
    // simply remains not computed.
    rig.layer->RenderMipTile(0);
    EXPECT_EQ(rig.layer->CountQueuedSegments(), 0);
    EXPECT_EQ(rig.layer->CheckLevelComputed(0), kLumakErrTileNotReady);
}

} // namespace

namespace {

// A second lens-blur layer takes the workers over; the first then queues nothing and its
// release leaves the second's workers running.
TEST(KVShapeBlurTexLayer, ASecondLayerTakesTheWorkersOver)
{
    LensBlurRig rig(300, 200, 1, 2);
    KVShapeBlurImageTile* first = rig.Level(0);
    auto second = std::make_unique<KVShapeBlurTexLayer>(&rig.model);
    // Attaching the second layer is what moves the workers over. Both layers share the model and
    // the source, so only ownership of the workers differs between them.
    ASSERT_EQ(second->AttachImage(&rig.source, rig.image->scene), 0);
    unsigned texture = 0;
    glGenTextures(1, &texture);
    // The first layer's upload still reports not ready, but leaves the queue alone, since the
    // workers now serve the other layer.
    EXPECT_EQ(rig.layer->WriteToVRAM(first, 0, 0, texture), kLumakErrTileNotReady);
    EXPECT_EQ(KVShapeBlurThread::CountTotalSegments(), 0);
    glDeleteTextures(1, &texture);
    rig.layer->Release();
    EXPECT_EQ(KVShapeBlurThread::WorkerCount(), 2);
    second->RenderMipTile(0);
    KVShapeBlurThread::WaitUntilIdle();
    EXPECT_EQ(second->CheckLevelComputed(0), 0);
    // Releasing the layer that owns the workers does end them, unlike the release of the first one
    // above.
    second->Release();
    EXPECT_EQ(KVShapeBlurThread::WorkerCount(), 0);
}

} // namespace
