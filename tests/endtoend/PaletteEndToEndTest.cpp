// The conduit's palette, shown by `kvcatalogue settings` through the KVPalette program it starts,
// driven from outside: a category opens by its triangle, a preset chosen in it and "Apply Preset"
// make the settings the catalogue prints name that preset.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "EndToEndTest.h"
#include "conduit/KVPhotoshopFlavors.h"

namespace kvtest {
namespace {

constexpr size_t kCategories = PresetListOnScreen::kShippedCategories;
constexpr size_t kLensBlur = PresetListOnScreen::kLensBlur;
constexpr int kLightText = PresetListOnScreen::kLightText;
// The conduit registers under this name; the editor it launches, under its flavour's.
constexpr const char* kConduit = "KVPalette";
constexpr int kEditorFlavour = 4;
// "Apply Preset" ends the band of buttons: its middle, from the window's lower right corner.
constexpr WindowPoint kApplyPresetFromBottomRight{90, 27};

const char* EditorName() { return KVPhotoshopFlavors::ApplicationName(kEditorFlavour); }

// The value of the line "<name>: <value>" of what kvcatalogue printed; nothing when none names it.
std::optional<std::string> PrintedValue(const std::string& printed, const std::string& name)
{
    const std::string key = name + ": ";
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(key))
            return line.substr(key.size());
    return std::nullopt;
}

class PaletteEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        if (IsSkipped())
            return;
        ShipPresets();
        // The conduit shows its palette only when an editor is installed, and launches it once answered.
        auto install = Start({KV_PROGRAM_KVEDITOR, "install"});
        ASSERT_EQ(ExitStatus(*install), 0) << install->Errors();
    }

    // Launched by the conduit in sessions of their own, they outlive kvcatalogue.
    void TearDown() override
    {
        StopRunningApplication(kConduit);
        StopRunningApplication(EditorName());
    }
};

TEST_F(PaletteEndToEndTest, APresetChosenInAnOpenedCategoryIsTheOneTheSettingsName)
{
    auto catalogue = Start({KV_PROGRAM_KVCATALOGUE, "settings"});
    const pid_t conduit = WaitForRunningApplication(kConduit);
    ASSERT_NE(conduit, 0);
    const XWindowId palette = WaitForWindow(conduit, "^Kestrovane 2$");
    ASSERT_NE(palette, 0u);
    const std::optional<ScreenRect> frame = display_.Frame(palette);
    ASSERT_TRUE(frame);
    // The preset list fills the left half; the description pane right of it is as dark.
    const ScreenRect presets{0, 0, frame->width / 2, frame->height};
    const plat::RasterImage shot = WaitForScreen(
        palette, "e2e-palette-closed",
        [](const plat::RasterImage& picture) { return PresetListOnScreen::Read(picture).triangles.size() == kCategories; },
        presets);
    const PresetListOnScreen closed = PresetListOnScreen::Read(shot);
    ASSERT_EQ(closed.triangles.size(), kCategories);
    EXPECT_GE(closed.RowTextGrey(shot, kLensBlur), kLightText) << "the rows are not light on the dark ground";
    const int row = closed.triangles[1] - closed.triangles[0];

    ASSERT_TRUE(XdotoolInput::Click(palette, {closed.left + PresetListOnScreen::kTriangleCentre, closed.triangles[kLensBlur]}));
    const PresetListOnScreen open = WaitForPresetList(palette, "e2e-palette-lens-blur",
                                                      PresetListOnScreen::Showing(kCategories, kLensBlur, 1, row), presets);
    ASSERT_TRUE(XdotoolInput::Click(palette, {open.left + PresetListOnScreen::kTextInset, open.triangles[kLensBlur] + row}));
    ASSERT_TRUE(XdotoolInput::Click(palette, {frame->width - kApplyPresetFromBottomRight.x,
                                              frame->height - kApplyPresetFromBottomRight.y}));

    ASSERT_EQ(ExitStatus(*catalogue), 0) << catalogue->Output() << catalogue->Errors();
    const std::string printed = catalogue->Output();
    const std::optional<std::string> preset = PrintedValue(printed, "PresetKVN");
    ASSERT_TRUE(preset) << printed;
    EXPECT_TRUE(preset->ends_with("/Presets/Lens Blur/Iris Blades.kvp")) << *preset;
    EXPECT_EQ(PrintedValue(printed, "UsePreset"), "true") << printed;
    EXPECT_EQ(PrintedValue(printed, "ShowUI"), "false") << "answered as Open, not Apply Preset";
}

} // namespace
} // namespace kvtest
