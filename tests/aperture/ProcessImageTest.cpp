// One image file through the emulated host as the edit plug-in runs it, with the emulated host's
// automation build and a probe or stand-in in place of the product's filter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ExLibICCRegistry.h"
#include "apertureedit/EditImageFunctions.h"
#include "apertureedit/ProcessImage.h"
#include "platform/Bundle.h"
#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "platform/RasterImage.h"
#include "pluginapi/ExLibICCSuite.h"
#include "support/TestFiles.h"

namespace {

// The first test compares this path as text with what the probe reports back through preset_.
constexpr char kPreset[] = "/presets/Lens Blur/Iris Blades.kvp";

// Each test gets a new fixture object with its own image file, while the host's list and the
// probe's answer live in the process and can carry over from one test to the next. Runs take place
// in this process too, so a test can set the probe's answer before a run and read what the probe
// recorded after it.
class ProcessImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::RasterImage raster;
        raster.width = 6;
        raster.height = 4;
        raster.depth = 8;
        raster.colourMode = plat::kColourModeRGB;
        raster.channels = 3;
        std::string error;
        ASSERT_TRUE(raster.Allocate(error)) << error;
        // Values wrap at 256: sample 51 holds 255, and sample 52 would be 260 and is stored as 4.
        for (size_t i = 0; i < raster.samples.size(); ++i)
            raster.samples[i] = static_cast<uint8_t>(i * 5);
        samples_ = raster.samples;
        image_ = kvtest::MakeTempDir("edit") + "/image.tif";
        ASSERT_TRUE(plat::WriteImageFile(*plat::ImageSource::CreateWithRaster(raster, plat::kImageTypeTIFF), image_,
                                         plat::kImageTypeTIFF, {}));
        // Read back from disk after the write, so later comparisons cover the whole file and not
        // only its pixels.
        before_ = kvtest::ReadFileBytes(image_);
        // The probe's functions only: its entry must not stay on the host's list between runs.
        probe_ = plat::Bundle::Open(KV_EDIT_PROBE);
        // Symbol dereferences probe_, so a failed open has to end SetUp here.
        ASSERT_NE(probe_, nullptr);
        setAnswer_ = Symbol<void (*)(int16_t)>("EditProbeSetAnswer");
        playMode_ = Symbol<int32_t (*)()>("EditProbePlayMode");
        preset_ = Symbol<const char* (*)()>("EditProbePreset");
        ASSERT_TRUE(setAnswer_ && playMode_ && preset_);
        // Clears a failing answer, such as -128, that an earlier test may have left in the probe.
        setAnswer_(0);
    }

    // Function must match the exported function's real signature, since the lookup goes by name
    // alone. SetUp asserts that all three results are non-null before any is called.
    template <typename Function>
    Function Symbol(const char* name)
    {
        return reinterpret_cast<Function>(probe_->functionPointer(name));
    }

    static bool HandOffRegistered()
    {
        for (const ICCDataEntry& entry : gICCDataList)
            if (entry.key == KV_2)
                return true;
        return false;
    }

    // A missing failure record is reported without ending the test, and the zeroed struct is
    // returned. The fatal ASSERT macros can't be used here because the function returns a value.
    KVApertureEditFailure LastFailure() const
    {
        KVApertureEditFailure failure{};
        EXPECT_TRUE(LastProcessFailure(failure));
        return failure;
    }

    std::string image_;
    std::vector<uint8_t> samples_;
    std::vector<unsigned char> before_;
    // The function pointers below point into this bundle, so it is held for as long as they are.
    std::shared_ptr<plat::Bundle> probe_;
    void (*setAnswer_)(int16_t) = nullptr;
    int32_t (*playMode_)() = nullptr;
    const char* (*preset_)() = nullptr;
};

