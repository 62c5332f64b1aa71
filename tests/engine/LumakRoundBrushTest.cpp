// The mask brush on a 600 x 300 mask of three by two tiles.

#include "engine/LumakRoundBrush.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "GLTestContext.h"
#include "LensBlurLayerFixtures.h"
#include "engine/KVShapeBlurImageTile.h"
#include "engine/KVShapeBlurThread.h"
#include "engine/LumakImageMipMap.h"
#include "engine/LumakTexLayer.h"
#include "shared/LumakImageTile.h"

namespace {

using kvtest::GLTestContext;
using kvtest::RGBA;
using Calls = std::vector<std::vector<int>>;

// Records the invalidations, and whether the lens blur's lock could be taken at each.
class RecordingLayer : public LumakTexLayer {
public:
    // Destroying a thread that is still joinable ends the process, so all probes are joined before
    // the vector goes.
    ~RecordingLayer() override
    {
        for (std::thread& probe : probes)
            probe.join();
    }

    // Notes the call, then lets another thread try for the exclusive lock. It has to be another
    // thread, because locking a mutex the calling thread already holds is undefined behaviour.
    void Invalidate(int row, int col, int level) override
    {
        invalidations.push_back({row, col, level});
        // Shared ownership, because the probe may set the flag after this call has given up
        // waiting and returned.
        auto taken = std::make_shared<std::atomic<bool>>(false);
        probes.emplace_back([taken] {
            std::unique_lock lock(KVShapeBlurThread::sMutex);
            *taken = true;
        });
        // The wait is bounded at two seconds. If the brush held the lock, waiting without end
        // would deadlock; giving up lets the brush go on and release it, and the probe then
        // finishes.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!*taken && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (!*taken)
            lockHeldDuringInvalidate = true;
    }

    // One {row, column, level} entry per call, in call order; the tests compare the order too.
    Calls invalidations;
    bool lockHeldDuringInvalidate = false;
    std::vector<std::thread> probes;
};

// Holds everything a stroke needs. The brush is declared last and so is destroyed first, before
// the layer, mip map and tile list it was started with.
class BrushTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 300;

    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        mask.scene = LumakScene(0, 0, kWidth, kHeight);
        ASSERT_EQ(mask.alloc(1, 1), 0);
        // The fill comes before Init, so the mip map is built from a mask that is 127 throughout;
        // tests at other levels rely on that value.
        Fill(127);
        ASSERT_EQ(mipMap.Init(&mask), 0);
        ASSERT_NE(mipMap.GetImageAtLevel(0), nullptr);
    }

    // The mask image as the mip map holds it (its own copy of `mask`).
    void Fill(uint8_t value)
    {
        // Before Init there is no level 0 and the source mask is filled instead. Afterwards only
        // level 0 changes, not the smaller levels.
        LumakImageTile* top = mipMap.GetImageAtLevel(0);
        for (int y = 0; y < kHeight; ++y)
            std::memset(top ? top->bits(y) : mask.bits(y), value, size_t(kWidth));
    }

    // Coordinates are in pixels of the given level, so level 0's (400, 100) is (100, 25) at level
    // 2.
    uint8_t At(int x, int y, int level = 0) { return mipMap.GetImageAtLevel(level)->bits(y)[x]; }

    // One dab (or the segment from the stroke's last dab) at level 0.
    int Dab(float h, float v, int size, int feather, int opacity, int level = 0)
    {
        // VPointf takes the vertical coordinate first, the reverse of this helper's h, v order.
        brush.SetBrush(VPointf{v, h}, size, feather, opacity);
        return brush.DrawBrushStroke(level);
    }

    // Begins a new stroke, which also makes the mask as it is now the base that the next dabs
    // combine with.
    void Start(int mode) { brush.StartBrushStroke(&layer, &mipMap, &resident, mode); }

    GLTestContext gl{64, 64};
    LumakImageTile mask;
    LumakImageMipMap mipMap;
    RecordingLayer layer;
    LumakTexTileList resident;
    LumakRoundBrush brush;
};

