// `kveditor run` with the product's own automation plug-in, hidden plug-ins and the image
// editor's build of the filter: the effect as a user of the editor gets it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "platform/RasterImage.h"
#include "platform/RunningApplications.h"
#include "shared/KVPreferences.h"
#include "shared/KVSessionPrefs.h"
#include "support/LastUsedNames.h"
#include "support/RasterFiles.h"
#include "support/ConduitSession.h"
#include "support/TestFiles.h"

namespace {

// The size keeps Background's arithmetic inside a byte: the last column gives 31 * 8 = 248 and the
// last row 23 * 10 = 230, so no colour wraps round.
constexpr int kWidth = 32;
constexpr int kHeight = 24;
const std::string kPreset = std::string(KV_SAMPLE_PRESETS) + "/Presets/Lens Blur/Iris Blades.kvp";

using Outcome = kvtest::ProgramRun;

// The folder is made on the first call and shared by the later ones in this process. It holds
// links named after the bundles, so the plug-ins are reached in their own places and not copied.
const std::string& PluginFolder()
{
    static const std::string folder = [] {
        const std::string made = kvtest::MakeTempDir("plugins");
        for (const char* bundle : {KV_AUTOMATION_BUNDLE, KV_HIDDEN_BUNDLE, KV_FILTER_BUNDLE})
            std::filesystem::create_directory_symlink(bundle, made + "/" + std::filesystem::path(bundle).filename().string());
        return made;
    }();
    return folder;
}

Outcome Kveditor(std::vector<std::string> words)
{
    setenv("KVEDITOR_PLUGINS", PluginFolder().c_str(), 1);
    words.insert(words.begin(), KV_EDITOR_PROGRAM);
    return kvtest::RunProgram(std::move(words));
}

// An RGBA pattern: `paint(x, y)` gives the colour, or nothing where the pixel is transparent.
template <typename Paint>
plat::RasterImage Pattern(Paint paint)
{
    plat::RasterImage raster;
    raster.width = kWidth;
    raster.height = kHeight;
    raster.depth = 8;
    raster.colourMode = plat::kColourModeRGB;
    raster.channels = 4;
    std::string error;
    EXPECT_TRUE(raster.Allocate(error)) << error;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Samples are interleaved, four bytes to a pixel, row after row: the pixel at x 3, y 2
            // starts at (2 * 32 + 3) * 4 = 268.
            uint8_t* pixel = &raster.samples[(size_t(y) * kWidth + x) * 4];
            const std::optional<std::array<uint8_t, 3>> colour = paint(x, y);
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = colour ? (*colour)[channel] : 0;
            pixel[3] = colour ? 255 : 0;
        }
    return raster;
}

using Colour = std::optional<std::array<uint8_t, 3>>;

Colour Background(int x, int y) { return std::array<uint8_t, 3>{uint8_t(x * 8), uint8_t(y * 10), 40}; }
Colour Lower(int x, int) { return x >= 10 ? Colour{{200, 30, 30}} : std::nullopt; }
// The upper layer covers a corner of 12 by 12 pixels that lies wholly inside Lower's area, so
// Merged meets all its cases: x 5, y 5 shows the background as (40, 50, 40), x 15, y 5 the lower
// layer and x 25, y 5 the upper one.
Colour Upper(int x, int y) { return x >= 20 && y < 12 ? Colour{{20, 220, 60}} : std::nullopt; }
// What the three show together: the upper layers cover what lies below them entirely.
Colour Merged(int x, int y) { return Upper(x, y) ? Upper(x, y) : Lower(x, y) ? Lower(x, y) : Background(x, y); }

