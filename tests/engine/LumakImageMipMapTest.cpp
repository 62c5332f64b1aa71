/*
 * Checks a mip map that makes its reduced levels on request from a top image and keeps them until
 * they are released, refreshed or the top is replaced. Expected pixels come either from small
 * hand-made tiles or from one direct blit of the top image, which shows that a level is not
 * derived from the level above it. Tile addresses are compared as well, because refilling a level
 * reuses its tile. The last test does all this from several threads at once.
 */
#include "engine/LumakImageMipMap.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/LumakBlitter.h"
#include "shared/LumakErrors.h"
#include "shared/LumakPSImageCache.h"
#include "shared/LumakResultCodes.h"
#include "shared/LogExpectations.h"
#include "support/TileFixtures.h"

using ::testing::HasSubstr;
using kvtest::ErrorEvent;
using kvtest::LogText;
using kvtest::MakeTile;
using kvtest::SampleRows;
using kvtest::TileSamples;

namespace {

// A gradient whose every 2 × 2 block differs, so that each level shows where it was made from.
std::unique_ptr<LumakImageTile> Gradient(int width, int height, int planes = 1)
{
    // Samples of a row are interleaved by plane and wrapped to a byte. Row 1, sample 2 is 7 + 6 +
    // 2 = 15; the remainder term keeps the slope from being perfectly even.
    SampleRows rows(height);
    for (int r = 0; r < height; ++r) {
        for (int i = 0; i < width * planes; ++i)
            rows[r].push_back((r * 7 + i * 3 + (r * i) % 5) & 0xFF);
    }
    return MakeTile(rows, planes);
}

// The level as the blitter makes it straight from the top image.
SampleRows ReducedDirectly(LumakImageTile& top, int width, int height)
{
    auto expected = MakeTile(width, height, top.planes);
    LumakBlitter::blit(kBlitBilinear, expected.get(), &top, {0, 0, height, width},
                       {0, 0, top.rowCount(), top.pixelWidth()});
    return TileSamples(*expected);
}

TEST(LumakImageMipMap, LevelSizesHalveWithHalvesRoundedUp)
{
    auto top = MakeTile(1000, 600);
    LumakImageMipMap mipMap;
    ASSERT_EQ(mipMap.Init(top.get()), kLumakNoErr);
    struct Size {
        int level, width, height;
    };
    // A level's size is the top size divided by 2 to the power of the level, rounded to the
    // nearest with halves going up. Level 4 is 1000 / 16 = 62.5, so 63. Level 9 has height 600 /
    // 512 = 1.17, so 1, whereas halving step by step and rounding up each time would give 2.
    for (const Size s : {Size{0, 1000, 600}, Size{1, 500, 300}, Size{4, 63, 38}, Size{9, 2, 1}, Size{10, 1, 1}}) {
        LumakImageTile* level = mipMap.GetImageAtLevel(s.level);
        ASSERT_NE(level, nullptr) << s.level;
        EXPECT_EQ(level->pixelWidth(), s.width) << s.level;
        EXPECT_EQ(level->rowCount(), s.height) << s.level;
        EXPECT_EQ(level->scene.magX, 1.0f);
        EXPECT_EQ(level->planes, 1);
    }
    LumakErrors::ClearErrorLog();
    // At level 11 both sides would round to 0 (1000 / 2048 is about 0.49), so there is no image to
    // return.
    EXPECT_EQ(mipMap.GetImageAtLevel(11), nullptr);
    EXPECT_THAT(LogText(), HasSubstr("Requesting a level (11) beyond max image level"));
    EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrUnavailable)));
}

