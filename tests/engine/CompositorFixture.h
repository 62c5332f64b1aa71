#pragma once
// What the compositor tests share: the filter bundle with its grain texture, a recorded launch
// progress, a view over the whole image, a lens-blur layer that holds a box-blurred copy
// of the original and records every call, and a model over a 300 x 200 pattern image.

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/KVGrainNoiseTexture.h"
#include "engine/KVLensBlurLayer.h"
#include "engine/KVMainDialogModel.h"
#include "engine/KVRenderProgress.h"
#include "engine/KVRenderer.h"
#include "engine/LumakRendererView.h"
#include "platform/Bundle.h"
#include "shared/KVStringUtils.h"
#include "shared/LumakMemoryAllocator.h"
#include "shared/LumakPSImageCache.h"
#include "support/TestFiles.h"

namespace kvtest {

constexpr int kImageWidth = 300;
constexpr int kImageHeight = 200;

// The filter's bundle with its grain texture, opened once for the process.
class CompositorBundle : public testing::Environment {
public:
    void SetUp() override
    {
        const std::string bundle = MakeTempDir("bundle") + "/Kestrovane.plugin";
        std::filesystem::create_directories(bundle + "/Contents/Resources");
        WriteFileText(bundle + "/Contents/Info.plist",
                      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">"
                                  "<dict><key>CFBundleIdentifier</key><string>") +
                          KVStringUtils::kBundleIdentifier + "</string></dict></plist>");
        ASSERT_TRUE(KVGrainNoiseTexture::Write(bundle + "/Contents/Resources/grain_noise.raw"));
        ASSERT_TRUE(plat::Bundle::Open(bundle));
        LumakMemoryAllocator::Init();
    }
};

// Records what the launch progress window is asked to do.
struct ProgressLog {
    std::vector<std::string> calls;
};

// What the compositor asks of the launch progress, as its window would see it: a window is
// made by Create or Show and sees texts and Hide only while it exists.
class RecordingProgress : public KVRenderProgress {
public:
    explicit RecordingProgress(ProgressLog& log) : log_(log) {}
    int Create() override
    {
        shown_ = true;
        return 0;
    }
    int Show() override
    {
        shown_ = true;
        log_.calls.push_back("Show");
        return 0;
    }
    int SetMessage(const char* text) override
    {
        if (shown_)
            log_.calls.push_back(text);
        return 0;
    }
    int Hide() override
    {
        if (shown_)
            log_.calls.push_back("Hide");
        shown_ = false;
        return 0;
    }
    bool IsShown() const { return shown_; }

private:
    ProgressLog& log_;
    bool shown_ = false;
};

class TestView : public LumakRendererView {
public:
    explicit TestView(LumakScene scene) : scene_(scene) {}
    const LumakScene& GetScene() const override { return scene_; }
    int MakeContextCurrent() override { return 0; }

private:
    LumakScene scene_;
};

// Every call the compositor makes on its lens-blur layer.
struct LensBlurCalls {
    int attached = 0;
    std::vector<KVFocusMaskParams> parameters;
    std::vector<std::vector<int>> invalidations; // {row, col, level}
    int blurTableInvalidations = 0;
};

// The original image's level 0, box-blurred (radius 2, edges clamped): the lens blur's pixels.
inline std::unique_ptr<LumakImageTile> BoxBlurredCopy(LumakImageTile& source)
{
    auto blurred = std::make_unique<LumakImageTile>();
    blurred->scene = LumakScene(0, 0, float(source.pixelWidth()), float(source.rowCount()));
    blurred->hasAlpha = source.hasAlpha;
    if (blurred->alloc(1, source.planes) != 0)
        return nullptr;
    const int width = source.pixelWidth();
    const int height = source.rowCount();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int p = 0; p < source.planes; ++p) {
                int sum = 0;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        sum += source.bits(std::clamp(y + dy, 0, height - 1))[std::clamp(x + dx, 0, width - 1) * source.planes + p];
                blurred->bits(y)[x * source.planes + p] = uint8_t((sum + 12) / 25);
            }
        }
    }
    return blurred;
}

