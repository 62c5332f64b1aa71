// The photo the filter bundle rendered through the emulated host (written by
// test_dialog_filter_bundles) against the compositor's CPU reference of the same preset, fed with
// the lens-blur layer's CPU result: the reference runs in a process of the plug-in's side.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/CompositorFixture.h"
#include "engine/CompositorReference.h"
#include "engine/GLTestContext.h"
#include "engine/KVShapeBlurImageTile.h"
#include "engine/KVShapeBlurMipMap.h"
#include "engine/KVShapeBlurTexLayer.h"
#include "engine/KVShapeBlurThread.h"
#include "platform/ImageSource.h"
#include "pluginapi/PIFilter.h"

namespace {

const std::string kShippedPreset = std::string(KV_SHIPPED_PRESETS) + "/Presets/Lens Blur/Iris Blades.kvp";

struct Photo {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> samples;
};

Photo Read(const std::string& path)
{
    std::string error;
    auto image = plat::ImageSource::CreateWithFile(path, &error);
    EXPECT_TRUE(image) << error;
    if (!image)
        return {};
    return {image->Raster().width, image->Raster().height, image->Raster().samples};
}

// The reference process's own bundle, with the grain texture the reference reads.
const auto* const kBundle = testing::AddGlobalTestEnvironment(new kvtest::CompositorBundle);

// The compositor's CPU reference of the preset on the photo, fed with the lens-blur layer's CPU
// result, against what the filter wrote: within 2 levels everywhere and under 0.5 on average.
void ExpectMatchesTheCPUReference(const Photo& photo, const std::vector<uint8_t>& rendered, const char* preset)
{
    const uint32_t kW = photo.width;
    const uint32_t kH = photo.height;
    const std::vector<uint8_t>& original = photo.samples;
    kvtest::GLTestContext gl;
    ASSERT_TRUE(gl.ok());
    KVMainDialogModel model(nullptr);
    model.Init(int(kW), int(kH), plugInModeRGBColor);
    auto* cache = new LumakPSImageCache(0, true);
    model.originalImage = cache;
    ASSERT_EQ(cache->Create(plugInModeRGBColor, kW, kH, 1, 3, 0, 0, 0), 0);
    for (uint32_t y = 0; y < kH; ++y)
        std::memcpy(cache->GetData(int(y)), &original[size_t(y) * kW * 3], size_t(kW) * 3);
    ASSERT_EQ(model.LoadPreset(preset, true), 0);

    kvtest::TestView view(LumakScene(0, 0, float(kW), float(kH)));
    KVRenderer renderer;
    renderer.launchProgress = false;
    renderer.Init(&model, &view);
    renderer.checkerboard = false;
    ASSERT_EQ(renderer.Refresh(15), 0);
    LumakScene scene = view.GetScene();
    ASSERT_EQ(renderer.Draw(scene, GL_NEAREST), 0);
    auto* lens = dynamic_cast<KVShapeBlurTexLayer*>(renderer.LensBlurLayer());
    ASSERT_NE(lens, nullptr);
    KVShapeBlurThread::WaitUntilIdle();
    ASSERT_EQ(lens->CheckLevelComputed(0), 0);
    kvtest::ReferenceInputs inputs;
    ASSERT_TRUE(kvtest::GatherReferenceInputs(model, renderer, lens->BlurMipMap()->ExistingLevel(0), inputs));
    const kvtest::CompositorReference reference(model, inputs, kW, kH);
    int worst = 0;
    double total = 0;
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            const std::array<int, 3> expected = reference.Pixel(int(x), int(y));
            for (size_t c = 0; c < 3; ++c) {
                const int difference = std::abs(int(rendered[(size_t(y) * kW + x) * 3 + c]) - expected[c]);
                worst = std::max(worst, difference);
                total += difference;
            }
        }
    EXPECT_LE(worst, 2);
    EXPECT_LT(total / (double(kW) * kH * 3), 0.5);
}

TEST(FilterBundleReferenceTest, ThePhotoTheBundleRenderedMatchesTheCPUReference)
{
    const Photo original = Read(std::string(KV_RENDER_OUTPUT_DIR) + "/original.tif");
    const Photo rendered = Read(std::string(KV_RENDER_OUTPUT_DIR) + "/rendered.tif");
    ASSERT_GE(original.width, 3000u);
    ASSERT_GE(original.height, 2000u);
    ASSERT_EQ(original.samples.size(), size_t(original.width) * original.height * 3);
    ASSERT_EQ(rendered.samples.size(), original.samples.size());
    ExpectMatchesTheCPUReference(original, rendered.samples, kShippedPreset.c_str());
}

} // namespace