TEST(BrushRecTest, SizeFeatherAndOpacityGiveRadiiAndOpacity)
{
    struct Row {
        int size, feather, opacity;
        float radius, inner, alpha;
    };
    // The radius is half the size rounded up to a whole number, so 101 gives 51 and 7 gives 4.
    // Feather takes its percentage off the inner radius: 4 x (1 - 0.2) = 3.2.
    for (const Row& row : {Row{100, 0, 100, 50, 50, 1}, Row{100, 100, 100, 50, 0, 1}, Row{101, 50, 50, 51, 25.5f, 0.5f},
                           Row{7, 20, 40, 4, 3.2f, 0.4f}}) {
        LumakRoundBrush::BrushRec dab;
        dab.SetBrush(VPointf{1, 2}, row.size, row.feather, row.opacity);
        EXPECT_EQ(dab.radius, row.radius) << row.size;
        EXPECT_FLOAT_EQ(dab.innerRadius, row.inner) << row.size;
        EXPECT_FLOAT_EQ(dab.opacity, row.alpha) << row.size;
    }
}

TEST_F(BrushTest, TheFirstDabOfAStrokeIsBothDabs)
{
    Start(LumakRoundBrush::kTowardBlur);
    brush.SetBrush(VPointf{10, 20}, 30, 0, 100);
    EXPECT_TRUE(brush.IsStarted());
    EXPECT_EQ(brush.PreviousDab().position, brush.CurrentDab().position);
    brush.SetBrush(VPointf{40, 50}, 30, 0, 100);
    EXPECT_EQ(brush.PreviousDab().position, (VPointf{10, 20}));
    // The scene spans both dabs with radius 15: horizontally 20 - 15 = 5 to 50 + 15 = 65,
    // vertically 10 - 15 = -5 to 40 + 15 = 55. The negative edge shows that it is not clipped to
    // the image.
    const LumakScene scene = brush.CalcBrushScene();
    EXPECT_EQ(scene.x, 5.0f);
    EXPECT_EQ(scene.y, -5.0f);
    EXPECT_EQ(scene.width, 60.0f);
    EXPECT_EQ(scene.height, 60.0f);
    brush.EndBrushStroke();
    EXPECT_FALSE(brush.IsStarted());
}

TEST_F(BrushTest, ADabIsAFeatheredDiscOfItsOpacity)
{
    struct Row {
        int size, feather, opacity;
        int distance;
        uint8_t expected;
    };
    // Full strength holds up to the inner radius and falls off linearly to the outer one, where it
    // is zero: distance 50 is already outside. The cone at 49 gives 255 x 1 / 50 + 0.5 = 5.6, cut
    // to 5.
    const Row rows[] = {
        {100, 0, 100, 0, 255},  {100, 0, 100, 49, 255}, {100, 0, 100, 50, 0},      // hard disc
        {100, 100, 100, 0, 255}, {100, 100, 100, 25, 128}, {100, 100, 100, 49, 5}, // cone
        {100, 0, 50, 10, 128},   {100, 50, 100, 30, 204},                          // 255 (50-30)/25 + .5
    };
    // Each row starts from an empty mask and a new stroke. On zero, painting toward blur leaves
    // the coverage itself, so the expected values are plain coverage.
    for (const Row& row : rows) {
        Fill(0);
        Start(LumakRoundBrush::kTowardBlur);
        ASSERT_EQ(Dab(150, 150, row.size, row.feather, row.opacity), 0);
        EXPECT_EQ(At(150 + row.distance, 150), row.expected)
            << row.size << " " << row.feather << " " << row.opacity << " at " << row.distance;
    }
}

TEST_F(BrushTest, ASegmentIsACapsuleWithInterpolatedRadiusAndOpacity)
{
    struct Row {
        int fromSize, toSize, fromOpacity, toOpacity, fromFeather;
        int x, y;
        uint8_t expected;
    };
    // The axis runs from (100, 100) to (200, 100), so x = 150 is half way and y - 100 is the
    // distance from the axis. Sizes 20 and 40 give radii 10 and 20, hence 15 in the middle.
    const Row rows[] = {
        {20, 20, 100, 100, 0, 150, 109, 255},  // on the axis's side, within the radius
        {20, 20, 100, 100, 0, 150, 111, 0},    // beyond it
        {20, 40, 100, 100, 0, 150, 114, 255},  // radius 15 half way
        {20, 40, 100, 100, 0, 150, 116, 0},
        {20, 20, 100, 50, 0, 150, 100, 191},   // opacity 0.75 half way
        {20, 20, 100, 100, 100, 150, 105, 128}, // feathered by the first dab's ratio: 255 (1 - 0.5)
    };
    for (const Row& row : rows) {
        Fill(0);
        Start(LumakRoundBrush::kTowardBlur);
        ASSERT_EQ(Dab(100, 100, row.fromSize, row.fromFeather, row.fromOpacity), 0);
        // The second dab always has feather 0, so the softened edge in the last row can only come
        // from the first dab.
        ASSERT_EQ(Dab(200, 100, row.toSize, 0, row.toOpacity), 0);
        EXPECT_EQ(At(row.x, row.y), row.expected) << row.toSize << " " << row.toOpacity << " at " << row.y;
    }
}

