// Plug-ins run by the emulated host: the selector loop on in-memory documents and on real image
// files, the automation messages, and events played from inside a plug-in.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EmulatorTestHelpers.h"
#include "host/ActionDescriptor.h"
#include "host/HostErrors.h"
#include "host/PSEmulator.h"
#include "host/PSEntryPoint.h"
#include "host/PSPlugin.h"
#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LumakErrors.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

namespace {

const std::string kInvertScope = "com.lumakworks.test.InvertProbe";

// Loads the InvertProbe plug-in and a test host with in-memory documents for each test. The probe
// exports two functions, one that reads its counters by index and one that names the event its
// Event Player filter plays, so a test can see what happened inside the plug-in as well as what
// became of the pixels.
class EmulatorRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(invert.GetBundle(), nullptr);
        count = ProbeSymbol<int32_t(int32_t)>(invert, KV_INVERT_PROBE, "InvertProbe", "InvertProbeCount");
        setTarget = ProbeSymbol<void(const char*)>(invert, KV_INVERT_PROBE, "InvertProbe", "InvertProbeSetPlayTarget");
        ASSERT_TRUE(count && setTarget);
        // Passing -1 instead of a counter index clears the probe's counters. The tests compare
        // them with absolute values, so counts left by an earlier run would break them.
        count(-1);
    }

    // An 8-bit RGB document of `height` rows, 5 columns, samples counting up from 0.
    std::vector<uint8_t> LoadRGB(int16_t height = 10)
    {
        const ImageInfo info = MakeInfo(plugInModeRGBColor, 3, 1, height, 5);
        // With 3 one-byte planes and 5 columns a row takes 15 bytes, so the default 10 rows give
        // 150 samples, 0 to 149. Taller documents wrap round after 255.
        std::vector<uint8_t> pixels(static_cast<size_t>(info.rowBytes * height));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        EXPECT_EQ(emulator.LoadPixels(info, pixels.data(), static_cast<int64_t>(pixels.size())), 0);
        return pixels;
    }

    static std::vector<uint8_t> Inverted(std::vector<uint8_t> pixels)
    {
        for (uint8_t& v : pixels)
            v = static_cast<uint8_t>(255 - v);
        return pixels;
    }

    // Declared before the emulator, so it is destroyed after it: members go in reverse order, and
    // the plug-in outlives the host that runs its entries.
    PSPlugin invert{KV_INVERT_PROBE};
    PSEmulator emulator{nullptr, TestHost{.inMemoryDocuments = true, .keepEventLog = true}};
    int32_t (*count)(int32_t) = nullptr;
    void (*setTarget)(const char*) = nullptr;
};

TEST_F(EmulatorRunTest, InvertsAnInMemoryDocumentThroughTheStateAdvance)
{
    const auto pixels = LoadRGB(10);
    ASSERT_EQ(emulator.CallFilterPlugin(EntryNamed(invert, "Invert"), nullptr, nullptr, plugInDialogSilent), 0);
    EXPECT_EQ(emulator.DocumentPixels(), Inverted(pixels));
    // The 10 rows were handled in two bands, so the filter had to advance its state at least once
    // instead of getting the whole image in one piece.
    EXPECT_EQ(count(kBands), 2);
    EXPECT_EQ(count(kFinishCalls), 1);
}

TEST_F(EmulatorRunTest, InvertsSixteenAndThirtyTwoBitDocuments)
{
    const ImageInfo gray = MakeInfo(plugInModeGray16, 1, 2, 3, 2);
    const uint16_t samples[6] = {0, 1, 2, 32768, 65534, 65535};
    ASSERT_EQ(emulator.LoadPixels(gray, samples, sizeof samples), 0);
    ASSERT_EQ(emulator.CallFilterPlugin(EntryNamed(invert, "Invert"), nullptr, nullptr, plugInDialogSilent), 0);
    uint16_t result[6];
    std::memcpy(result, emulator.DocumentPixels().data(), sizeof result);
    // Only the two ends of the range are compared. They invert exactly, while values in between
    // can be off by a step after passing through the host's narrower 16-bit scale.
    EXPECT_EQ(result[0], 65535);
    EXPECT_EQ(result[5], 0);

    const ImageInfo rgb = MakeInfo(plugInModeRGB96, 3, 4, 1, 2);
    const float floats[6] = {0, 0.25f, 0.5f, 0.75f, 1, 0.125f};
    ASSERT_EQ(emulator.LoadPixels(rgb, floats, sizeof floats), 0);
    ASSERT_EQ(emulator.CallFilterPlugin(EntryNamed(invert, "Invert"), nullptr, nullptr, plugInDialogSilent), 0);
    float inverted[6];
    std::memcpy(inverted, emulator.DocumentPixels().data(), sizeof inverted);
    // The chosen fractions are exact in binary, so 1 - 0.25 = 0.75 and 1 - 0.125 = 0.875 can be
    // compared without a tolerance.
    EXPECT_EQ(inverted[1], 0.75f);
    EXPECT_EQ(inverted[5], 0.875f);
}