TEST_F(ProcessImageTest, ThePresetIsHandedOverForTheRunOnlyInTheRunsPlayMode)
{
    ASSERT_EQ(ApplyPresetToImage(image_.c_str(), kPreset, KV_APERTURE_AUTOMATION_BUNDLE, KV_EDIT_PROBE), 0);
    EXPECT_EQ(playMode_(), 2);
    EXPECT_STREQ(preset_(), kPreset);
    EXPECT_FALSE(HandOffRegistered());

    ASSERT_EQ(EditImageWithPreset(image_.c_str(), kPreset, KV_APERTURE_AUTOMATION_BUNDLE, KV_EDIT_PROBE), 0);
    EXPECT_EQ(playMode_(), 1);
    EXPECT_STREQ(preset_(), kPreset);
    EXPECT_FALSE(HandOffRegistered());

    // Without a preset nothing is handed over: the filter keeps its own settings.
    ASSERT_EQ(EditImageWithPreset(image_.c_str(), nullptr, KV_APERTURE_AUTOMATION_BUNDLE, KV_EDIT_PROBE), 0);
    // The run before left kPreset in the probe, so the empty string below shows that this run
    // replaced it.
    EXPECT_EQ(playMode_(), 1);
    EXPECT_STREQ(preset_(), "");
}

TEST_F(ProcessImageTest, AFilterThatFailsOrIsCancelledLeavesTheFileAndNoRegistration)
{
    setAnswer_(-128);
    EXPECT_EQ(ApplyPresetToImage(image_.c_str(), kPreset, KV_APERTURE_AUTOMATION_BUNDLE, KV_EDIT_PROBE), -1);
    EXPECT_FALSE(HandOffRegistered());
    EXPECT_EQ(kvtest::ReadFileBytes(image_), before_);
    const KVApertureEditFailure failure = LastFailure();
    EXPECT_EQ(failure.step, kKVEditStepAutomation);
    // With a preset, the code reported is this one and not the probe's own -128.
    EXPECT_EQ(failure.code, 0x7F00);

    // A cancelled dialog without a preset answers the automation's code unchanged.
    EXPECT_EQ(EditImageWithPreset(image_.c_str(), nullptr, KV_APERTURE_AUTOMATION_BUNDLE, KV_EDIT_PROBE), -1);
    EXPECT_EQ(kvtest::ReadFileBytes(image_), before_);
}

TEST_F(ProcessImageTest, EachMissingPieceFailsWithItsStepAndLeavesTheFileByteIdentical)
{
    const std::string missing = kvtest::TestRoot() + "/nothing";
    const std::string notAnImage = kvtest::MakeTempDir("bad") + "/bad.jpg";
    kvtest::WriteFileText(notAnImage, "not a picture at all");
    struct Case {
        const char* name;
        std::string image;
        std::string automation;
        std::string filter;
        // The step that LastProcessFailure must name, which tells apart cases that all return -1.
        int32_t step;
    } cases[] = {
        {"no automation bundle", image_, missing, KV_EDIT_PROBE, kKVEditStepAutomation},
        {"a bundle without the automation entry", image_, KV_EDIT_PROBE, KV_EDIT_PROBE, kKVEditStepAutomation},
        {"no filter bundle", image_, KV_APERTURE_AUTOMATION_BUNDLE, missing, kKVEditStepAutomation},
        {"no image", missing, KV_APERTURE_AUTOMATION_BUNDLE, KV_EDIT_PROBE, kKVEditStepResolve},
        {"not an image", notAnImage, KV_APERTURE_AUTOMATION_BUNDLE, KV_EDIT_PROBE, kKVEditStepLoad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read afresh for each case, because c.image is not always the fixture's image.
        const std::vector<unsigned char> bytes = kvtest::ReadFileBytes(c.image);
        EXPECT_EQ(ApplyPresetToImage(c.image.c_str(), kPreset, c.automation.c_str(), c.filter.c_str()), -1);
        EXPECT_EQ(LastFailure().step, c.step);
        EXPECT_EQ(kvtest::ReadFileBytes(c.image), bytes);
        EXPECT_FALSE(HandOffRegistered());
    }
}

TEST_F(ProcessImageTest, TheStandInsEffectIsWrittenBack)
{
    ASSERT_EQ(ApplyPresetToImage(image_.c_str(), kPreset, KV_APERTURE_AUTOMATION_BUNDLE, KV_FILTER_STAND_IN), 0);
    auto after = plat::ImageSource::CreateWithFile(image_);
    ASSERT_NE(after, nullptr);
    // Compares decoded samples, since writing the file again could change its bytes even with the
    // pixels untouched.
    EXPECT_NE(after->Raster().samples, samples_);
}

} // namespace
