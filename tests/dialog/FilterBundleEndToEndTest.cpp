// Both filter bundles as the emulated host runs them, where no display answers: silent playback
// of a shipped preset on a photo-sized TIFF, the replay of the descriptor it returned, a 16-bit
// document, a run that fails, and the dialog's refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/ActionSuites.h"
#include "host/ExLibICCRegistry.h"
#include "host/HostErrors.h"
#include "host/PSEmulator.h"
#include "host/PSEntryPoint.h"
#include "host/PSPlugin.h"
#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "pluginapi/PIFilter.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LumakErrors.h"
#include "support/TestFiles.h"

namespace {

constexpr uint32_t kPresetHandOffKey = PIFourCC("KV_2");
// Photo-sized, and neither side a multiple of the 256-pixel render tiles.
constexpr uint32_t kWidth = 3001;
constexpr uint32_t kHeight = 2003;
// A host that hands descriptors over and takes them back.
constexpr TestHost kDescriptorHost{.moreSuites = true};

const std::string kShippedPreset = std::string(KV_SHIPPED_PRESETS) + "/Presets/Lens Blur/Iris Blades.kvp";

PSEntryPoint* FilterEntry(const char* bundle)
{
    static std::vector<std::unique_ptr<PSPlugin>> loaded;
    loaded.push_back(std::make_unique<PSPlugin>(bundle));
    return loaded.back()->GetEntryPoint(kPSFilterKind);
}

PSEntryPoint* ApertureFilter()
{
    static PSEntryPoint* entry = FilterEntry(KV_APERTURE_FILTER_BUNDLE);
    return entry;
}

PSEntryPoint* HostFilter()
{
    static PSEntryPoint* entry = FilterEntry(KV_FILTER_BUNDLE);
    return entry;
}

// A smooth photo-like gradient with sharp edges every 97 pixels, at 8 or 16 bits per sample.
std::string WriteTIFF(const std::string& name, int depth, int colourMode = 3, int channels = 3,
                      uint32_t width = kWidth, uint32_t height = kHeight)
{
    plat::RasterImage raster;
    raster.width = width;
    raster.height = height;
    raster.depth = depth;
    raster.colourMode = colourMode;
    raster.channels = channels;
    raster.dpiX = raster.dpiY = 300;
    std::string error;
    EXPECT_TRUE(raster.Allocate(error)) << error;
    const size_t bytes = static_cast<size_t>(depth / 8);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int k = 0; k < channels; ++k) {
                const uint32_t level = (x * 200 / width + y * 40 / height + 60 * uint32_t(k) +
                                        (((x / 97) + (y / 97)) % 2) * 30) % 256;
                const uint16_t sample = static_cast<uint16_t>(level * (bytes == 2 ? 257 : 1));
                std::memcpy(&raster.samples[((size_t(y) * width + x) * size_t(channels) + size_t(k)) * bytes],
                            &sample, bytes);
            }
    const std::string path = kvtest::MakeTempDir(name) + "/photo.tif";
    auto source = plat::ImageSource::CreateWithRaster(std::move(raster), plat::kImageTypeTIFF);
    EXPECT_TRUE(source);
    EXPECT_TRUE(plat::WriteImageFile(*source, path, plat::kImageTypeTIFF, {}, &error)) << error;
    return path;
}

std::vector<uint8_t> Samples(const std::string& path)
{
    std::string error;
    auto image = plat::ImageSource::CreateWithFile(path, &error);
    EXPECT_TRUE(image) << error;
    return image ? image->Raster().samples : std::vector<uint8_t>();
}

class FilterBundleEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override { LumakErrors::ClearErrorLog(); }
    void TearDown() override { gICCDataList.clear(); }

    // Loads the file, runs the filter silently (handing the preset over when one is named) and
    // saves after a success. The filter's result; `returned` receives the recorded descriptor.
    int16_t RunSilently(const std::string& path, const char* preset, PIActionDescriptor played = nullptr,
                        PIActionDescriptor* returned = nullptr, TestHost host = {},
                        PSEntryPoint* entry = ApertureFilter())
    {
        PSEmulator emulator(nullptr, host);
        if (const int16_t loaded = emulator.LoadFile(plat::FileRef(path), 0, 0))
            return loaded;
        const char* slot = preset;
        if (preset)
            gICCDataList.push_front({kPresetHandOffKey, &slot});
        documentBefore = emulator.DocumentPixels();
        const int16_t ran = emulator.CallFilterPlugin(entry, returned, played, plugInDialogSilent);
        documentAfter = emulator.DocumentPixels();
        gICCDataList.clear();
        return ran ? ran : emulator.Save();
    }

    std::vector<uint8_t> documentBefore;
    std::vector<uint8_t> documentAfter;
};

