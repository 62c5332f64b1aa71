// `kveditor run` as a user runs it: the image editor's automation plug-in with the filter's
// stand-in in a plug-in folder of the test's own, and the command's answers to bad input.

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "host/PSEmulator.h"
#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "platform/RasterImage.h"
#include "shared/KVPreferences.h"
#include "support/ConduitSession.h"
#include "support/TestFiles.h"

namespace {

constexpr int kWidth = 6;
constexpr int kHeight = 4;
constexpr uint8_t kStandInAmount = 0x5A;

using Outcome = kvtest::ProgramRun;

// The plug-ins the command loads: the editor's automation build, the hidden plug-ins and the
// filter's stand-in.
const std::string& PluginFolder()
{
    static const std::string folder = [] {
        const std::string made = kvtest::MakeTempDir("plugins");
        for (const char* bundle : {KV_AUTOMATION_BUNDLE, KV_HIDDEN_BUNDLE, KV_FILTER_STAND_IN})
            std::filesystem::create_directory_symlink(bundle, made + "/" + std::filesystem::path(bundle).filename().string());
        return made;
    }();
    return folder;
}

Outcome Kveditor(std::vector<std::string> words, const std::string& plugins = PluginFolder())
{
    setenv("KVEDITOR_PLUGINS", plugins.c_str(), 1);
    words.insert(words.begin(), KV_EDITOR_PROGRAM);
    return kvtest::RunProgram(std::move(words));
}

// A PNG of one colour, opaque on the columns from `firstColumn` on.
std::string WritePng(const std::string& path, uint8_t colour, int firstColumn = 0, int colourMode = plat::kColourModeRGB,
                     int width = kWidth)
{
    plat::RasterImage raster;
    raster.width = static_cast<uint32_t>(width);
    raster.height = kHeight;
    raster.depth = 8;
    raster.colourMode = colourMode;
    // A gray picture has no alpha channel, so firstColumn has no effect on it.
    raster.channels = colourMode == plat::kColourModeGray ? 1 : 4;
    std::string error;
    EXPECT_TRUE(raster.Allocate(error)) << error;
    // Pixels are numbered row by row, so the remainder by the width is the column: with a width of
    // 6, pixel 8 is in column 2 of the second row. Pixels left of firstColumn keep their colour
    // and get alpha 0.
    for (size_t pixel = 0; pixel < raster.samples.size() / raster.channels; ++pixel)
        for (int channel = 0; channel < raster.channels; ++channel)
            raster.samples[pixel * raster.channels + channel] =
                channel == 3 ? (static_cast<int>(pixel % width) >= firstColumn ? 255 : 0) : colour;
    EXPECT_TRUE(plat::WriteImageFile(*plat::ImageSource::CreateWithRaster(raster, plat::kImageTypePNG), path,
                                     plat::kImageTypePNG, {}, &error))
        << error;
    return path;
}

TEST(KveditorTest, ASilentRunPutsTheEffectOnANewTopLayerOfTheStackAndWritesTheResult)
{
    kvtest::SetApplyTo(0);
    const std::string folder = kvtest::MakeTempDir("photo");
    const std::string image = WritePng(folder + "/photo.png", 10);
    const std::string lower = WritePng(folder + "/lower.png", 100, 2);
    const std::string upper = WritePng(folder + "/upper.png", 200, 4);
    const auto imageBytes = kvtest::ReadFileBytes(image);
    const std::string out = folder + "/out.tif";

    const Outcome run = Kveditor({"run", image, "--layer", lower, "--layer", upper, "-o", out, "--silent"});
    ASSERT_EQ(run.status, 0) << run.errors;

    std::string error;
    auto written = plat::ImageSource::CreateWithFile(out, &error);
    ASSERT_NE(written, nullptr) << error;
    // PNG files went in, so the type can only come from the name given after -o.
    EXPECT_EQ(written->Type(), plat::kImageTypeTIFF);
    const plat::RasterImage& raster = written->Raster();
    // The photo is opaque across its whole width, so the result has no transparency and is written
    // without an alpha channel.
    ASSERT_EQ(raster.channels, 3);
    // The rows of the input files are all alike, so the first sample of each pixel in the top row
    // is enough.
    for (int column = 0; column < kWidth; ++column) {
        // The topmost opaque file wins: columns 0 and 1 show the photo, 2 and 3 the lower layer, 4
        // and 5 the upper one. With the effect the samples are 80, 62 and 146.
        const uint8_t visible = column >= 4 ? 200 : column >= 2 ? 100 : 10;
        EXPECT_EQ(raster.samples[size_t(column) * 3], visible ^ kStandInAmount) << "column " << column;
    }
    EXPECT_EQ(kvtest::ReadFileBytes(image), imageBytes);
}

// A 16-bit sample as the host's transfer hands it back from its own 0..32768 scale.
uint16_t FromHostScale(uint16_t sample)
{
    PSEmulator::ImageRec::Convert8000toFFFF(reinterpret_cast<uint8_t*>(&sample), sizeof sample);
    return sample;
}

TEST(KveditorTest, ASixteenBitTiffKeepsItsDepthThroughTheRun)
{
    kvtest::SetApplyTo(2);
    constexpr uint16_t kHostSample = 0x1235;
    const std::string folder = kvtest::MakeTempDir("deep");
    plat::RasterImage raster;
    raster.width = kWidth;
    raster.height = kHeight;
    raster.depth = 16;
    raster.colourMode = plat::kColourModeRGB;
    raster.channels = 3;
    std::string error;
    ASSERT_TRUE(raster.Allocate(error)) << error;
    // The sample is chosen on the host's scale and converted for the file. The expected result can
    // then be worked out on that scale and converted the same way, with no rounding to allow for.
    const uint16_t given = FromHostScale(kHostSample);
    // The raster holds plain bytes, so each 16-bit value is copied in as two of them, in the
    // machine's own byte order.
    for (size_t at = 0; at < raster.samples.size(); at += 2)
        std::memcpy(&raster.samples[at], &given, 2);
    const std::string image = folder + "/photo.tif";
    ASSERT_TRUE(plat::WriteImageFile(*plat::ImageSource::CreateWithRaster(raster, plat::kImageTypeTIFF), image,
                                     plat::kImageTypeTIFF, {}, &error))
        << error;
    const std::string out = folder + "/out.tif";

    const Outcome run = Kveditor({"run", image, "-o", out, "--silent"});
    ASSERT_EQ(run.status, 0) << run.errors;
    auto written = plat::ImageSource::CreateWithFile(out, &error);
    ASSERT_NE(written, nullptr) << error;
    ASSERT_EQ(written->Raster().depth, 16);
    uint16_t first = 0;
    std::memcpy(&first, written->Raster().samples.data(), 2);
    // Multiplying by 0x0101 puts the amount into both bytes, 0x5A5A. On the host's scale the
    // result is 0x1235 ^ 0x5A5A = 0x486F, which stays below the scale's top of 0x8000.
    EXPECT_EQ(first, FromHostScale(kHostSample ^ (kStandInAmount * 0x0101)));
}

TEST(KveditorTest, TheKeysHeldOverrideApplyTo)
{
    // The stored setting is the same for both runs, so a difference between them can only come
    // from the keys.
    kvtest::SetApplyTo(1);
    const std::string folder = kvtest::MakeTempDir("keys");
    const std::string image = WritePng(folder + "/photo.png", 10);
    const std::string layer = WritePng(folder + "/layer.png", 100, 2);
    // A duplicate of the layer changes only what the layer covers; Shift stamps everything.
    const std::pair<std::vector<std::string>, uint8_t> rows[] = {{{}, 10}, {{"--keys", "shift"}, 10 ^ kStandInAmount}};
    for (const auto& [keys, firstColumn] : rows) {
        const std::string out = folder + "/out.png";
        std::vector<std::string> words{"run", image, "--layer", layer, "-o", out, "--silent"};
        words.insert(words.end(), keys.begin(), keys.end());
        const Outcome run = Kveditor(words);
        ASSERT_EQ(run.status, 0) << run.errors;
        std::string error;
        auto written = plat::ImageSource::CreateWithFile(out, &error);
        ASSERT_NE(written, nullptr) << error;
        // Column 0 lies outside the layer, which starts at column 2. Without keys it keeps its 10;
        // with Shift it becomes 10 ^ 0x5A = 80.
        EXPECT_EQ(written->Raster().samples[0], firstColumn);
        // Column 2 is covered by the layer and goes from 100 to 62 in both runs. The index uses
        // the channel count of the file read back, so it holds with or without an alpha channel.
        EXPECT_EQ(written->Raster().samples[2 * size_t(written->Raster().channels)], 100 ^ kStandInAmount);
        // Without this the second run could pass on the picture that the first one left behind.
        std::filesystem::remove(out);
    }
}

TEST(KveditorTest, BadInputIsNamedAndLeavesTheFilesAlone)
{
    kvtest::SetApplyTo(2);
    const std::string folder = kvtest::MakeTempDir("bad");
    const std::string image = WritePng(folder + "/photo.png", 10);
    const std::string gray = WritePng(folder + "/gray.png", 10, 0, plat::kColourModeGray);
    // This layer is 5 by 4 pixels against the photo's 6 by 4, so only its width is wrong.
    const std::string narrow = WritePng(folder + "/narrow.png", 10, 0, plat::kColourModeRGB, kWidth - 1);
    const std::string garbage = folder + "/garbage.png";
    kvtest::WriteFileText(garbage, "not an image");
    const std::string out = folder + "/out.png";
    const std::string noPlugins = kvtest::MakeTempDir("no plug-ins");
    struct Row {
        std::vector<std::string> words;
        int status;
        std::string says;
        std::string plugins = PluginFolder();
    };
    // Status 2 answers a command line that cannot be accepted as written; status 1 answers a run
    // that could not be carried out, with an output format that is not known counted among these.
    const std::vector<Row> rows = {
        {{"run", folder + "/missing.png", "-o", out}, 1, "missing.png"},
        {{"run", garbage, "-o", out}, 1, "garbage.png"},
        {{"run", image, "-o", out, "--sharpen"}, 2, "unknown option \"--sharpen\""},
        {{"run", image, "-o", folder + "/out.bmp"}, 1, "unknown output format"},
        {{"run", image}, 2, "no output file"},
        {{"run", image, "-o", out, "--keys", "control"}, 2, "unknown keys"},
        {{"run", image, "-o", out, "--host-version", "12.x"}, 2, "bad host version \"12.x\""},
        {{"run", image, "-o", out, "--host-version", "12.0.256"}, 2, "bad host version"},
        {{"run", image, "-o", out, "--host-version", "12.0.1.1"}, 2, "bad host version"},
        {{"run", image, "-o", out, "--app-class", ""}, 2, "needs a class name"},
        {{"run", image, "-o", out, "--layer", folder + "/absent.png"}, 1, "absent.png"},
        {{"run", image, "-o", out, "--layer", narrow}, 1, "not the size"},
        {{"run", gray, "-o", out, "--silent"}, 1, "refused"},
        // Without a display the refusal's alert has no window to open and answers at once.
        {{"run", gray, "-o", out}, 1, "refused"},
        {{"run", image, "-o", out, "--silent"}, 1, "no Kestrovane 2 automation plug-in", noPlugins},
        // The product's own plug-ins (an empty folder names the program's): the filter's dialog
        // finds no window to open.
        {{"run", image, "-o", out}, 1, "the plug-in failed", ""},
        {{"run", image, "-o", folder + "/no folder/out.png", "--silent"}, 1, "cannot write"},
        {{"open", image}, 2, "unknown command"},
    };
    const auto imageBytes = kvtest::ReadFileBytes(image);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.says);
        // The output file exists with known text before each run, so a command that empties or
        // replaces it before it fails is caught.
        kvtest::WriteFileText(out, "old");
        const Outcome run = Kveditor(row.words, row.plugins);
        EXPECT_EQ(run.status, row.status);
        EXPECT_NE(run.errors.find(row.says), std::string::npos) << run.errors;
        EXPECT_EQ(kvtest::ReadFileText(out), "old");
    }
    EXPECT_EQ(kvtest::ReadFileBytes(image), imageBytes);
}

} // namespace