TEST(LumakImageMipMap, EveryLevelIsReducedFromTheTopImage)
{
    auto top = Gradient(16, 12, 3);
    top->hasAlpha = true;
    LumakImageMipMap mipMap;
    ASSERT_EQ(mipMap.Init(top.get()), kLumakNoErr);
    // Level 1 is the 2 × 2 block sums shifted right by 2.
    const SampleRows source = TileSamples(*top);
    const SampleRows level1 = TileSamples(*mipMap.GetImageAtLevel(1));
    for (int r = 0; r < 6; ++r) {
        for (int i = 0; i < 8 * 3; ++i) {
            // Maps a sample of level 1 to the left pixel of its source block, in the same plane.
            // For i = 4, which is pixel 1, plane 1, the column is 6 + 1 = 7, and its right
            // neighbour in that plane is column 10.
            const int column = (i / 3) * 6 + i % 3;
            const int sum = source[2 * r][column] + source[2 * r][column + 3] + source[2 * r + 1][column] +
                            source[2 * r + 1][column + 3];
            ASSERT_EQ(level1[r][i], sum >> 2) << r << "," << i;
        }
    }
    LumakImageTile* level2 = mipMap.GetImageAtLevel(2);
    EXPECT_EQ(TileSamples(*level2), ReducedDirectly(*top, 4, 3));
    // Reducing level 1 again must give other pixels; otherwise the line above could not tell the
    // two ways of making level 2 apart.
    EXPECT_NE(TileSamples(*level2), ReducedDirectly(*mipMap.GetImageAtLevel(1), 4, 3));
    EXPECT_TRUE(level2->hasAlpha);
}

TEST(LumakImageMipMap, KeepsALevelUntilItIsReleasedThenRefillsTheSameTile)
{
    // The cache is declared first so that it outlives the tile and the mip map, which keep using
    // its memory.
    auto cache = std::make_unique<LumakPSImageCache>(1, true);
    ASSERT_EQ(cache->Create(1, 8, 8, 1, 1, 0, 0, 0), 0);
    for (int r = 0; r < 8; ++r)
        std::memset(cache->GetData(r), 40, 8);
    LumakImageTile image;
    image.scene = LumakScene(0, 0, 8, 8);
    image.planes = image.stride = image.bytesPerChannel = 1;
    image.rowBytes = 8;
    image.attachImageCache(cache.get());

    LumakImageMipMap mipMap;
    ASSERT_EQ(mipMap.Init(&image), kLumakNoErr);
    LumakImageTile* level3 = mipMap.GetImageAtLevel(3);
    ASSERT_NE(level3, nullptr);
    EXPECT_EQ(TileSamples(*level3), (SampleRows{{40}}));

    // Level 0 shares the cache's pixels; the reduced levels show a change once released.
    for (int r = 0; r < 8; ++r)
        std::memset(cache->GetData(r), 80, 8);
    // Level 0 has no copy of its own, so the new value 80 is visible there at once, while level 3
    // still holds the 40 it was made from.
    EXPECT_EQ(mipMap.GetImageAtLevel(0)->bits(0), cache->GetData(0));
    EXPECT_EQ(mipMap.GetImageAtLevel(3), level3);
    EXPECT_EQ(TileSamples(*level3), (SampleRows{{40}}));
    // Releasing marks the level as out of date but keeps its tile. The next request fills that
    // same tile again, so the pointer held here shows 80 afterwards.
    EXPECT_EQ(mipMap.ReleaseImageAtLevel(3), kLumakNoErr);
    EXPECT_EQ(mipMap.GetImageAtLevel(3), level3);
    EXPECT_EQ(TileSamples(*level3), (SampleRows{{80}}));
    // The top level is the image itself: releasing it changes nothing.
    EXPECT_EQ(mipMap.ReleaseImageAtLevel(0), kLumakNoErr);
    EXPECT_EQ(mipMap.GetImageAtLevel(0)->bits(0), cache->GetData(0));
}