TEST_F(EmulatorRunTest, TheTestHostsTileSizeReachesThePlugin)
{
    PSEmulator tiled{nullptr, TestHost{.inMemoryDocuments = true, .tileHeight = 3, .tileWidth = 5}};
    const ImageInfo info = MakeInfo(plugInModeGrayScale, 1, 1, 10, 5);
    std::vector<uint8_t> pixels(50, 7);
    ASSERT_EQ(tiled.LoadPixels(info, pixels.data(), 50), 0);
    EXPECT_EQ(tiled.filterRecord.inTileHeight, 3);
    ASSERT_EQ(tiled.CallFilterPlugin(EntryNamed(invert, "Invert"), nullptr, nullptr, plugInDialogSilent), 0);
    // Ten rows in tiles of 3 make bands of 3, 3, 3 and 1, and each sample becomes 255 - 7 = 248.
    EXPECT_EQ(count(kBands), 4);
    EXPECT_EQ(tiled.DocumentPixels(), std::vector<uint8_t>(50, 248));
}

TEST_F(EmulatorRunTest, ContinueRunsOnlyWithoutAResultSlot)
{
    const auto pixels = LoadRGB();
    PSEntryPoint* entry = EntryNamed(invert, "Invert By Continue");
    ASSERT_EQ(emulator.CallFilterPlugin(entry, nullptr, nullptr, plugInDialogSilent), 0);
    EXPECT_EQ(count(kContinueCalls), 1);
    EXPECT_EQ(emulator.DocumentPixels(), Inverted(pixels));

    // Passing a result slot is the only change from the first run. The continue count stays at 1
    // while the finish count rises to 2, so the second run went to finish without a continue call.
    PIActionDescriptor result = nullptr;
    ASSERT_EQ(emulator.CallFilterPlugin(entry, &result, nullptr, plugInDialogSilent), 0);
    EXPECT_EQ(count(kContinueCalls), 1);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(count(kFinishCalls), 2);
}

TEST_F(EmulatorRunTest, AResultSlotReceivesTheRecordedParameters)
{
    LoadRGB(10);
    // The given item has a different key from the one looked up below, so finding the band count
    // in the result shows that it comes from the plug-in's recording and is not the input handed
    // back.
    PIActionDescriptorRecord given{{MakeIntegerItem(PIFourCC("Gvn "), 1)}};
    PIActionDescriptor result = nullptr;
    ASSERT_EQ(emulator.CallFilterPlugin(EntryNamed(invert, "Invert"), &result, &given, plugInDialogSilent), 0);
    ASSERT_NE(result, nullptr);
    const _Descriptor* bands = FindItem(result->items, PIFourCC("Bnds"), typeInteger);
    ASSERT_NE(bands, nullptr);
    EXPECT_EQ(static_cast<int32_t>(bands->value), 2);
    // The caller owns the result descriptor. The host's record must hold no descriptor after the
    // call, or it would point to one that is deleted here.
    delete result;
    EXPECT_EQ(emulator.descriptorParameters.descriptor, nullptr);
}

TEST_F(EmulatorRunTest, ACancelAtStartAnswersTheHostFailureAndFinishes)
{
    const auto pixels = LoadRGB();
    // The plug-in's own cancel code is not passed on: the caller gets the host's general filter
    // failure. Finish still runs once after the failed start, and the pixels stay as loaded.
    EXPECT_EQ(emulator.CallFilterPlugin(EntryNamed(invert, "Cancel"), nullptr, nullptr, plugInDialogSilent),
              kHostErrFilterFailed);
    EXPECT_EQ(count(kFinishCalls), 1);
    EXPECT_EQ(emulator.DocumentPixels(), pixels);
}

