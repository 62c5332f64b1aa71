// The presets pane of the effect's main dialog under `kveditor run`, driven from outside: a
// category opens by its triangle, a double-clicked preset changes the preview, and Apply writes
// what the silent run of that preset writes.

#include <gtest/gtest.h>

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

    std::string folder_;
};

TEST_F(DialogPresetsEndToEndTest, ADoubleClickedPresetChangesThePreviewAndApplyWritesIt)
{
    auto editor = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", folder_ + "/dialog.jpg"});
    const MainDialogDriver dialog(display_, *editor);
    ASSERT_TRUE(dialog.Found()) << editor->Errors();
    const plat::RasterImage before = dialog.WaitForPicture(dialog.Preview(), "e2e-dialog-presets-before");
    const std::optional<ScreenRect> frame = display_.Frame(dialog.Window());
    ASSERT_TRUE(frame);
    ASSERT_TRUE(XdotoolInput::Scroll(dialog.Window(),
                                     {frame->width - kSideScrollBarFromBottomRight.x,
                                      frame->height - kSideScrollBarFromBottomRight.y},
                                     kNotchesToTheEnd));
    // Below the navigator, whose dark frame is not a list.
    const std::optional<ScreenRect> navigator = display_.Frame(dialog.Navigator());
    ASSERT_TRUE(navigator);
    const ScreenRect panes{navigator->x - frame->x, navigator->y - frame->y + navigator->height + kBelowNavigator,
                           navigator->width, frame->height - (navigator->y - frame->y + navigator->height + kBelowNavigator)};
    const plat::RasterImage shot = WaitForScreen(
        dialog.Window(), "e2e-dialog-presets-closed",
        [](const plat::RasterImage& picture) { return PresetListOnScreen::Read(picture).triangles.size() == kCategories; },
        panes);
    const PresetListOnScreen closed = PresetListOnScreen::Read(shot);
    ASSERT_EQ(closed.triangles.size(), kCategories);
    EXPECT_GE(closed.RowTextGrey(shot, kLensBlur), kLightText) << "the rows are not light on the dark ground";
    const int row = closed.triangles[1] - closed.triangles[0];

    ASSERT_TRUE(XdotoolInput::Click(dialog.Window(), {panes.x + closed.left + PresetListOnScreen::kTriangleCentre,
                                                      panes.y + closed.triangles[kLensBlur]}));
    const PresetListOnScreen open = WaitForPresetList(
        dialog.Window(), "e2e-dialog-presets-lens-blur", PresetListOnScreen::Showing(kCategories, kLensBlur, 1, row), panes);
    ASSERT_TRUE(XdotoolInput::DoubleClick(dialog.Window(), {panes.x + open.left + PresetListOnScreen::kTextInset,
                                                            panes.y + open.triangles[kLensBlur] + row}));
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

} // namespace
} // namespace kvtest
