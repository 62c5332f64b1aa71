/*
 * Checks the images a model derives from its host image: the two blurs, the grain layer and the
 * brush masks. The blur tests make a second image with the same pattern, run the expected
 * LumakImageUtils steps on it and compare bytes. The grain tests compare with the generated
 * texture, which a global environment first writes into a temporary bundle where the model finds
 * it. The remaining tests cover failures, after which the output pointer stays null and a later
 * call can still succeed, and the copy made before a stroke so that the undo state keeps its mask.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/KVGrainNoiseTexture.h"
#include "engine/KVMainDialogModel.h"
#include "engine/LumakImageUtils.h"
#include "platform/Bundle.h"
#include "shared/KVStringUtils.h"
#include "shared/LumakImageTile.h"
#include "shared/LumakMemoryAllocator.h"
#include "shared/LumakPSImageCache.h"
#include "support/TestFiles.h"

namespace {

// Samples that vary from pixel to pixel, so that every blur changes them.
void FillPattern(LumakPSImageCache& cache)
{
    // The values depend only on position, so two images of one size and format are identical. The
    // blur tests rely on this to rebuild the model's input. The inner loop runs over the full row,
    // extra channels included.
    for (int y = 0; y < cache.height; ++y) {
        uint8_t* row = cache.GetData(y);
        for (uint64_t i = 0; i < cache.rowBytes; ++i)
            row[i] = static_cast<uint8_t>((y * 37 + i * 11) ^ (i / 7));
    }
}

// The caller owns the result, either through a unique_ptr or by handing it to a model. Create is
// checked with EXPECT because ASSERT can't be used in a function that returns a value.
LumakPSImageCache* NewImage(int width, int height, int bytesPerChannel, int extraChannels)
{
    auto* cache = new LumakPSImageCache(0, false);
    EXPECT_EQ(cache->Create(3, width, height, bytesPerChannel, 3, extraChannels, 0, 0), 0);
    FillPattern(*cache);
    return cache;
}

bool SamePixels(const LumakPSImageCache& a, const LumakPSImageCache& b)
{
    // Equal row sizes are required first, so that memcmp stays inside both rows.
    if (a.width != b.width || a.height != b.height || a.rowBytes != b.rowBytes)
        return false;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.GetData(y), b.GetData(y), a.rowBytes) != 0)
            return false;
    return true;
}

// A model over a host image of the given size (the model owns the image).
std::unique_ptr<KVMainDialogModel> ModelWithImage(int width, int height, int bytesPerChannel = 1,
                                                  int extraChannels = 0)
{
    auto model = std::make_unique<KVMainDialogModel>(nullptr);
    model->Init(static_cast<long>(width), static_cast<long>(height), 3);
    model->originalImage = NewImage(width, height, bytesPerChannel, extraChannels);
    return model;
}

// The filter's bundle with its grain texture, opened once for the process.
class FilterBundle : public testing::Environment {
public:
    void SetUp() override
    {
        // The directories, Info.plist and texture have to be in place before the bundle is opened.
        const std::string bundle = kvtest::MakeTempDir("bundle") + "/Kestrovane.plugin";
        std::filesystem::create_directories(bundle + "/Contents/Resources");
        kvtest::WriteFileText(bundle + "/Contents/Info.plist",
                              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">"
                                          "<dict><key>CFBundleIdentifier</key><string>") +
                                  KVStringUtils::kBundleIdentifier + "</string></dict></plist>");
        texturePath = bundle + "/Contents/Resources/grain_noise.raw";
        ASSERT_TRUE(KVGrainNoiseTexture::Write(texturePath));
        ASSERT_TRUE(plat::Bundle::Open(bundle));
        LumakMemoryAllocator::Init();
    }

    // Static so that a test can move the file away and back without reaching the environment
    // object.
    static inline std::string texturePath;
};

// Registered while globals are initialised, so SetUp runs before the first test. GoogleTest takes
// ownership of the object and deletes it.
const auto* const kFilterBundle = testing::AddGlobalTestEnvironment(new FilterBundle);

// The radius grows with the longer side: 100 by 100 gives 2 and 400 by 60 gives 7, so the short
// side of 60 does not hold it down.
TEST(KVMainDialogModelEffectImagesTest, BoxBlurRadiusFollowsTheLongerSide)
{
    for (const auto& [width, height, radius] : {std::tuple{100, 100, 2}, std::tuple{400, 60, 7}}) {
        auto model = ModelWithImage(width, height);
        LumakPSImageCache* blurred = nullptr;
        ASSERT_EQ(model->GetBoxBlurredImage(blurred), 0);
        // The first request returns an unblurred copy of the host image. ApplyBoxBlur then changes
        // that same copy in place, so the pointer obtained here shows the result, and a later
        // request returns it again without a new copy.
        EXPECT_TRUE(SamePixels(*blurred, *model->originalImage));
        ASSERT_EQ(model->ApplyBoxBlur(), 0);

        std::unique_ptr<LumakPSImageCache> expected(NewImage(width, height, 1, 0));
        ASSERT_EQ(LumakImageUtils::BoxBlur(radius, expected.get()), 0);
        EXPECT_TRUE(SamePixels(*blurred, *expected)) << width << "x" << height;

        LumakPSImageCache* again = nullptr;
        ASSERT_EQ(model->GetBoxBlurredImage(again), 0);
        EXPECT_EQ(again, blurred);
    }
}

TEST(KVMainDialogModelEffectImagesTest, RadialBlurIsAZoomBlurThenASmallBoxBlur)
{
    for (const auto& [width, height, radius] : {std::tuple{100, 100, 1}, std::tuple{400, 60, 2}}) {
        auto model = ModelWithImage(width, height);
        LumakPSImageCache* blurred = nullptr;
        ASSERT_EQ(model->GetRadialBlurredImage(blurred), 0);
        ASSERT_EQ(model->ApplyRadialBlur(), 0);

        std::unique_ptr<LumakPSImageCache> expected(NewImage(width, height, 1, 0));
        // The same two steps in the same order as the model. Swapping them would change the
        // rounding and break the byte comparison.
        ASSERT_EQ(LumakImageUtils::RadialBlur(0.05, 4, 0.5, 0.5, expected.get(), nullptr, nullptr), 0);
        ASSERT_EQ(LumakImageUtils::BoxBlur(radius, expected.get()), 0);
        EXPECT_TRUE(SamePixels(*blurred, *expected)) << width << "x" << height;
    }
}

// Neither Init nor a host image precedes these calls, so the model has nothing to blur and returns
// an error code instead of using a null image.
TEST(KVMainDialogModelEffectImagesTest, BlursBeforeTheImagesExistFail)
{
    KVMainDialogModel model(nullptr);
    EXPECT_EQ(model.ApplyBoxBlur(), 1002);
    EXPECT_EQ(model.ApplyRadialBlur(), 1002);
}

TEST(KVMainDialogModelEffectImagesTest, GrainImageTilesTheTexture)
{
    auto model = ModelWithImage(300, 260);
    LumakPSImageCache* grain = nullptr;
    ASSERT_EQ(model->GetGrainNoiseImage(grain), 0);
    ASSERT_EQ(grain->width, 300);
    ASSERT_EQ(grain->height, 260);
    ASSERT_EQ(grain->planes, 3);
    ASSERT_EQ(grain->extraChannels, 1);

    const std::vector<uint8_t> texture = KVGrainNoiseTexture::Make();
    const auto texel = [&](int x, int y) { return texture.data() + y * KVGrainNoiseTexture::kRowBytes + x * 4; };
    // The texture is 256 by 256 and repeats, so image row 256 is texture row 0 again. Column 299
    // is texture column 43, since 299 - 256 = 43, and row 259 is row 3. The comparison includes
    // the fourth byte: without transparency in the host image the texture's own opaque alpha
    // remains.
    EXPECT_EQ(std::memcmp(grain->GetData(256), texel(0, 0), 4 * 256), 0);
    EXPECT_EQ(std::memcmp(grain->GetData(3) + 299 * 4, texel(43, 3), 4), 0);
    EXPECT_EQ(std::memcmp(grain->GetData(259) + 299 * 4, texel(43, 3), 4), 0);
}

TEST(KVMainDialogModelEffectImagesTest, GrainImageTakesTheHostsTransparency)
{
    for (const int depth : {1, 2}) {
        auto model = ModelWithImage(20, 10, depth, 1);
        const LumakPSImageCache& host = *model->originalImage;
        LumakPSImageCache* grain = nullptr;
        ASSERT_EQ(model->GetGrainNoiseImage(grain), 0);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{19, 9}, std::pair{7, 4}}) {
            // The alpha sample follows three colour samples, so it starts 3 bytes into the pixel
            // at depth 1 and 6 bytes at depth 2.
            const uint8_t* alpha = host.GetData(y) + x * host.pixelStride + 3 * depth;
            uint32_t expected = alpha[0];
            if (depth == 2) {
                uint16_t sample;
                std::memcpy(&sample, alpha, 2);
                // Brings a 16-bit sample down to 8 bits, with 32768 as full: 32768 gives 255 and
                // 16384 gives 127. The product fits in 32 unsigned bits even for a sample of
                // 65535.
                expected = (uint32_t(sample) * 65535u) >> 23;
            }
            EXPECT_EQ(grain->GetData(y)[x * 4 + 3], expected) << depth << " " << x << "," << y;
        }
    }
}

TEST(KVMainDialogModelEffectImagesTest, MissingTextureLeavesNoHalfMadeImage)
{
    auto model = ModelWithImage(30, 20);
    // The bundle is shared by the whole process, so the file has to be put back before the test
    // ends. The checks in between use EXPECT, which doesn't leave the test early and skip that.
    ASSERT_EQ(std::rename(FilterBundle::texturePath.c_str(), (FilterBundle::texturePath + ".gone").c_str()), 0);
    LumakPSImageCache* grain = nullptr;
    EXPECT_EQ(model->GetGrainNoiseImage(grain), 1016);
    EXPECT_EQ(grain, nullptr);
    ASSERT_EQ(std::rename((FilterBundle::texturePath + ".gone").c_str(), FilterBundle::texturePath.c_str()), 0);

    // The failure must not be remembered: once the texture is back, the same model makes the
    // image.
    EXPECT_EQ(model->GetGrainNoiseImage(grain), 0);
    EXPECT_NE(grain, nullptr);
}

// Without a scene there is no size to make the image in. The same model succeeds after Init and a
// host image, so the failed attempt left nothing behind.
TEST(KVMainDialogModelEffectImagesTest, EmptySceneLeavesNoHalfMadeGrainImage)
{
    KVMainDialogModel model(nullptr);
    LumakPSImageCache* grain = nullptr;
    EXPECT_EQ(model.GetGrainNoiseImage(grain), 1002);
    EXPECT_EQ(grain, nullptr);
    model.Init(8L, 8L, 3);
    model.originalImage = NewImage(8, 8, 1, 0);
    EXPECT_EQ(model.GetGrainNoiseImage(grain), 0);
    EXPECT_EQ(grain->width, 8);
}

TEST(KVMainDialogModelEffectImagesTest, BrushMaskStartsNeutralAndIsCopiedBeforeAStroke)
{
    KVMainDialogModel model(nullptr);
    LumakPSImageCache* mask = nullptr;
    EXPECT_EQ(model.GetMaskBrushCache(mask), 1005); // no scene yet: nothing half-made is kept
    EXPECT_EQ(mask, nullptr);
    model.Init(33L, 17L, 3);
    ASSERT_EQ(model.GetMaskBrushCache(mask), 0);
    EXPECT_EQ(mask->width, 33);
    EXPECT_EQ(mask->height, 17);
    EXPECT_EQ(mask->planes, 1);
    // The last pixel of the last row, which shows that the neutral value 127 fills the mask to its
    // end.
    EXPECT_EQ(mask->GetData(16)[32], 127);

    // The state has to be pushed before the new mask is requested, so that the undo model holds
    // the old one when the current model moves on to its copy.
    model.PushModel();
    LumakPSImageCache* stroke = nullptr;
    ASSERT_EQ(model.NewMaskBrushCache(stroke), 0);
    EXPECT_NE(stroke, mask);
    stroke->GetData(5)[5] = 255;

    LumakPSImageCache* kept = nullptr;
    ASSERT_EQ(model.GetUndoRedoModel(0)->GetMaskBrushCache(kept), 0);
    EXPECT_EQ(kept, mask);
    // Only the undo model still refers to the old mask; the current model gave up its share when
    // it took the copy. A count of 2 would mean that it had kept it.
    EXPECT_EQ(kept->refCount, 1u);
    EXPECT_EQ(kept->GetData(5)[5], 127);

    LumakPSImageCache* autoMask = nullptr;
    ASSERT_EQ(model.NewAutoBrushCache(autoMask), 0);
    EXPECT_EQ(autoMask->GetData(0)[0], 127);
}

// Two calls must give equal bytes, because the tests above compare the model's grain with a
// texture generated afresh. The range check on the first channel rules out a flat texture, which
// would pass the other checks.
TEST(KVGrainNoiseTextureTest, TextureIsFixedOpaqueNoise)
{
    const std::vector<uint8_t> texture = KVGrainNoiseTexture::Make();
    ASSERT_EQ(texture.size(), 256u * 256u * 4u);
    EXPECT_EQ(texture, KVGrainNoiseTexture::Make());
    int lowest = 255;
    int highest = 0;
    for (size_t i = 0; i < texture.size(); i += 4) {
        EXPECT_EQ(texture[i + 3], 255);
        lowest = std::min<int>(lowest, texture[i]);
        highest = std::max<int>(highest, texture[i]);
    }
    EXPECT_LT(lowest, 100);
    EXPECT_GT(highest, 155);
}

} // namespace
