// The presets pane of the effect's main dialog under `kveditor run`, driven from outside: a
// category opens by its triangle, a double-clicked preset changes the preview, and Apply writes
// what the silent run of that preset writes.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "EndToEndTest.h"
#include "MainDialogDriver.h"
#include "PictureMeasures.h"
#include "support/RasterFiles.h"
#include "support/TestFiles.h"

namespace kvtest {
namespace {

// A settled preview shows the same pixels twice; another preset changes it by several levels.
constexpr double kPreviewChanged = 2.0;
constexpr size_t kCategories = PresetListOnScreen::kShippedCategories;
constexpr size_t kLensBlur = PresetListOnScreen::kLensBlur;
constexpr int kLightText = PresetListOnScreen::kLightText;
// The side column's scroll bar, from the window's lower right corner; the presets pane is last.
constexpr WindowPoint kSideScrollBarFromBottomRight{23, 200};
constexpr int kNotchesToTheEnd = 30;
constexpr int kBelowNavigator = 20;

class DialogPresetsEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        if (IsSkipped())
            return;
        SkipWelcomePage();
        ShipPresets();
        folder_ = MakeTempDir("files");
    }

    // The presets pane, scrolled into view, with the category "Lens Blur" opened; the point of its
    // first preset ("Iris Blades") in the window.
    std::optional<WindowPoint> OpenLensBlur(const MainDialogDriver& dialog)
    {
        const std::optional<ScreenRect> frame = display_.Frame(dialog.Window());
        EXPECT_TRUE(frame);
        if (!frame || !XdotoolInput::Scroll(dialog.Window(),
                                            {frame->width - kSideScrollBarFromBottomRight.x,
                                             frame->height - kSideScrollBarFromBottomRight.y},
                                            kNotchesToTheEnd))
            return std::nullopt;
        // Below the navigator, whose dark frame is not a list.
        const std::optional<ScreenRect> navigator = display_.Frame(dialog.Navigator());
        EXPECT_TRUE(navigator);
        if (!navigator)
            return std::nullopt;
        const ScreenRect panes{navigator->x - frame->x, navigator->y - frame->y + navigator->height + kBelowNavigator,
                               navigator->width,
                               frame->height - (navigator->y - frame->y + navigator->height + kBelowNavigator)};
        const plat::RasterImage shot = WaitForScreen(
            dialog.Window(), "e2e-dialog-presets-closed",
            [](const plat::RasterImage& picture) { return PresetListOnScreen::Read(picture).triangles.size() == kCategories; },
            panes);
        const PresetListOnScreen closed = PresetListOnScreen::Read(shot);
        EXPECT_EQ(closed.triangles.size(), kCategories);
        if (closed.triangles.size() != kCategories)
            return std::nullopt;
        EXPECT_GE(closed.RowTextGrey(shot, kLensBlur), kLightText) << "the rows are not light on the dark ground";
        const int row = closed.triangles[1] - closed.triangles[0];
        if (!XdotoolInput::Click(dialog.Window(), {panes.x + closed.left + PresetListOnScreen::kTriangleCentre,
                                                   panes.y + closed.triangles[kLensBlur]}))
            return std::nullopt;
        const PresetListOnScreen open = WaitForPresetList(
            dialog.Window(), "e2e-dialog-presets-lens-blur", PresetListOnScreen::Showing(kCategories, kLensBlur, 1, row),
            panes);
        return WindowPoint{panes.x + open.left + PresetListOnScreen::kTextInset,
                           panes.y + open.triangles[kLensBlur] + row};
    }

    std::string folder_;
};

TEST_F(DialogPresetsEndToEndTest, ADoubleClickedPresetChangesThePreviewAndApplyWritesIt)
{
    auto editor = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", folder_ + "/dialog.jpg"});
    const MainDialogDriver dialog(display_, *editor);
    ASSERT_TRUE(dialog.Found()) << editor->Errors();
    const plat::RasterImage before = dialog.WaitForPicture(dialog.Preview(), "e2e-dialog-presets-before");
    const std::optional<WindowPoint> irisBlades = OpenLensBlur(dialog);
    ASSERT_TRUE(irisBlades);
    ASSERT_TRUE(XdotoolInput::DoubleClick(dialog.Window(), *irisBlades));
    WaitForScreen(dialog.Preview(), "e2e-dialog-presets-after", [&](const plat::RasterImage& picture) {
        return MeanDifference(picture, before) > kPreviewChanged;
    });

    ASSERT_TRUE(dialog.ClickApply());
    ASSERT_EQ(ExitStatus(*editor), 0) << editor->Errors();
    auto silent = Start({KV_PROGRAM_KV2_EDIT, "--preset", "Lens Blur/Iris Blades", "-o", folder_ + "/silent.jpg",
                         SamplePhoto()});
    ASSERT_EQ(ExitStatus(*silent), 0) << silent->Errors();
    EXPECT_LT(MeanDifference(ReadRasterFile(folder_ + "/dialog.jpg"), ReadRasterFile(folder_ + "/silent.jpg")),
              kJpegTolerance);
}

// The preset list's menu: "Delete Preset" is its fourth item.
constexpr int kDeletePresetItem = 4;

TEST_F(DialogPresetsEndToEndTest, DeletingAPresetAsksInWordsThatNameIt)
{
    auto editor = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", folder_ + "/kept.jpg"});
    const MainDialogDriver dialog(display_, *editor);
    ASSERT_TRUE(dialog.Found()) << editor->Errors();
    const std::optional<WindowPoint> irisBlades = OpenLensBlur(dialog);
    ASSERT_TRUE(irisBlades);
    ASSERT_TRUE(XdotoolInput::Click(dialog.Window(), *irisBlades));
    ASSERT_TRUE(OpenMenu(dialog.Window(), *irisBlades, "e2e-dialog-presets-list-menu", true));
    for (int item = 0; item < kDeletePresetItem; ++item)
        ASSERT_TRUE(XdotoolInput::Key("Down"));
    ASSERT_TRUE(XdotoolInput::Key("Return"));

    // The window's title repeats the alert's question, key by key replaced by its text.
    const XWindowId alert = WaitForWindow(*editor, "^Delete the preset “Iris Blades”\\?$");
    ASSERT_NE(alert, 0u) << editor->Errors();
    EXPECT_TRUE(XdotoolInput::WaitForWindows(editor->Pid(), "STR_", std::chrono::seconds(1)).empty());
    Screenshot(alert, "e2e-dialog-presets-delete-alert");
    ASSERT_TRUE(display_.RequestClose(alert));
    ASSERT_TRUE(XdotoolInput::WaitForWindowsGone(editor->Pid(), "^Delete the preset", kPatience));
    ASSERT_TRUE(dialog.ClickCancel());
    EXPECT_EQ(ExitStatus(*editor), 1) << editor->Errors();
    EXPECT_TRUE(std::filesystem::exists(std::string(std::getenv("XDG_DATA_HOME")) +
                                        "/Lumak Works/Kestrovane 2/Presets/Lens Blur/Iris Blades.kvp"))
        << "closing the alert keeps the preset";
    EXPECT_EQ(LogText().find("Event (-1728)"), std::string::npos) << "a layer without a mask is no failure";
}

} // namespace
} // namespace kvtest