TEST_F(EmulatorRunTest, AFilterWithoutItsFunctionFailsAndIsLogged)
{
    PSPlugin hostCall{KV_HOST_CALL_PROBE};
    LoadRGB();
    // Cleared first, so that the event text found in the log afterwards can only come from this
    // run.
    LumakErrors::ClearErrorLog();
    EXPECT_EQ(emulator.CallFilterPlugin(EntryNamed(hostCall, "Missing Function"), nullptr, nullptr,
                                        plugInDialogSilent),
              kHostErrFilterFailed);
    EXPECT_NE(kvtest::ReadFileText(LumakErrors::LogPath()).find("Event (32512)"), std::string::npos);
    // A null entry is answered with 1, a different code from that of an entry whose function
    // cannot be found.
    EXPECT_EQ(emulator.CallEntryPoint(nullptr, nullptr, nullptr, plugInDialogSilent), 1);
}

TEST_F(EmulatorRunTest, TheAutomationEntryPlaysTheFilterEvent)
{
    const auto pixels = LoadRGB();
    PSEntryPoint* automation = EntryNamed(invert, "Invert Automation");
    EXPECT_EQ(emulator.CallEntryPoint(automation, nullptr, nullptr, plugInDialogSilent), 0);
    EXPECT_EQ(emulator.DocumentPixels(), Inverted(pixels));
    EXPECT_EQ(count(kGotResult), 1);
    // The log holds the one event the automation entry played; calling the entry directly adds
    // nothing to it. The event's ID is derived from the filter's scope string, which is how the
    // host finds the filter to run.
    ASSERT_EQ(emulator.EventLog().size(), 1u);
    EXPECT_EQ(emulator.EventLog()[0].eventID, PSEntryPoint::GetDescriptorTypeID(kInvertScope));
    EXPECT_TRUE(emulator.EventLog()[0].answered);
}

TEST_F(EmulatorRunTest, AnEventReachesAnotherPluginByItsIdentifier)
{
    PSPlugin automation{KV_AUTOMATION_PROBE};
    auto* probeCounter = ProbeSymbol<int32_t()>(automation, KV_AUTOMATION_PROBE, "AutomationProbe", "ProbeGetCounter");
    ASSERT_NE(probeCounter, nullptr);
    // SetUp clears the counters of InvertProbe only. This plug-in keeps a counter of its own, so
    // the test measures the difference.
    const int32_t before = probeCounter();
    LoadRGB();
    setTarget("com.lumakworks.test.AutomationProbe");
    ASSERT_EQ(emulator.CallFilterPlugin(EntryNamed(invert, "Event Player"), nullptr, nullptr, plugInDialogSilent), 0);
    EXPECT_EQ(count(kPlayResult), 0);
    EXPECT_EQ(probeCounter() - before, 3); // Reload, Do It, Unload
    ASSERT_EQ(emulator.EventLog().size(), 1u);
    EXPECT_TRUE(emulator.EventLog()[0].answered);
}

TEST_F(EmulatorRunTest, ANestedFilterCallLeavesTheRecordToTheTestHost)
{
    // Event Player is pointed at the Invert filter of its own plug-in, so a second filter call
    // runs on the same host and filter record while the first is still in progress.
    setTarget(kInvertScope.c_str());
    LoadRGB();
    ASSERT_EQ(emulator.CallFilterPlugin(EntryNamed(invert, "Event Player"), nullptr, nullptr, plugInDialogSilent), 0);
    EXPECT_EQ(count(kRectKept), 0);

    PSEmulator restoring{nullptr, TestHost{.inMemoryDocuments = true, .restoreRecordAroundNestedCall = true}};
    const ImageInfo info = MakeInfo(plugInModeGrayScale, 1, 1, 2, 2);
    const uint8_t pixels[4] = {1, 2, 3, 4};
    ASSERT_EQ(restoring.LoadPixels(info, pixels, 4), 0);
    ASSERT_EQ(restoring.CallFilterPlugin(EntryNamed(invert, "Event Player"), nullptr, nullptr, plugInDialogSilent), 0);
    // With restoring switched on, the outer filter finds its rectangle as it left it, whereas the
    // default host above leaves whatever the nested call put there. The counter was still 0 before
    // this run.
    EXPECT_EQ(count(kRectKept), 1);
    // Each sample is inverted exactly once, for example 1 to 254. A second inversion by the outer
    // filter would have brought the old values back.
    EXPECT_EQ(restoring.DocumentPixels(), (std::vector<uint8_t>{254, 253, 252, 251}));
}