TEST(LumakImageMipMap, CopiesAnImageThatOwnsItsBands)
{
    auto image = MakeTile({{10, 20}, {30, 40}});
    LumakImageMipMap mipMap;
    ASSERT_EQ(mipMap.Init(image.get()), kLumakNoErr);
    // The source is destroyed before any level is read, so the mip map must hold its own copy.
    // Level 1 is then (10 + 20 + 30 + 40) >> 2 = 25.
    image.reset();
    EXPECT_EQ(TileSamples(*mipMap.GetImageAtLevel(0)), (SampleRows{{10, 20}, {30, 40}}));
    EXPECT_EQ(TileSamples(*mipMap.GetImageAtLevel(1)), (SampleRows{{25}}));
}

TEST(LumakImageMipMap, ReplacingTheTopRefillsLevelsAtTheNewSize)
{
    LumakImageMipMap mipMap;
    auto first = Gradient(8, 8);
    ASSERT_EQ(mipMap.ReplaceTopLevelImage(first.get()), kLumakNoErr); // without a top: Init
    LumakImageTile* level1 = mipMap.GetImageAtLevel(1);
    LumakImageTile* top = mipMap.GetImageAtLevel(0);

    auto second = Gradient(12, 4);
    ASSERT_EQ(mipMap.ReplaceTopLevelImage(second.get()), kLumakNoErr);
    // Pointers obtained before the replacement stay valid but now show the new image: level 1 goes
    // from 4 by 4 to 6 by 2.
    EXPECT_EQ(mipMap.GetImageAtLevel(0), top);
    EXPECT_EQ(mipMap.GetImageAtLevel(1), level1);
    EXPECT_EQ(level1->pixelWidth(), 6);
    EXPECT_EQ(level1->rowCount(), 2);
    EXPECT_EQ(TileSamples(*level1), ReducedDirectly(*second, 6, 2));
}

TEST(LumakImageMipMap, RefreshRebuildsLevelsThatExist)
{
    auto cache = std::make_unique<LumakPSImageCache>(1, true);
    ASSERT_EQ(cache->Create(1, 4, 4, 1, 1, 0, 0, 0), 0);
    for (int r = 0; r < 4; ++r)
        std::memset(cache->GetData(r), 8, 4);
    LumakImageTile image;
    image.scene = LumakScene(0, 0, 4, 4);
    image.planes = image.stride = image.bytesPerChannel = 1;
    image.rowBytes = 4;
    image.attachImageCache(cache.get());
    LumakImageMipMap mipMap;
    ASSERT_EQ(mipMap.Init(&image), kLumakNoErr);
    LumakImageTile* level2 = mipMap.GetImageAtLevel(2);
    for (int r = 0; r < 4; ++r)
        std::memset(cache->GetData(r), 16, 4);
    EXPECT_EQ(mipMap.Refresh(), kLumakNoErr);
    // The level is read through the old pointer without asking for it again, so Refresh itself
    // must have done the refill.
    EXPECT_EQ(TileSamples(*level2), (SampleRows{{16}}));
}

TEST(LumakImageMipMap, RefusesBadRequests)
{
    LumakErrors::ClearErrorLog();
    LumakImageMipMap mipMap;
    EXPECT_EQ(mipMap.Init(nullptr), kLumakErrBadParameter);
    EXPECT_EQ(mipMap.ReplaceTopLevelImage(nullptr), kLumakErrBadParameter);
    EXPECT_EQ(mipMap.GetImageAtLevel(1), nullptr); // no top image yet
    EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrPrerequisite)));
    // There is still no top image here, and both numbers must be refused without a crash.
    for (const int level : {-1, 20})
        EXPECT_EQ(mipMap.GetImageAtLevel(level), nullptr);
    EXPECT_EQ(mipMap.ReleaseImageAtLevel(20), kLumakErrBadParameter);

    auto top = MakeTile(4, 4);
    ASSERT_EQ(mipMap.Init(top.get()), kLumakNoErr);
    // A magnification of 0.5 selects level 1, half the size. Above 1 there is no larger image to
    // offer, and 1 / 2^20 is far smaller than any level of a 4 by 4 image.
    EXPECT_EQ(mipMap.GetBestImageForMag(0.5f), mipMap.GetImageAtLevel(1));
    EXPECT_EQ(mipMap.GetBestImageForMag(2.0f), nullptr);
    EXPECT_EQ(mipMap.GetBestImageForMag(1.0f / (1 << 20)), nullptr);
}

