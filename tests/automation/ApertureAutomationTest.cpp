// The emulated host's build of the automation plug-in, run by the emulated host on an image file
// as the edit plug-in runs it, with a stand-in of the filter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/PSEmulator.h"
#include "host/PSEntryPoint.h"
#include "host/PSPlugin.h"
#include "host/ActionDescriptor.h"
#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "platform/ModifierKeys.h"
#include "platform/RasterImage.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/KVPreferences.h"
#include "support/TestFiles.h"

namespace {

enum StandInValue { kAnswer, kAmount, kWriteMask, kStarts, kAbove, kBelow, kMask };

template <typename Function>
Function Symbol(const PSPlugin& plugin, const char* name)
{
    return plugin.GetBundle() ? reinterpret_cast<Function>(plugin.GetBundle()->functionPointer(name)) : nullptr;
}

plat::RasterImage Ramp()
{
    plat::RasterImage raster;
    raster.width = 5;
    raster.height = 4;
    raster.depth = 8;
    raster.colourMode = plat::kColourModeRGB;
    raster.channels = 3;
    std::string error;
    EXPECT_TRUE(raster.Allocate(error)) << error;
    for (size_t i = 0; i < raster.samples.size(); ++i)
        raster.samples[i] = static_cast<uint8_t>(i * 3);
    return raster;
}

TEST(ApertureAutomationTest, TheFileIsRewrittenWithTheEffectOnItsOnlyLayerWithoutPreferencesKeysOrCaches)
{
    const PSPlugin automation{KV_APERTURE_AUTOMATION_BUNDLE};
    const PSPlugin standIn{KV_FILTER_STAND_IN};
    auto set = Symbol<void (*)(int32_t, int64_t)>(standIn, "FilterStandInSet");
    auto get = Symbol<int64_t (*)(int32_t)>(standIn, "FilterStandInGet");
    ASSERT_TRUE(set && get);
    set(kAmount, 0x21);
    set(kWriteMask, 1);
    set(kAbove, -1);
    set(kBelow, -1);
    set(kMask, -1);
    // What the image editor's build would follow: a new layer by preference, a duplicate by key.
    {
        KVPreferences preferences;
        preferences.putInt("Apply to", 0);
        preferences.synchronize();
    }
    plat::SetModifierKeySource([] { return uint32_t{plat::kModifierCommand}; });

    const plat::RasterImage raster = Ramp();
    const std::string path = kvtest::MakeTempDir("aperture") + "/image.tif";
    ASSERT_TRUE(plat::WriteImageFile(*plat::ImageSource::CreateWithRaster(raster, plat::kImageTypeTIFF), path,
                                     plat::kImageTypeTIFF, {}));
    PSEmulator emulator{nullptr, ::TestHost{.keepEventLog = true}};
    ASSERT_EQ(emulator.LoadFile(plat::FileRef(path), 0, 0), 0);
    PIActionDescriptor recorded = nullptr;
    ASSERT_EQ(emulator.CallEntryPoint(automation.GetEntryPoint(kPSAutomationKind), &recorded, nullptr,
                                      plugInDialogSilent),
              0);
    ASSERT_EQ(emulator.Save(), 0);
    plat::SetModifierKeySource({});

    // Only the filter's event was played: no layer was made.
    ASSERT_EQ(emulator.EventLog().size(), 1u);
    EXPECT_EQ(emulator.EventLog()[0].eventID, PSEntryPoint::GetDescriptorTypeID("com.lumakworks.Kestrovane2.Filter"));
    EXPECT_EQ(get(kAbove), 0);
    EXPECT_EQ(get(kBelow), 0);
    EXPECT_EQ(get(kMask), 0);
    EXPECT_NE(recorded, nullptr); // the filter's settings, for the host to keep
    delete recorded;

    std::string error;
    auto after = plat::ImageSource::CreateWithFile(path, &error);
    ASSERT_NE(after, nullptr) << error;
    std::vector<uint8_t> expected = raster.samples;
    for (uint8_t& sample : expected)
        sample ^= 0x21;
    EXPECT_EQ(after->Raster().samples, expected);
}

} // namespace