TEST_F(EmulatorRunTest, ASelectionMaskLimitsTheFilter)
{
    PSEmulator selecting{nullptr, TestHost{.inMemoryDocuments = true, .selectionMask = true}};
    const ImageInfo info = MakeInfo(plugInModeGrayScale, 1, 1, 2, 3);
    const uint8_t pixels[6] = {10, 20, 30, 40, 50, 60};
    ASSERT_EQ(selecting.LoadPixels(info, pixels, 6), 0);
    EXPECT_EQ(selecting.filterRecord.filterCase, filterCaseFlatImageWithSelection);
    // A mask needs one value for each pixel, here 2 x 3 = 6, so a plane of two values is refused.
    EXPECT_EQ(selecting.SetMaskPlane({1, 2}), paramErr);
    ASSERT_EQ(selecting.SetMaskPlane({255, 0, 255, 0, 255, 0}), 0);
    ASSERT_EQ(selecting.CallFilterPlugin(EntryNamed(invert, "Invert"), nullptr, nullptr, plugInDialogSilent), 0);
    // Samples under 255 are inverted (10 to 245) and samples under 0 keep their value (20).
    EXPECT_EQ(selecting.DocumentPixels(), (std::vector<uint8_t>{245, 20, 225, 40, 205, 60}));

    // A crop keeps the mask over the same pixels.
    PIActionDescriptorRecord crop{{MakeObjectItem(kKeyTo, typeObject, kClassRectangle,
                                                  {MakeUnitFloatItem(kKeyLeft, unitPixels, 1)})}};
    ASSERT_EQ(selecting.PlayEvent(nullptr, kEventCrop, &crop, plugInDialogSilent), 0);
    ASSERT_EQ(selecting.CallFilterPlugin(EntryNamed(invert, "Invert"), nullptr, nullptr, plugInDialogSilent), 0);
    EXPECT_EQ(selecting.DocumentPixels(), (std::vector<uint8_t>{20, 225, 205, 60}));
}

TEST_F(EmulatorRunTest, LayerMaskAndTransparencyAreDescribed)
{
    PSEmulator layered{nullptr, TestHost{.inMemoryDocuments = true, .layerMask = true,
                                         .transparencyPlane = true}};
    // Four planes with the transparency option on are described as three layer planes and one
    // transparency plane, which together make the 16 bytes of a 2 x 2 document.
    const ImageInfo info = MakeInfo(plugInModeRGBColor, 4, 1, 2, 2);
    const std::vector<uint8_t> pixels(16, 100);
    ASSERT_EQ(layered.LoadPixels(info, pixels.data(), 16), 0);
    const FilterRecord& r = layered.filterRecord;
    EXPECT_EQ(r.filterCase, filterCaseEditableTransparencyNoSelection);
    EXPECT_EQ(r.inLayerPlanes, 3);
    EXPECT_EQ(r.inTransparencyMask, 1);
    ASSERT_NE(r.documentInfo->targetLayerMask, nullptr);
    EXPECT_EQ(r.documentInfo->targetLayerMask->bounds, (VRect{0, 0, 2, 2}));
    EXPECT_EQ(r.documentInfo->targetLayerMask->depth, 8);

    ASSERT_EQ(layered.CallFilterPlugin(EntryNamed(invert, "Invert"), nullptr, nullptr, plugInDialogSilent), 0);
    // The transparency plane is filtered along with the colours, so all 16 samples become 255 -
    // 100 = 155.
    EXPECT_EQ(layered.DocumentPixels(), std::vector<uint8_t>(16, 155));
}

// ---- Real files ----

struct FileCase {
    const char* name;
    const char* type;
    int colourMode;
    int channels;
    int depth;
    bool withProfile;
};