TEST_F(BrushTest, ASegmentShorterThanHalfAPixelPaintsOnlyTheDab)
{
    Fill(0);
    Start(LumakRoundBrush::kTowardBlur);
    ASSERT_EQ(Dab(100, 100, 20, 0, 100), 0);
    // The move is 0.4 pixels and the size doubles. Row 119 is outside the first dab's radius of 10
    // but inside the new one of 20, so the new dab was painted at its full size.
    ASSERT_EQ(Dab(100.4f, 100, 40, 0, 100), 0);
    EXPECT_EQ(At(100, 119), 255);
    EXPECT_EQ(At(100, 121), 0);
}

TEST_F(BrushTest, ModesCombineCoverageWithTheMaskBeforeTheStroke)
{
    struct Row {
        int mode;
        uint8_t before;
        int opacity;
        uint8_t expected;
    };
    // Coverage 128 on 200: mode 0 scales down to 200 x 127 / 255 = 99.6, mode 1 gives 200 + 128 -
    // 100.4 = 227.6, and mode 2 moves toward 127, 200 - 73 x 128 / 255 = 163.4. Results are
    // rounded to the nearest value.
    const Row rows[] = {
        {0, 200, 100, 0},   {1, 60, 100, 255},  {2, 0, 100, 127},  {2, 255, 100, 127}, // full coverage
        {0, 200, 50, 100},  {1, 200, 50, 228},  {2, 200, 50, 163},                      // coverage 128
        {3, 200, 100, 200},                                                             // not written
    };
    for (const Row& row : rows) {
        Fill(row.before);
        Start(row.mode);
        ASSERT_EQ(Dab(300, 150, 20, 0, row.opacity), 0);
        EXPECT_EQ(At(300, 150), row.expected) << "mode " << row.mode << " on " << int(row.before);
    }
}

TEST_F(BrushTest, RepaintingInOneStrokeDoesNotBuildUpButANewStrokeDoes)
{
    Start(LumakRoundBrush::kTowardBlur);
    ASSERT_EQ(Dab(300, 150, 20, 0, 50), 0);
    const uint8_t once = At(300, 150);
    EXPECT_EQ(once, 191); // 127 + 128 - 127 x 128 / 255
    ASSERT_EQ(Dab(300, 150, 20, 0, 50), 0);
    // This segment starts at the earlier dab and covers its centre a third time, still without
    // adding to it.
    ASSERT_EQ(Dab(310, 150, 20, 0, 50), 0);
    EXPECT_EQ(At(300, 150), once);
    Start(LumakRoundBrush::kTowardBlur);
    ASSERT_EQ(Dab(300, 150, 20, 0, 50), 0);
    // The new stroke takes 191 as its base: 191 + 128 - 191 x 128 / 255 = 223.1.
    EXPECT_EQ(At(300, 150), 223);
}

TEST_F(BrushTest, ADabOnATileCornerPaintsAndInvalidatesFourTiles)
{
    Start(LumakRoundBrush::kTowardSharp);
    ASSERT_EQ(Dab(256, 256, 20, 0, 100), 0);
    // One point in each of the four tiles that meet at (256, 256). The farthest is 6 pixels off
    // both ways, about 8.5 from the centre and inside the radius of 10.
    for (const auto& [x, y] : {std::pair{250, 250}, std::pair{260, 250}, std::pair{250, 260}, std::pair{260, 260}})
        EXPECT_EQ(At(x, y), 0) << x << ", " << y;
    // Eleven pixels from the centre, just outside, so the mask keeps its value.
    EXPECT_EQ(At(245, 256), 127);
    EXPECT_EQ(brush.TileCount(), 4u);
    // Tiles are reported row by row, each once.
    EXPECT_EQ(layer.invalidations, (Calls{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}}));
    EXPECT_FALSE(layer.lockHeldDuringInvalidate);
}

