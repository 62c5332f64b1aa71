// The presets pane of the effect's main dialog under `kveditor run`, driven from outside: a
// category opens by its triangle, a double-clicked preset changes the preview, and Apply writes
// what the silent run of that preset writes. The box and radial blur is previewed however the
// dialog comes to it: a preset, the blur pop-up, or recorded settings it opens with.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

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
constexpr size_t kBoxAndRadial = PresetListOnScreen::kBoxAndRadial;
constexpr const char* kZoomBurst = "Box and Radial/Zoom Burst";
constexpr int kLightText = PresetListOnScreen::kLightText;
// The side column's scroll bar, from the window's lower right corner; the presets pane is last.
constexpr WindowPoint kSideScrollBarFromBottomRight{23, 200};
constexpr int kNotchesToTheEnd = 30;
constexpr int kBelowNavigator = 20;

// The blur far from the sharp zone is seen at the preview's scale: a preview between the photo
// and the written picture is taken for the photo.
constexpr double kCloserToTheBlur = 0.5;

// How sharp a picture of the whole photo is in its four corners, far from the sharp zones of the
// shipped presets and of the defaults.
double CornerSharpness(const plat::RasterImage& photo)
{
    const int width = int(photo.width);
    const int height = int(photo.height);
    const int radius = std::min(width, height) / 10;
    double total = 0;
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{7, 1}, std::pair{1, 7}, std::pair{7, 7}})
        total += Sharpness(photo, width * x / 8, height * y / 8, radius);
    return total / 4;
}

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

    // The presets pane scrolled into view with `category` opened by its triangle; the point of its
    // first preset in the window. Screenshots named <name>-closed and <name>-open.
    std::optional<WindowPoint> OpenCategory(const MainDialogDriver& dialog, size_t category, const std::string& name)
    {
        const std::optional<ScreenRect> frame = display_.Frame(dialog.Window());
        EXPECT_TRUE(frame);
        if (!frame || !XdotoolInput::Scroll(dialog.Window(), ScrollBar(*frame), kNotchesToTheEnd))
            return std::nullopt;
        // Below the navigator, whose dark frame is not a list.
        const std::optional<ScreenRect> navigator = display_.Frame(dialog.Navigator());
        EXPECT_TRUE(navigator);
        if (!navigator)
            return std::nullopt;
        const int top = navigator->y - frame->y + navigator->height + kBelowNavigator;
        const ScreenRect panes{navigator->x - frame->x, top, navigator->width, frame->height - top};
        const plat::RasterImage shot = WaitForScreen(
            dialog.Window(), name + "-closed",
            [](const plat::RasterImage& picture) { return PresetListOnScreen::Read(picture).triangles.size() == kCategories; },
            panes);
        const PresetListOnScreen closed = PresetListOnScreen::Read(shot);
        EXPECT_EQ(closed.triangles.size(), kCategories);
        if (closed.triangles.size() != kCategories)
            return std::nullopt;
        EXPECT_GE(closed.RowTextGrey(shot, kLensBlur), kLightText) << "the rows are not light on the dark ground";
        const int row = closed.triangles[1] - closed.triangles[0];
        if (!XdotoolInput::Click(dialog.Window(), {panes.x + closed.left + PresetListOnScreen::kTriangleCentre,
                                                   panes.y + closed.triangles[category]}))
            return std::nullopt;
        const PresetListOnScreen open = WaitForPresetList(
            dialog.Window(), name + "-open", PresetListOnScreen::Showing(kCategories, category, 1, row), panes);
        return WindowPoint{panes.x + open.left + PresetListOnScreen::kTextInset, panes.y + open.triangles[category] + row};
    }

    // Double-clicks the first preset of `category`, then scrolls the column back to its top, where
    // the navigator and the blur settings show.
    void DoubleClickFirstPreset(const MainDialogDriver& dialog, size_t category, const std::string& name)
    {
        const std::optional<WindowPoint> preset = OpenCategory(dialog, category, name);
        ASSERT_TRUE(preset);
        ASSERT_TRUE(XdotoolInput::DoubleClick(dialog.Window(), *preset));
        const std::optional<ScreenRect> frame = display_.Frame(dialog.Window());
        ASSERT_TRUE(frame);
        ASSERT_TRUE(XdotoolInput::Scroll(dialog.Window(), ScrollBar(*frame), -kNotchesToTheEnd));
    }

    static WindowPoint ScrollBar(const ScreenRect& frame)
    {
        return {frame.width - kSideScrollBarFromBottomRight.x, frame.height - kSideScrollBarFromBottomRight.y};
    }

    // The silent run of a shipped preset on the sample photo.
    plat::RasterImage SilentRun(const std::string& preset)
    {
        const std::string output = folder_ + "/silent.jpg";
        auto silent = Start({KV_PROGRAM_KV2_EDIT, "--preset", preset, "-o", output, SamplePhoto()});
        EXPECT_EQ(ExitStatus(*silent), 0) << silent->Errors();
        return ReadRasterFile(output);
    }

    // The preview shows the blur of `written`, far from the sharp zone, and its colours.
    void ExpectPreviewShows(const plat::RasterImage& preview, const plat::RasterImage& written, const std::string& what)
    {
        const plat::RasterImage shown = WithoutBlackFrame(preview);
        const int width = int(shown.width);
        const int height = int(shown.height);
        const double photo = CornerSharpness(Resized(ReadRasterFile(SamplePhoto()), width, height));
        const double blurred = CornerSharpness(Resized(written, width, height));
        EXPECT_LT(CornerSharpness(shown), photo + kCloserToTheBlur * (blurred - photo))
            << what << ": the preview is about as sharp as the photo far from the sharp zone (photo " << photo
            << ", written " << blurred << ")";
        const MeanColour seen = MeanColourOf(shown);
        const MeanColour expected = MeanColourOf(written);
        EXPECT_NEAR(seen.red, expected.red, kPreviewColourTolerance) << what;
        EXPECT_NEAR(seen.green, expected.green, kPreviewColourTolerance) << what;
        EXPECT_NEAR(seen.blue, expected.blue, kPreviewColourTolerance) << what;
    }

    std::string folder_;
};