TEST(LumakImageMipMap, AFailedCloneKeepsThePreviousTop)
{
    auto top = MakeTile({{1, 2}, {3, 4}});
    LumakImageMipMap mipMap;
    ASSERT_EQ(mipMap.Init(top.get()), kLumakNoErr);
    // The size and layout are valid, but no cache or pixel memory is attached, so Init can fail
    // only once it tries to read the rows.
    LumakImageTile unreadable; // rows it cannot supply
    unreadable.scene = LumakScene(0, 0, 2, 2);
    unreadable.planes = unreadable.stride = unreadable.bytesPerChannel = 1;
    unreadable.rowBytes = 2;
    EXPECT_EQ(mipMap.Init(&unreadable), kLumakErrUnavailable);
    EXPECT_EQ(TileSamples(*mipMap.GetImageAtLevel(0)), (SampleRows{{1, 2}, {3, 4}}));
}

// Derived mip maps are deleted through the base class.
class CountingMipMap : public LumakImageMipMap {
public:
    explicit CountingMipMap(int& destroyed) : destroyed_(destroyed) {}
    ~CountingMipMap() override { ++destroyed_; }

private:
    // The counter belongs to the test, so it can still be read after the object is gone.
    int& destroyed_;
};

TEST(LumakImageMipMap, DeletesADerivedMipMapThroughTheBase)
{
    int destroyed = 0;
    std::unique_ptr<LumakImageMipMap> mipMap = std::make_unique<CountingMipMap>(destroyed);
    // The reset goes through a base pointer and reaches the derived destructor only because the
    // base destructor is virtual.
    mipMap.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(LumakImageMipMap, ThreadsAskingForLevelsGetOneTilePerLevel)
{
    auto top = Gradient(256, 192, 4);
    LumakImageMipMap mipMap;
    ASSERT_EQ(mipMap.Init(top.get()), kLumakNoErr);
    constexpr int kThreads = 8;
    constexpr int kLevels = 8;
    // The table gets its full size before the threads start and each thread writes to its own row,
    // so these writes need no lock.
    std::vector<std::vector<LumakImageTile*>> seen(kThreads, std::vector<LumakImageTile*>(kLevels));
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop changes it while threads run. The flag
        // holds them back until all are created, so that they compete from the start.
        threads.emplace_back([&, t] {
            while (!go)
                std::this_thread::yield();
            for (int round = 0; round < 20; ++round) {
                for (int i = 0; i < kLevels; ++i) {
                    // Each thread begins at a different level: with t = 3 the order is 4 to 8,
                    // then 1 to 3.
                    const int level = 1 + (i + t) % kLevels;
                    // A thread releases levels in every third round, and neighbouring threads do
                    // so in different rounds, so releases overlap with requests from others.
                    if ((round + t) % 3 == 0)
                        mipMap.ReleaseImageAtLevel(level);
                    seen[t][level - 1] = mipMap.GetImageAtLevel(level);
                }
            }
        });
    }
    go = true;
    // Joining makes the threads' writes to the table visible here, so it must come before the
    // comparison.
    for (std::thread& thread : threads)
        thread.join();
    for (int level = 1; level <= kLevels; ++level) {
        LumakImageTile* tile = mipMap.GetImageAtLevel(level);
        ASSERT_NE(tile, nullptr);
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(seen[t][level - 1], tile) << level;
        // After all the releases and refills, the pixels must equal those of a single direct
        // reduction.
        EXPECT_EQ(TileSamples(*tile), ReducedDirectly(*top, tile->pixelWidth(), tile->rowCount())) << level;
    }
}

} // namespace