// The same preset is run twice, once over a stack of three files and once over a single file
// painted with what the stack shows. The flat run serves as the expected picture, so the test
// needs no pixel values of the filter's own.
TEST(KveditorRealFilterTest, ANewTopLayerTakesTheEffectOfTheMergedLayers)
{
    kvtest::SetApplyTo(0);
    const std::string folder = kvtest::MakeTempDir("layers");
    const std::string image = kvtest::WriteRasterFile(Pattern(Background), folder + "/photo.png");
    const std::string lower = kvtest::WriteRasterFile(Pattern(Lower), folder + "/lower.png");
    const std::string upper = kvtest::WriteRasterFile(Pattern(Upper), folder + "/upper.png");
    const std::string merged = kvtest::WriteRasterFile(Pattern(Merged), folder + "/merged.png");
    const auto imageBytes = kvtest::ReadFileBytes(image);

    const Outcome layered = Kveditor({"run", image, "--layer", lower, "--layer", upper, "-o", folder + "/layered.png",
                                      "--silent", "--preset", kPreset});
    ASSERT_EQ(layered.status, 0) << layered.errors;
    const Outcome flat = Kveditor({"run", merged, "-o", folder + "/flat.png", "--silent", "--preset", kPreset});
    ASSERT_EQ(flat.status, 0) << flat.errors;

    const plat::RasterImage result = kvtest::ReadRasterFile(folder + "/layered.png");
    // The effect changed the picture, and it was made from what all three layers show.
    EXPECT_NE(result.samples, kvtest::ReadRasterFile(merged).samples);
    EXPECT_EQ(result.samples, kvtest::ReadRasterFile(folder + "/flat.png").samples);
    EXPECT_EQ(kvtest::ReadFileBytes(image), imageBytes);
    kvtest::ExpectLastUsedUnderItsNames();
}

// Each "Apply to" setting over a picture 30 % opaque in one colour: the effect keeps the colour and
// its coverage; a duplicate or a stamped layer over the picture stacks two such layers.
TEST(KveditorRealFilterTest, ASemiTransparentPictureKeepsItsColourAndItsAlpha)
{
    constexpr std::array<uint8_t, 3> kColour{167, 59, 93};
    constexpr uint8_t kAlpha = 77;            // 0.30
    // In bytes this is 77 + 77 * (255 - 77) / 255 = 130.75, rounded to 131. The alpha check below
    // allows one level either way for such rounding.
    constexpr uint8_t kTwoLayersStacked = 131; // 0.30 + 0.30 x 0.70 = 0.51
    constexpr int kLevels = 3;
    const std::string folder = kvtest::MakeTempDir("transparent");
    plat::RasterImage picture = Pattern([&](int, int) { return Colour{kColour}; });
    // Pattern makes painted pixels opaque, so the alpha is lowered afterwards: byte 3 belongs to
    // the first pixel, and each fourth byte from there goes from 255 to 77.
    for (size_t alpha = 3; alpha < picture.samples.size(); alpha += 4)
        picture.samples[alpha] = kAlpha;
    const std::string image = kvtest::WriteRasterFile(picture, folder + "/photo.png");
    const struct {
        int applyTo;
        uint8_t alpha;
    } cases[] = {{0, kTwoLayersStacked}, {1, kTwoLayersStacked}, {2, kAlpha}};
    for (const auto& c : cases) {
        SCOPED_TRACE("Apply to " + std::to_string(c.applyTo));
        kvtest::SetApplyTo(c.applyTo);
        const std::string output = folder + "/out" + std::to_string(c.applyTo) + ".png";
        const Outcome run = Kveditor({"run", image, "-o", output, "--silent", "--preset", kPreset});
        ASSERT_EQ(run.status, 0) << run.errors;
        const plat::RasterImage result = kvtest::ReadRasterFile(output);
        ASSERT_EQ(result.channels, 4);
        // This counts samples, not pixels, so one bad pixel can add up to four. A single check at
        // the end keeps a wholly wrong picture from reporting each of its 768 pixels.
        int wrong = 0;
        for (size_t pixel = 0; pixel + 4 <= result.samples.size(); pixel += 4) {
            for (int channel = 0; channel < 3; ++channel)
                wrong += std::abs(result.samples[pixel + channel] - kColour[channel]) > kLevels;
            wrong += std::abs(result.samples[pixel + 3] - c.alpha) > 1;
        }
        EXPECT_EQ(wrong, 0) << "first pixel " << int(result.samples[0]) << "," << int(result.samples[1]) << ","
                            << int(result.samples[2]) << "," << int(result.samples[3]);
    }
}

