// The conduit's palette, shown by `kvcatalogue settings` through the KVPalette program it starts,
// driven from outside: a category opens by its triangle, a preset chosen in it and "Apply Preset"
// make the settings the catalogue prints name that preset.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "EndToEndTest.h"
#include "MainDialogDriver.h"
#include "support/TestFiles.h"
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

// "Iris Blades" carries a square preview of one colour and a description longer than its pane.
const MeanColour kPreviewColour{255, 0, 255};
constexpr int kPreviewSide = 200;
constexpr double kAspectTolerance = 0.02;
constexpr int kColourTolerance = 8;
constexpr int kGroundTolerance = 3;

std::string LongDescription()
{
    std::string text;
    for (int sentence = 0; sentence < 12; ++sentence)
        text += "A description longer than its pane is high, which wraps. ";
    return text;
}

// The lines of `text` that start with `start` (the toolkit may warn on the same output).
std::vector<std::string> LinesSaying(const std::string& text, const std::string& start)
{
    std::vector<std::string> said;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(start))
            said.push_back(line);
    return said;
}

// Where the preset list's dark ground ends on the right, on the row `y` below its rows.
int ListRightEdge(const plat::RasterImage& picture, const PresetListOnScreen& list, int y)
{
    int x = list.left;
    const auto ground = [&](int at) {
        const uint8_t* pixel = picture.samples.data() + size_t(y) * picture.RowBytes() + size_t(at) * picture.channels;
        return std::abs(pixel[0] - PresetListOnScreen::kGround) <= kGroundTolerance;
    };
    while (x + 1 < int(picture.width) && ground(x + 1))
        ++x;
    return x;
}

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
        DressShippedPreset("Lens Blur/Iris Blades", kPreviewColour, kPreviewSide, kPreviewSide, LongDescription());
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
    // The list's right edge, low in the window where no row lies.
    const int lowRow = open.top + frame->height / 2;
    const int splitBefore = ListRightEdge(Screenshot(palette, "e2e-palette-before-choice"), open, lowRow);
    ASSERT_TRUE(XdotoolInput::Click(palette, {open.left + PresetListOnScreen::kTextInset, open.triangles[kLensBlur] + row}));
    // Chosen, it shows its preview in its own shape, and the columns stay as they were.
    const plat::RasterImage chosen = WaitForScreen(palette, "e2e-palette-preview", [](const plat::RasterImage& picture) {
        return AreaOfColour(picture, kPreviewColour, kColourTolerance).width > 0;
    });
    const PictureArea preview = AreaOfColour(chosen, kPreviewColour, kColourTolerance);
    EXPECT_NEAR(preview.Aspect(), 1.0, kAspectTolerance) << preview.width << " x " << preview.height;
    EXPECT_EQ(ListRightEdge(chosen, open, lowRow), splitBefore) << "the column split moved";
    const std::optional<ScreenRect> chosenFrame = display_.Frame(palette);
    ASSERT_TRUE(chosenFrame);
    EXPECT_EQ(chosenFrame->width, frame->width);
    EXPECT_EQ(chosenFrame->height, frame->height);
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

TEST_F(PaletteEndToEndTest, ACancelledEditSaysSoInOneLineAndLeavesNoEditCopy)
{
    SkipWelcomePage();
    const std::string folder = MakeTempDir("cancelled");
    const std::string image = folder + "/photo.jpg";
    std::filesystem::copy_file(SamplePhoto(), image);
    const std::string preset = std::string(std::getenv("KESTROVANE_SHARE_DIR")) +
                               "/Lumak Works/Kestrovane 2/Presets/Lens Blur/Iris Blades.kvp";
    auto catalogue = Start({KV_PROGRAM_KVCATALOGUE, "edit", "--dialog", "--preset", preset, image});
    const pid_t editor = WaitForRunningApplication(EditorName());
    ASSERT_NE(editor, 0);
    const MainDialogDriver dialog(display_, editor);
    ASSERT_TRUE(dialog.Found()) << catalogue->Errors();
    ASSERT_TRUE(dialog.ClickCancel());

    EXPECT_EQ(ExitStatus(*catalogue), 1) << catalogue->Output();
    EXPECT_EQ(LinesSaying(catalogue->Errors(), "kvcatalogue: "),
              std::vector<std::string>{"kvcatalogue: " + image + ": the edit was cancelled"})
        << catalogue->Errors();
    EXPECT_FALSE(std::filesystem::exists(folder + "/photo-Edit.psd"));
    EXPECT_TRUE(std::filesystem::exists(image));
}

// The Last Used presets in the user's preset folder.
size_t LastUsedCount()
{
    const std::filesystem::path folder =
        std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Lumak Works" / "Kestrovane 2" / "Presets" / "Recently Used";
    std::error_code missing;
    return std::distance(std::filesystem::directory_iterator(folder, missing), std::filesystem::directory_iterator());
}

TEST_F(PaletteEndToEndTest, APresetGivenIsAppliedWithoutThePaletteAndEachEditWritesOneLastUsedPreset)
{
    SkipWelcomePage();
    const std::string folder = MakeTempDir("preset-given");
    const std::string preset = std::string(std::getenv("KESTROVANE_SHARE_DIR")) +
                               "/Lumak Works/Kestrovane 2/Presets/Box and Radial/Zoom Burst.kvp";
    for (const bool dialog : {false, true}) {
        SCOPED_TRACE(dialog ? "with the dialog, applied" : "silently");
        const std::string image = folder + (dialog ? "/dialog.jpg" : "/silent.jpg");
        std::filesystem::copy_file(SamplePhoto(), image);
        const size_t lastUsedBefore = LastUsedCount();
        std::vector<std::string> words{KV_PROGRAM_KVCATALOGUE, "edit", "--preset", preset, image};
        if (dialog)
            words.insert(words.begin() + 2, "--dialog");
        auto catalogue = Start(words);
        if (dialog) {
            const MainDialogDriver shown(display_, WaitForRunningApplication(EditorName()));
            ASSERT_TRUE(shown.Found()) << catalogue->Errors();
            ASSERT_TRUE(shown.ClickApply());
        }
        ASSERT_EQ(ExitStatus(*catalogue), 0) << catalogue->Output() << catalogue->Errors();
        EXPECT_EQ(catalogue->Output().find("GET_SETTINGS"), std::string::npos) << "the palette was asked";
        EXPECT_TRUE(std::filesystem::exists(folder + (dialog ? "/dialog-Edit.psd" : "/silent-Edit.psd")));
        EXPECT_EQ(LastUsedCount(), lastUsedBefore + 1);
    }
}

} // namespace
} // namespace kvtest