// A run of the shipped preset and its replay from the returned descriptor on host tiles of odd
// sizes: each a full-size render of a photo, so they share one test.
TEST_F(FilterBundleEndToEndTest, AShippedPresetRendersThePhotoAndItsDescriptorReplaysItOnOddTiles)
{
    const std::string path = WriteTIFF("preset", 8);
    const std::vector<uint8_t> original = Samples(path);
    PIActionDescriptor returned = nullptr;
    ASSERT_EQ(RunSilently(path, kShippedPreset.c_str(), nullptr, &returned, kDescriptorHost), 0)
        << kvtest::ReadFileText(LumakErrors::LogPath());
    const std::vector<uint8_t> rendered = Samples(path);
    ASSERT_EQ(rendered.size(), original.size());
    EXPECT_NE(rendered, original) << "the effect changed the photo";
    // The plug-in's side of the process cannot be linked into the host's: a test of its own
    // compares the result with the CPU reference.
    std::filesystem::create_directories(KV_RENDER_OUTPUT_DIR);
    std::filesystem::copy_file(WriteTIFF("original", 8), KV_RENDER_OUTPUT_DIR "/original.tif",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(path, KV_RENDER_OUTPUT_DIR "/rendered.tif",
                               std::filesystem::copy_options::overwrite_existing);

    // No preset handed over: the descriptor the run returned is played.
    ASSERT_NE(returned, nullptr);
    const std::string replayed = WriteTIFF("replay", 8);
    TestHost oddTiles = kDescriptorHost;
    oddTiles.tileHeight = 97;
    oddTiles.tileWidth = 131;
    EXPECT_EQ(RunSilently(replayed, nullptr, returned, nullptr, oddTiles), 0);
    EXPECT_EQ(Samples(replayed), rendered) << "the replay, on other tiles, gives the same pixels";
    gPSActionDescriptorSuite.Free(returned);
}

TEST_F(FilterBundleEndToEndTest, ASixteenBitPhotoGetsTheEightBitResultAsThePixelTransferWritesIt)
{
    constexpr uint32_t kSmallWidth = 601;
    constexpr uint32_t kSmallHeight = 403;
    const std::string eight = WriteTIFF("eight", 8, 3, 3, kSmallWidth, kSmallHeight);
    ASSERT_EQ(RunSilently(eight, kShippedPreset.c_str()), 0);
    const std::vector<uint8_t> expected = Samples(eight);

    const std::string sixteen = WriteTIFF("sixteen", 16, 3, 3, kSmallWidth, kSmallHeight);
    ASSERT_EQ(RunSilently(sixteen, kShippedPreset.c_str()), 0);
    const std::vector<uint8_t> samples = Samples(sixteen);
    ASSERT_EQ(samples.size(), expected.size() * 2);
    int worst = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        uint16_t sample = 0;
        std::memcpy(&sample, &samples[i * 2], 2);
        worst = std::max(worst, std::abs(int((sample + 128) / 257) - int(expected[i])));
    }
    // The host keeps 16-bit samples at 0..32768, which loses at most one 8-bit step.
    EXPECT_LE(worst, 1);
}

TEST_F(FilterBundleEndToEndTest, AFailedRunLeavesTheFileAndTheDocumentAsTheyWere)
{
    const std::string path = WriteTIFF("failed", 8);
    const std::string before = kvtest::ReadFileText(path);
    const std::string corrupt = kvtest::MakeTempDir("corrupt") + "/broken.kvp";
    kvtest::WriteFileText(corrupt, "<?xml version=\"1.0\"?><not a preset");
    EXPECT_NE(RunSilently(path, corrupt.c_str()), 0);
    EXPECT_EQ(documentAfter, documentBefore);
    EXPECT_EQ(kvtest::ReadFileText(path), before);
}

TEST_F(FilterBundleEndToEndTest, EachBundleRunsTheRealDialogWhichWithoutADisplayEndsAtOnce)
{
    const std::string path = WriteTIFF("dialog", 8);
    // The image editor's build takes its buffers from the host, which offers the buffer suite.
    TestHost editorHost;
    editorHost.moreSuites = true;
    for (auto [entry, host] : {std::pair{ApertureFilter(), TestHost{}}, std::pair{HostFilter(), editorHost}}) {
        ASSERT_NE(entry, nullptr);
        LumakErrors::ClearErrorLog();
        PSEmulator emulator(nullptr, host);
        ASSERT_EQ(emulator.LoadFile(plat::FileRef(path), 0, 0), 0);
        const std::vector<uint8_t> before = emulator.DocumentPixels();
        EXPECT_NE(emulator.CallFilterPlugin(entry, nullptr, nullptr, plugInDialogDisplay), 0);
        EXPECT_EQ(emulator.DocumentPixels(), before);
        const std::string log = kvtest::ReadFileText(LumakErrors::LogPath());
        EXPECT_NE(log.find("the dialog needs a display and none answers"), std::string::npos) << log;
        EXPECT_EQ(log.find("Event (1002)"), std::string::npos) << "the bundle has its dialog: " << log;
    }
}

TEST_F(FilterBundleEndToEndTest, AGrayPhotoIsRefusedWithTheAlertAnsweredForNobody)
{
    const std::string path = WriteTIFF("gray", 8, 1, 1);
    EXPECT_NE(RunSilently(path, kShippedPreset.c_str()), 0);
    EXPECT_EQ(documentAfter, documentBefore);
    EXPECT_NE(kvtest::ReadFileText(LumakErrors::LogPath()).find("(16101)"), std::string::npos)
        << kvtest::ReadFileText(LumakErrors::LogPath());
}

} // namespace