// "Save mask as alpha channel": a layered document or a TIFF holds the focus mask after the
// picture's transparency, the layered document under the channel's name.
TEST(KveditorRealFilterTest, TheMaskChannelIsWrittenIntoLayeredDocumentsAndTiffs)
{
    kvtest::SetApplyTo(2);
    {
        // The setting is synchronized before the editor is started, because the editor is another
        // process and cannot see what this object holds in memory.
        KVPreferences preferences;
        preferences.putBool("KVMainDialogModel.SaveMaskAsAlpha", true);
        preferences.synchronize();
    }
    const std::string folder = kvtest::MakeTempDir("mask");
    const std::string image = kvtest::WriteRasterFile(Pattern(Merged), folder + "/photo.png");
    std::vector<std::vector<uint8_t>> masks;
    for (const char* extension : {".psd", ".tif"}) {
        SCOPED_TRACE(extension);
        const std::string output = folder + "/out" + extension;
        const Outcome run = Kveditor({"run", image, "-o", output, "--silent"});
        ASSERT_EQ(run.status, 0) << run.errors;
        const plat::RasterImage result = kvtest::ReadRasterFile(output);
        // Red, green and blue come first, then the transparency at index 3 and the mask at index
        // 4, which is why the loop below steps by five.
        ASSERT_EQ(result.channels, 5);
        std::vector<uint8_t> mask;
        for (size_t pixel = 0; pixel < size_t(kWidth) * kHeight; ++pixel) {
            EXPECT_EQ(result.samples[pixel * 5 + 3], 255) << "the picture is opaque";
            mask.push_back(result.samples[pixel * 5 + 4]);
        }
        // A mask that was never filled in would have one value throughout. The centre pixel, index
        // 12 * 32 + 16 = 400, is compared with the top left one to rule that out.
        EXPECT_NE(mask[size_t(kHeight / 2) * kWidth + kWidth / 2], mask.front()) << "the mask is one grey";
        masks.push_back(mask);
    }
    EXPECT_EQ(masks[0], masks[1]);
    // The name is searched for anywhere in the document's bytes, so the check does not depend on
    // where the format keeps its channel names.
    const std::vector<uint8_t> document = kvtest::ReadFileBytes(folder + "/out.psd");
    const std::string name = "Kestrovane Mask 1";
    EXPECT_NE(std::search(document.begin(), document.end(), name.begin(), name.end()), document.end());
    // The setting goes back off, so that a later run that expects four channels does not find a
    // fifth.
    KVPreferences preferences;
    preferences.putBool("KVMainDialogModel.SaveMaskAsAlpha", false);
    preferences.synchronize();
}

// A plain run first makes the expected picture from the same file and preset. The second run names
// no preset, since the session supplies it, and its result has to land in the opened file while
// the path after -o stays unused.
TEST(KveditorRealFilterTest, AConduitSessionAppliesItsPresetAndSavesTheDocumentOverItsFile)
{
    kvtest::SetApplyTo(2);
    const std::string folder = kvtest::MakeTempDir("conduit");
    const std::string image = kvtest::WriteRasterFile(Pattern(Merged), folder + "/photo.tif");
    const Outcome plain = Kveditor({"run", image, "-o", folder + "/plain.tif", "--silent", "--preset", kPreset});
    ASSERT_EQ(plain.status, 0) << plain.errors;
    const plat::RasterImage expected = kvtest::ReadRasterFile(folder + "/plain.tif");
    const plat::RasterImage original = kvtest::ReadRasterFile(image);
    // If the preset left the picture as it was, the comparison after the session would pass even
    // when nothing had been saved.
    ASSERT_NE(expected.samples, original.samples);
    {
        const kvtest::ConduitSession session(kPreset);
        const auto handedBack = Kveditor({"run", image, "-o", folder + "/out.tif"});
        EXPECT_EQ(handedBack.status, 0) << "a document handed back is the run's output: " << handedBack.errors;
    }
    EXPECT_EQ(kvtest::ReadRasterFile(image).samples, expected.samples);
    EXPECT_FALSE(std::filesystem::exists(folder + "/out.tif"));
}

TEST(KveditorRealFilterTest, AConduitPresetThatCannotBeReadLeavesTheFileAsItWas)
{
    kvtest::SetApplyTo(2);
    const std::string folder = kvtest::MakeTempDir("conduit-broken");
    const std::string image = kvtest::WriteRasterFile(Pattern(Merged), folder + "/photo.tif");
    const std::string broken = folder + "/Broken.kvp";
    kvtest::WriteFileText(broken, "<not a preset");
    // The bytes are compared and not the samples, so writing the same picture again in another
    // encoding would count as a change too.
    const auto imageBytes = kvtest::ReadFileBytes(image);
    // The first preset is a file whose text is no preset, the second a path with no file behind
    // it. Each gets a session of its own, which ends with its turn of the loop.
    for (const std::string& preset : {broken, folder + "/missing.kvp"}) {
        SCOPED_TRACE(preset);
        const kvtest::ConduitSession session(preset);
        const Outcome run = Kveditor({"run", image, "-o", folder + "/out.tif"});
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(kvtest::ReadFileBytes(image), imageBytes);
        EXPECT_FALSE(std::filesystem::exists(folder + "/out.tif"));
    }
}

} // namespace