class RecordingLensBlurLayer : public KVLensBlurLayer {
public:
    explicit RecordingLensBlurLayer(LensBlurCalls& calls) : calls_(calls) {}

    int AttachImage(const LumakTexLayer* source, LumakScene scene) override
    {
        ++calls_.attached;
        LumakImageTile* original = source ? source->GetImageMipMap()->GetImageAtLevel(0) : nullptr;
        if (!original)
            return 1005;
        blurred_ = BoxBlurredCopy(*original);
        return LumakTexLayer::AttachImage(blurred_.get(), scene);
    }
    void SetMaskParameters(const KVFocusMaskParams& params) override { calls_.parameters.push_back(params); }
    void InvalidateBlurTable() override { ++calls_.blurTableInvalidations; }
    void Invalidate(int row, int col, int level) override
    {
        calls_.invalidations.push_back({row, col, level});
        LumakTexLayer::Invalidate(row, col, level);
    }

    const LumakImageTile* Blurred() const { return blurred_.get(); }

private:
    LensBlurCalls& calls_;
    std::unique_ptr<LumakImageTile> blurred_;
};

// A smooth pattern (so that blurring changes it) with sharp steps every 37 pixels.
inline uint8_t PatternSample(int x, int y, int plane)
{
    return uint8_t((x * (3 + plane) + y * (5 - plane) + ((x / 37 + y / 37) % 2) * 90) & 0xFF);
}

inline LumakPSImageCache* NewPatternCache(int width, int height, int extraChannels = 0)
{
    auto* cache = new LumakPSImageCache(0, false);
    EXPECT_EQ(cache->Create(3, width, height, 1, 3, extraChannels, 0, 0), 0);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = cache->GetData(y);
        for (int x = 0; x < width; ++x) {
            for (int p = 0; p < 3; ++p)
                row[x * cache->pixelStride + p] = PatternSample(x, y, p);
            if (extraChannels > 0)
                row[x * cache->pixelStride + 3] = x < width / 3 ? 0 : x < width / 2 ? 128 : 255;
        }
    }
    return cache;
}

inline LumakPSImageCache* NewGreyCache(int width, int height, uint8_t value)
{
    auto* cache = new LumakPSImageCache(-1, false);
    EXPECT_EQ(cache->Create(1, width, height, 1, 1, 0, 0, 0), 0);
    for (int y = 0; y < height; ++y)
        std::memset(cache->GetData(y), value, cache->rowBytes);
    return cache;
}

// A model over the pattern image with one round bug in the middle and no vignette, grain or
// adjustments; the lens blur on.
template <typename Model = KVMainDialogModel>
inline std::unique_ptr<Model> NewCompositorModel(int extraChannels = 0, int width = kImageWidth,
                                                 int height = kImageHeight)
{
    auto model = std::make_unique<Model>(nullptr);
    model->Init(width, height, 3);
    model->originalImage = NewPatternCache(width, height, extraChannels);
    model->BlurVersion = 2;
    model->VignetteLightness = 0.5f;
    model->VignetteMidpoint = 0.5f;
    model->VignetteBlendMode = 0;
    model->GrainNoiseEnabled = false;
    model->ImageAdjustmentsEnabled = false;
    model->focusBugCount = 1;
    model->ApertureEnabled[0] = true;
    model->ApertureShape[0] = 0;
    model->ApertureWidth[0] = 0.5f;
    model->ApertureHeight[0] = 0.5f;
    model->ApertureFeather[0] = 0.2f;
    model->ApertureOpacity[0] = 1.0f;
    model->ApertureAngle[0] = 0.0f;
    model->ApertureTiltVector[0] = Vec2{0, 0};
    model->FocusBugCenter[0] = Vec2{0.5f, 0.5f};
    return model;
}

} // namespace kvtest