TEST_F(DialogPresetsEndToEndTest, ADoubleClickedPresetChangesThePreviewAndApplyWritesIt)
{
    auto editor = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", folder_ + "/dialog.jpg"});
    const MainDialogDriver dialog(display_, *editor);
    ASSERT_TRUE(dialog.Found()) << editor->Errors();
    const plat::RasterImage before = dialog.WaitForPicture(dialog.Preview(), "e2e-dialog-presets-before");
    DoubleClickFirstPreset(dialog, kLensBlur, "e2e-dialog-presets-lens-blur");
    WaitForScreen(dialog.Preview(), "e2e-dialog-presets-after", [&](const plat::RasterImage& picture) {
        return MeanDifference(picture, before) > kPreviewChanged;
    });

    ASSERT_TRUE(dialog.ClickApply());
    ASSERT_EQ(ExitStatus(*editor), 0) << editor->Errors();
    EXPECT_LT(MeanDifference(ReadRasterFile(folder_ + "/dialog.jpg"), SilentRun("Lens Blur/Iris Blades")), kJpegTolerance);
}

// The box and radial blurs are made when first shown: the preview shows them whenever that is, and
// the navigator keeps showing the photo. The next dialog opens with the settings applied, in
// Classic mode, and shows the blur from its first picture.
TEST_F(DialogPresetsEndToEndTest, ABoxAndRadialPresetIsPreviewedWhenDoubleClickedAndWhenTheNextDialogOpensWithIt)
{
    const plat::RasterImage silent = SilentRun(kZoomBurst);
    auto editor = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", folder_ + "/dialog.jpg"});
    const MainDialogDriver dialog(display_, *editor);
    ASSERT_TRUE(dialog.Found()) << editor->Errors();
    const plat::RasterImage before = dialog.WaitForPicture(dialog.Preview(), "e2e-zoom-burst-before");
    const plat::RasterImage navigator = dialog.WaitForPicture(dialog.Navigator(), "e2e-zoom-burst-navigator-before");
    DoubleClickFirstPreset(dialog, kBoxAndRadial, "e2e-zoom-burst-presets");
    const plat::RasterImage loaded = WaitForScreen(dialog.Preview(), "e2e-zoom-burst-loaded", [&](const plat::RasterImage& picture) {
        return MeanDifference(picture, before) > kPreviewChanged;
    });
    ExpectPreviewShows(loaded, silent, "the preset loaded");
    WaitForScreen(dialog.Navigator(), "e2e-zoom-burst-navigator-after",
                  [&](const plat::RasterImage& picture) { return MeanDifference(picture, navigator) < kPreviewChanged; });

    ASSERT_TRUE(dialog.ClickApply());
    ASSERT_EQ(ExitStatus(*editor), 0) << editor->Errors();
    EXPECT_LT(MeanDifference(ReadRasterFile(folder_ + "/dialog.jpg"), silent), kJpegTolerance);

    auto next = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", folder_ + "/next.jpg"});
    const MainDialogDriver reopened(display_, *next);
    ASSERT_TRUE(reopened.Found()) << next->Errors();
    ExpectPreviewShows(reopened.WaitForPicture(reopened.Preview(), "e2e-zoom-burst-reopened"), silent, "reopened");
    ASSERT_TRUE(reopened.ClickApply());
    ASSERT_EQ(ExitStatus(*next), 0) << next->Errors();
    EXPECT_LT(MeanDifference(ReadRasterFile(folder_ + "/next.jpg"), silent), kJpegTolerance);
    ExpectNoGLError();
}

TEST_F(DialogPresetsEndToEndTest, ThePopUpSwitchedToClassicPreviewsWhatApplyWrites)
{
    auto editor = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", folder_ + "/dialog.jpg"});
    const MainDialogDriver dialog(display_, *editor);
    ASSERT_TRUE(dialog.Found()) << editor->Errors();
    const plat::RasterImage optic = dialog.WaitForPicture(dialog.Preview(), "e2e-popup-classic-before");
    ASSERT_TRUE(dialog.ChooseBlurVersion(MainDialogDriver::BlurVersion::Classic));
    const plat::RasterImage classic = dialog.WaitForChange(
        dialog.Preview(), ScreenRect{0, 0, int(optic.width), int(optic.height)}, optic, "e2e-popup-classic-after");
    ASSERT_GT(MeanDifference(classic, optic), kPreviewChanged) << "the preview did not change to the Classic blur";

    ASSERT_TRUE(dialog.ClickApply());
    ASSERT_EQ(ExitStatus(*editor), 0) << editor->Errors();
    ExpectPreviewShows(classic, ReadRasterFile(folder_ + "/dialog.jpg"), "switched to Classic");
    ExpectNoGLError();
}

// The preset list's menu: "Delete Preset" is its fourth item.
constexpr int kDeletePresetItem = 4;

TEST_F(DialogPresetsEndToEndTest, DeletingAPresetAsksInWordsThatNameIt)
{
    auto editor = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", folder_ + "/kept.jpg"});
    const MainDialogDriver dialog(display_, *editor);
    ASSERT_TRUE(dialog.Found()) << editor->Errors();
    const std::optional<WindowPoint> irisBlades = OpenCategory(dialog, kLensBlur, "e2e-dialog-presets-delete");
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