std::vector<uint8_t> FakeProfile()
{
    // The smallest profile with a plausible header: 128 header bytes and a tag count of zero. The
    // size, 132, is stored big-endian in the first four bytes, so it goes into byte 3, and the
    // signature belongs at offset 36.
    std::vector<uint8_t> profile(132, 0);
    profile[3] = 132;
    std::memcpy(profile.data() + 36, "acsp", 4);
    return profile;
}

plat::RasterImage MakeRaster(const FileCase& c)
{
    plat::RasterImage raster;
    raster.width = 7;
    raster.height = 5;
    raster.depth = c.depth;
    raster.colourMode = c.colourMode;
    raster.channels = c.channels;
    raster.dpiX = raster.dpiY = 150;
    std::string error;
    // The size, depth and channel count have to be set before this call, and the samples may be
    // indexed only after it.
    EXPECT_TRUE(raster.Allocate(error)) << error;
    // A smooth ramp, so that a lossy format keeps it close.
    const size_t bytes = raster.BytesPerSample();
    for (uint32_t r = 0; r < raster.height; ++r)
        for (uint32_t col = 0; col < raster.width; ++col)
            for (int k = 0; k < c.channels; ++k) {
                // The highest value, in the last pixel's fourth channel, is 40 + 72 + 40 + 15 =
                // 167, so 8 bits never overflow. The factor 257 stretches 255 to 65535, which
                // gives 16-bit images the same ramp.
                const uint16_t v = static_cast<uint16_t>((40 + 12 * col + 10 * r + 5 * k) * (bytes == 2 ? 257 : 1));
                // Samples are interleaved without row padding: row 1, column 2, channel 1 of a
                // 3-channel 8-bit image is byte (7 + 2) * 3 + 1 = 28. For 8 bits one byte of `v`
                // is copied, which is the low byte on a little-endian machine.
                std::memcpy(&raster.samples[((r * raster.width + col) * c.channels + k) * bytes], &v, bytes);
            }
    if (c.withProfile)
        raster.iccProfile = FakeProfile();
    return raster;
}

// The harness: load, run the filter, and save only after a run that succeeded.
int16_t RunFilterOnFile(const std::string& path, const PSEntryPoint* entry)
{
    // A default host, without the in-memory test options. The first step that answers a non-zero
    // code ends the run with that code, so a failed load or filter never reaches Save.
    PSEmulator emulator;
    if (int16_t loaded = emulator.LoadFile(plat::FileRef(path), 0, 0))
        return loaded;
    if (int16_t ran = emulator.CallFilterPlugin(entry, nullptr, nullptr, plugInDialogSilent))
        return ran;
    return emulator.Save();
}

// Adding the parameter interface to the existing fixture lets TEST_P use its plug-in and helpers.
class EmulatorFileTest : public EmulatorRunTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(EmulatorFileTest, InvertsTheFileInItsOwnFormat)
{
    const FileCase& c = GetParam();
    const plat::RasterImage raster = MakeRaster(c);
    // The name has no extension, so the type checked after the run cannot have been taken from it.
    const std::string path = kvtest::MakeTempDir(c.name) + "/image";
    auto source = plat::ImageSource::CreateWithRaster(raster, c.type);
    std::string error;
    ASSERT_TRUE(plat::WriteImageFile(*source, path, c.type, {}, &error)) << error;
    auto written = plat::ImageSource::CreateWithFile(path, &error);
    ASSERT_NE(written, nullptr) << error;
    // The reference is what the written file decodes to, not the raster it was made from, because
    // JPEG already changes the samples on the first write.
    const std::vector<uint8_t> before = written->Raster().samples;

    ASSERT_EQ(RunFilterOnFile(path, EntryNamed(invert, "Invert")), 0);