TEST_F(BrushTest, ALevelIsPaintedAtItsScale)
{
    Start(LumakRoundBrush::kTowardBlur);
    // Level 2 is a quarter of the size: the centre (400, 100) becomes (100, 25) and the radius 20
    // becomes 5, so 104 is inside and 106 outside.
    ASSERT_EQ(Dab(400, 100, 40, 0, 100, 2), 0);
    EXPECT_EQ(At(100, 25, 2), 255);
    EXPECT_EQ(At(104, 25, 2), 255);
    EXPECT_EQ(At(106, 25, 2), 127);
    EXPECT_EQ(At(400, 100), 127); // level 0 is painted by its own call
    EXPECT_EQ(layer.invalidations, (Calls{{0, 0, 2}}));
}

TEST_F(BrushTest, AStrokeOutsideTheImageDoesNothing)
{
    Start(LumakRoundBrush::kTowardBlur);
    EXPECT_EQ(Dab(-100, -100, 20, 0, 100), 0);
    // A new stroke is needed here. Within the old one a segment would run from (-100, -100) to
    // (700, 150), right across the image.
    Start(LumakRoundBrush::kTowardBlur);
    EXPECT_EQ(Dab(700, 150, 20, 0, 100), 0);
    EXPECT_EQ(brush.TileCount(), 0u);
    EXPECT_TRUE(layer.invalidations.empty());
}

TEST_F(BrushTest, NeighboursWithinTheBlurReachAreInvalidatedToo)
{
    brush.SetBlurReach(40);
    Start(LumakRoundBrush::kTowardBlur);
    // The dab ends at 240 + 5 = 245, inside the first tile. With the reach of 40 it extends to
    // 285, past the border at 256, so the neighbour is invalidated although none of its mask bytes
    // change.
    ASSERT_EQ(Dab(240, 100, 10, 0, 100), 0);
    EXPECT_EQ(layer.invalidations, (Calls{{0, 0, 0}, {0, 1, 0}}));
    layer.invalidations.clear();
    // At level 1 everything is halved: 120 + 2.5 + 20 = 142.5, short of the border at 256.
    ASSERT_EQ(Dab(240, 100, 10, 0, 100, 1), 0); // 20 pixels at level 1: the same tile only
    EXPECT_EQ(layer.invalidations, (Calls{{0, 0, 1}}));
}

TEST_F(BrushTest, TheMaskBytesWaitForTheLensBlurWorkers)
{
    Start(LumakRoundBrush::kTowardBlur);
    std::atomic<bool> reading{false};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // A shared lock, as a reading worker holds it; the brush needs the lock exclusively and
        // must wait for its release.
        std::shared_lock lock(KVShapeBlurThread::sMutex);
        reading = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(At(300, 150), 127); // unchanged while a worker reads
        // Set while the lock is still held, since the lock is released only at the end of the
        // lambda. If Dab returns with this still false, the brush did not wait.
        done = true;
    });
    // Painting starts only once the worker surely holds the lock; otherwise the brush could get in
    // first and the check would prove nothing.
    while (!reading)
        std::this_thread::yield();
    ASSERT_EQ(Dab(300, 150, 20, 0, 100), 0);
    EXPECT_TRUE(done);
    EXPECT_EQ(At(300, 150), 255);
    worker.join();
    EXPECT_FALSE(layer.lockHeldDuringInvalidate);
}

TEST_F(BrushTest, AResidentTileIsUploadedAndReadsBack)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Storage without contents: the values read back later can only have come from the brush's
    // upload.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 256, 256, 0, GL_ALPHA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The list entry must exist before the dab, as the brush looks there for a texture to update.
    // This one stands for the tile whose first column is x = 256.
    resident.push_front(LumakTexTile{texture, 0, 1, 0});
    Start(LumakRoundBrush::kTowardBlur);
    ASSERT_EQ(Dab(300, 100, 20, 0, 100), 0);
    std::vector<uint8_t> texels(256 * 256);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are packed without padding, which the index row x 256 + column below depends on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(texels[100 * 256 + (300 - 256)], 255);
    // Twenty pixels from the centre, outside the dab. It reads 127, so the upload carries
    // unpainted mask bytes around the dab too.
    EXPECT_EQ(texels[100 * 256 + (320 - 256)], 127);
    glDeleteTextures(1, &texture);
}