    auto after = plat::ImageSource::CreateWithFile(path, &error);
    ASSERT_NE(after, nullptr) << error;
    EXPECT_EQ(after->Type(), c.type);
    const plat::RasterImage& inverted = after->Raster();
    // The loop below indexes both buffers by the size of `before`, so a mismatch has to stop the
    // test here.
    ASSERT_EQ(inverted.samples.size(), before.size());
    EXPECT_EQ(inverted.width, 7u);
    EXPECT_EQ(inverted.depth, c.depth);
    EXPECT_EQ(inverted.channels, c.channels);
    // Formats may store the resolution in other units; PNG keeps whole pixels per metre, so 150
    // dpi does not come back exactly.
    EXPECT_NEAR(inverted.dpiX, 150, 1);
    if (c.withProfile) {
        EXPECT_EQ(inverted.iccProfile, FakeProfile());
    }
    const bool lossy = std::string(c.type) == plat::kImageTypeJPEG;
    const size_t bytes = c.depth / 8;
    for (size_t i = 0; i < before.size(); i += bytes) {
        uint32_t was = before[i], now = inverted.samples[i];
        uint32_t full = 255;
        if (bytes == 2) {
            uint16_t w, n;
            std::memcpy(&w, &before[i], 2);
            std::memcpy(&n, &inverted.samples[i], 2);
            was = w, now = n, full = 65535;
        }
        // 16-bit samples pass the host's 0..32768 scale, which keeps every second step.
        const double tolerance = lossy ? 12 : bytes == 2 ? 2 : 0;
        // An 8-bit sample of 40 must come back as 215, and its 16-bit counterpart 10280 as 55255
        // within 2. ASSERT stops at the first bad sample instead of reporting hundreds.
        ASSERT_NEAR(double(now), double(full - was), tolerance) << "sample " << i / bytes;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, EmulatorFileTest,
    ::testing::Values(FileCase{"tiff_rgb8", plat::kImageTypeTIFF, 3, 3, 8, true},
                      FileCase{"tiff_rgba8", plat::kImageTypeTIFF, 3, 4, 8, false},
                      FileCase{"tiff_rgb16", plat::kImageTypeTIFF, 3, 3, 16, true},
                      FileCase{"tiff_gray8", plat::kImageTypeTIFF, 1, 1, 8, false},
                      FileCase{"tiff_graya16", plat::kImageTypeTIFF, 1, 2, 16, false},
                      FileCase{"jpeg", plat::kImageTypeJPEG, 3, 3, 8, true},
                      FileCase{"png_rgba", plat::kImageTypePNG, 3, 4, 8, false},
                      FileCase{"png_gray16", plat::kImageTypePNG, 1, 1, 16, false}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST_F(EmulatorRunTest, AFailedRunLeavesTheFileAlone)
{
    const FileCase c{"cancel", plat::kImageTypeTIFF, 3, 3, 8, false};
    const std::string path = kvtest::MakeTempDir("cancel") + "/image.tif";
    auto source = plat::ImageSource::CreateWithRaster(MakeRaster(c), c.type);
    ASSERT_TRUE(plat::WriteImageFile(*source, path, c.type, {}));
    // The whole file is compared byte for byte, so even rewriting it with identical pixels but
    // different metadata would be noticed.
    const auto bytes = kvtest::ReadFileBytes(path);
    EXPECT_EQ(RunFilterOnFile(path, EntryNamed(invert, "Cancel")), kHostErrFilterFailed);
    EXPECT_EQ(kvtest::ReadFileBytes(path), bytes);
}

TEST_F(EmulatorRunTest, LoadFailuresAnswerTheHostsCodes)
{
    const std::string folder = kvtest::MakeTempDir("bad");
    EXPECT_EQ(emulator.LoadFile(plat::FileRef(folder + "/missing.tif"), 0, 0), kHostErrFileNotFound);
    kvtest::WriteFileText(folder + "/garbage.tif", "II*\0not really a tiff");
    EXPECT_EQ(emulator.LoadFile(plat::FileRef(folder + "/garbage.tif"), 0, 0), kHostErrImageLoad);
    // A well-formed file in a mode the host does not take.
    const std::vector<uint8_t> lab = kvtest::EncodeFixture(
        kvtest::PatternImage(plat::kColourModeLab, 8, 3), plat::kImageTypeLayeredDocument);
    // Built from an iterator range, the string keeps the zero bytes that binary image data
    // contains.
    kvtest::WriteFileText(folder + "/lab.psd", std::string(lab.begin(), lab.end()));
    EXPECT_EQ(emulator.LoadFile(plat::FileRef(folder + "/lab.psd"), 0, 0), kHostErrImageMode);
}

} // namespace