TEST_F(BrushTest, TheCursorIsAWhiteRingWithADarkHalo)
{
    glViewport(0, 0, 64, 64);
    // A mid-grey ground leaves room on both sides, so the white ring and the dark halo can each be
    // told from it.
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Centred on a pixel centre, so that the rings run through pixel centres along the row.
    ASSERT_EQ(brush.DrawBrush(1.0f, VPointf{32.5f, 32.5f}, 40, 50), 0);
    // Size 40 gives radius 20, and 32.5 + 20 = 52.5 is the centre of pixel 52. The halo lies on
    // both sides, at 51 and 53.
    EXPECT_GT(GLTestContext::Pixel(52, 32)[0], 200);
    EXPECT_LT(GLTestContext::Pixel(53, 32)[0], 110);
    EXPECT_LT(GLTestContext::Pixel(51, 32)[0], 110);
    // The middle and the area outside the rings keep the background's 128, so the cursor is drawn
    // as outlines and not filled.
    EXPECT_EQ(GLTestContext::Pixel(32, 32)[0], 128);
    EXPECT_EQ(GLTestContext::Pixel(60, 32)[0], 128);
    EXPECT_GT(GLTestContext::Pixel(42, 32)[0], 200); // the core's ring, radius 10
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Strokes painted on the lens-blur layer's brush mask while its workers compute: they read the
// mask under the lock the brush writes it under, and the level they end with equals a fresh
// synchronous computation. The strokes stop short of the segment borders, so that the segments
// across them are right only when invalidated as within the blur's reach.
TEST(BrushOnTheLensBlurLayer, StrokesWhileWorkersComputeEndWithTheSynchronousLevel)
{
    kvtest::LensBlurRig rig(520, 300, 1, 4);
    rig.model.BlurAmount2 = 0.5f;
    rig.AttachMask(GL_TEXTURE4, 127);
    // The level is computed in full before the strokes, so each dab has finished results to
    // invalidate.
    rig.ComputeLevel(0);
    LumakRoundBrush brush;
    // The half-resolution path reads a pixel beyond the radius, at level 0 two.
    brush.SetBlurReach(float(std::ceil(rig.Level(0)->GetBlurRadius(&rig.model))) + 2.0f);
    // The start position and the step from one dab to the next.
    struct Stroke {
        int mode;
        float h0, v0, dh, dv;
    };
    // Twelve steps of 18 bring the first stroke from 20 to 236, and the radius of 15 takes it to
    // 251, five pixels short of the border at 256. The second does the same downwards.
    for (const Stroke& stroke : {Stroke{LumakRoundBrush::kTowardBlur, 20, 100, 18, 0},
                                 Stroke{LumakRoundBrush::kTowardSharp, 400, 20, 0, 18}}) {
        ASSERT_EQ(brush.StartBrushStroke(rig.layer.get(), LumakTexLayer::GetTextureMipMap(GL_TEXTURE4),
                                         LumakTexLayer::GetRegidentTextureTileList(GL_TEXTURE4), stroke.mode),
                  0);
        for (int dab = 0; dab <= 12; ++dab) {
            brush.SetBrush(VPointf{stroke.v0 + stroke.dv * float(dab), stroke.h0 + stroke.dh * float(dab)}, 30, 50, 100);
            ASSERT_EQ(brush.DrawBrushStroke(0), 0);
            // As the next preview frame queues what is not computed.
            rig.layer->RenderMipTile(0);
            // Gives the workers time to get into the queued work, so that the next dab is likely
            // to fall in the middle of a computation.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        brush.EndBrushStroke();
    }
    // Computes whatever the last dabs left invalid, so that the comparison sees a finished level.
    rig.ComputeLevel(0);
    kvtest::ExpectLevelAsTheSynchronousLoop(*rig.layer, *rig.Level(0));
}

} // namespace
