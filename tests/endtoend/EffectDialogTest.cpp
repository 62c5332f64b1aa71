// The effect's main dialog opened by the real programs on the X server and driven from outside:
// the preview and navigator show the photo with the effect, Apply writes what the silent run of
// the same settings writes, a moved focus bug moves the sharp zone, the preview and Apply follow a
// slider, a wheel over a slider without focus scrolls the settings and changes none, panning a
// large photo at close zooms by the navigator and the pan tool leaves no GL error, and Cancel
// writes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "EndToEndTest.h"
#include "MainDialogDriver.h"
#include "PictureMeasures.h"
#include "support/RasterFiles.h"
#include "support/TestFiles.h"

namespace kvtest {
namespace {

constexpr int kSampleSide = 512;
// One program's Apply and silent run of the same settings write the same pixels; a slider moved by
// one notch of the wheel changes them by levels.
constexpr double kSameSettings = 0.5;
// The preview is drawn by GL sampling at the fitted zoom and shown through the screen.
constexpr double kPreviewColourTolerance = 12.0;
// A zoom stop may show the photo small in the middle of the black pane.
constexpr double kZoomedDarkLimit = 0.99;
constexpr uint32_t kSmallestPicture = 64;

// The sample scaled up by whole factors into a photo at least 4000 pixels wide.
constexpr uint32_t kLargeAcross = 8;
constexpr uint32_t kLargeDown = 3;

// The centre of a pane, in its own coordinates.
WindowPoint PaneCentre(const XDisplayConnection& display, XWindowId pane)
{
    const ScreenRect frame = display.Frame(pane).value_or(ScreenRect{});
    return {frame.width / 2, frame.height / 2};
}

// How sharp the whole picture is.
double OverallSharpness(const plat::RasterImage& picture)
{
    const int side = int(std::max(picture.width, picture.height));
    return Sharpness(picture, int(picture.width) / 2, int(picture.height) / 2, side);
}

class EffectDialogTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        SkipWelcomePage();
        folder_ = MakeTempDir("files");
    }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // The sample scaled up, nearest pixel, to kLargeAcross x kLargeDown its size.
    std::string WriteLargePhoto(const std::string& path)
    {
        const plat::RasterImage sample = ReadRasterFile(SamplePhoto());
        plat::RasterImage large = sample;
        large.width = sample.width * kLargeAcross;
        large.height = sample.height * kLargeDown;
        std::string error;
        EXPECT_TRUE(large.Allocate(error)) << error;
        const size_t pixelBytes = size_t(sample.channels) * sample.BytesPerSample();
        for (uint32_t y = 0; y < large.height; ++y)
            for (uint32_t x = 0; x < large.width; ++x)
                std::copy_n(&sample.samples[(y / kLargeDown) * sample.RowBytes() + (x / kLargeAcross) * pixelBytes],
                            pixelBytes, &large.samples[y * large.RowBytes() + x * pixelBytes]);
        return WriteRasterFile(large, path);
    }

    // The silent run of the settings the dialog opens with.
    plat::RasterImage SilentRun(const std::string& output)
    {
        auto editor = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", output, "--silent"});
        EXPECT_EQ(ExitStatus(*editor), 0) << editor->Errors();
        return ReadRasterFile(output);
    }

    // The dialog's panes once they show the photo, saved as <prefix>-preview and -navigator.
    void ExpectPanesShowPhoto(const MainDialogDriver& dialog, const std::string& prefix)
    {
        const plat::RasterImage preview = dialog.WaitForPicture(dialog.Preview(), prefix + "-preview");
        const plat::RasterImage navigator = dialog.WaitForPicture(dialog.Navigator(), prefix + "-navigator");
        EXPECT_LT(DarkFraction(preview), 0.5) << "the preview is black";
        EXPECT_LT(DarkFraction(navigator), 0.5) << "the navigator is black";
    }

    void ExpectNoGLError()
    {
        const std::string log = LogText();
        for (const char* line : {"LumakGLShaderManager.cpp", "LumakTexLayer", "KVRenderer.cpp", "NOT a texture"})
            EXPECT_EQ(log.find(line), std::string::npos) << "the log holds a GL error:\n" << log;
    }

    std::string folder_;
};

TEST_F(EffectDialogTest, KveditorPreviewShowsTheEffectAndApplyWritesIt)
{
    const plat::RasterImage silent = SilentRun(Path("silent.jpg"));
    auto editor = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", Path("dialog.jpg")});
    const MainDialogDriver dialog(display_, *editor);
    ASSERT_TRUE(dialog.Found()) << editor->Errors();
    ExpectPanesShowPhoto(dialog, "endtoend-kveditor");
    const plat::RasterImage photo =
        WithoutBlackFrame(dialog.WaitForPicture(dialog.Preview(), "endtoend-kveditor-preview"));
    const MeanColour shown = MeanColourOf(photo);
    const MeanColour written = MeanColourOf(silent);
    EXPECT_NEAR(shown.red, written.red, kPreviewColourTolerance);
    EXPECT_NEAR(shown.green, written.green, kPreviewColourTolerance);
    EXPECT_NEAR(shown.blue, written.blue, kPreviewColourTolerance);

    // Every zoom stop shows the photo; Fit again before Apply.
    using Stop = MainDialogDriver::ZoomStop;
    for (const auto& [stop, name] : {std::pair{Stop::ActualSize, "1-1"}, std::pair{Stop::Double, "2-1"},
                                     std::pair{Stop::Quadruple, "4-1"}, std::pair{Stop::Fit, "fit"}}) {
        ASSERT_TRUE(dialog.ClickZoomStop(stop));
        const std::string shot = std::string("endtoend-kveditor-preview-") + name;
        const plat::RasterImage shown = WithoutBlackFrame(dialog.WaitForPicture(dialog.Preview(), shot, kZoomedDarkLimit));
        EXPECT_GT(shown.width, kSmallestPicture) << name;
        EXPECT_LT(DarkFraction(shown), 0.5) << name;
    }

    ASSERT_TRUE(dialog.ClickApply());
    EXPECT_EQ(ExitStatus(*editor), 0) << editor->Errors();
    EXPECT_LT(MeanDifference(ReadRasterFile(Path("dialog.jpg")), silent), kJpegTolerance);
    ExpectNoGLError();
}

TEST_F(EffectDialogTest, Kv2EditMovedFocusBugMovesTheSharpZone)
{
    const std::string input = Path("photo.jpg");
    std::filesystem::copy_file(SamplePhoto(), input);
    auto edit = Start({KV_PROGRAM_KV2_EDIT, "--edit", input, "-o", Path("moved.jpg")});
    const MainDialogDriver dialog(display_, *edit);
    ASSERT_TRUE(dialog.Found()) << edit->Errors();
    ExpectPanesShowPhoto(dialog, "endtoend-kv2edit");

    // The bug starts at the image's centre; it goes to the upper left.
    const double centre = kSampleSide / 2.0;
    const double moved = kSampleSide / 4.0;
    const WindowPoint from = dialog.PaneAtImagePoint(dialog.Preview(), kSampleSide, kSampleSide, centre, centre);
    const WindowPoint to = dialog.PaneAtImagePoint(dialog.Preview(), kSampleSide, kSampleSide, moved, moved);
    ASSERT_TRUE(XdotoolInput::Drag(dialog.Preview(), from, to));
    dialog.WaitForPicture(dialog.Preview(), "endtoend-kv2edit-preview-moved");
    ASSERT_TRUE(dialog.ClickApply());
    EXPECT_EQ(ExitStatus(*edit), 0) << edit->Errors();

    const plat::RasterImage output = ReadRasterFile(Path("moved.jpg"));
    const plat::RasterImage original = ReadRasterFile(input);
    constexpr int kRadius = 24;
    const double keptAtBug = Sharpness(output, int(moved), int(moved), kRadius) /
                             Sharpness(original, int(moved), int(moved), kRadius);
    const double keptAtCentre = Sharpness(output, int(centre), int(centre), kRadius) /
                                Sharpness(original, int(centre), int(centre), kRadius);
    EXPECT_GT(keptAtBug, 0.8) << "the zone under the moved bug is blurred";
    EXPECT_LT(keptAtCentre, 0.6 * keptAtBug) << "the centre stayed sharp";
    ExpectNoGLError();
}

TEST_F(EffectDialogTest, WheelOverASliderWithoutFocusScrollsTheSettingsAndChangesNone)
{
    const plat::RasterImage silent = SilentRun(Path("silent.jpg"));
    auto editor = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", Path("wheeled.jpg")});
    const MainDialogDriver dialog(display_, *editor);
    ASSERT_TRUE(dialog.Found()) << editor->Errors();
    dialog.WaitForPicture(dialog.Preview(), "endtoend-wheel-preview");
    const ScreenRect column = dialog.SettingsColumn();
    // The column once it shows and is laid out.
    const plat::RasterImage before = dialog.WaitForChange(dialog.Window(), column, {}, "endtoend-wheel-column-before");

    // Each notch scrolls the column under the pointer, which then lies over the next settings.
    constexpr int kNotches = 3;
    ASSERT_TRUE(XdotoolInput::TurnWheel(dialog.Window(), dialog.BlurAmountHandle(), kNotches));
    const plat::RasterImage after = dialog.WaitForChange(dialog.Window(), column, before, "endtoend-wheel-column-after");
    EXPECT_GT(VerticalShift(before, after), 0) << "the settings did not scroll up";

    ASSERT_TRUE(dialog.ClickApply());
    EXPECT_EQ(ExitStatus(*editor), 0) << editor->Errors();
    EXPECT_LT(MeanDifference(ReadRasterFile(Path("wheeled.jpg")), silent), kSameSettings) << "a setting changed";
}

TEST_F(EffectDialogTest, Kv2EditPreviewAndApplyFollowTheBlurAmountSlider)
{
    const plat::RasterImage silent = SilentRun(Path("silent.jpg"));
    const std::string input = Path("photo.jpg");
    std::filesystem::copy_file(SamplePhoto(), input);
    auto edit = Start({KV_PROGRAM_KV2_EDIT, "--edit", input, "-o", Path("blurrier.jpg")});
    const MainDialogDriver dialog(display_, *edit);
    ASSERT_TRUE(dialog.Found()) << edit->Errors();
    const plat::RasterImage before = dialog.WaitForPicture(dialog.Preview(), "endtoend-slider-preview-before");

    // Dragged past the slider's right end: the most blur.
    constexpr int kPastTheSliderEnd = 200;
    const WindowPoint handle = dialog.BlurAmountHandle();
    ASSERT_TRUE(XdotoolInput::Drag(dialog.Window(), handle, {handle.x + kPastTheSliderEnd, handle.y}));
    const ScreenRect pane{0, 0, int(before.width), int(before.height)};
    const plat::RasterImage after =
        dialog.WaitForChange(dialog.Preview(), pane, before, "endtoend-slider-preview-after");
    // The sharp zone under the focus bug stays; the rest of the photo is blurred further.
    constexpr double kBlurrier = 0.9;
    EXPECT_LT(OverallSharpness(WithoutBlackFrame(after)), kBlurrier * OverallSharpness(WithoutBlackFrame(before)))
        << "the preview did not follow the slider";

    ASSERT_TRUE(dialog.ClickApply());
    EXPECT_EQ(ExitStatus(*edit), 0) << edit->Errors();
    EXPECT_LT(OverallSharpness(ReadRasterFile(Path("blurrier.jpg"))), kBlurrier * OverallSharpness(silent))
        << "Apply did not follow the slider";
}

// The preview and the navigator draw in contexts of their own; panning at close zooms, with no
// pause, makes and drops tiles of the lens blur before their segments are computed, and Fit and
// Apply give back the tiles of 1:1 and 4:1 that never held pixels.
TEST_F(EffectDialogTest, KveditorPanningALargePhotoAtCloseZoomsLeavesNoGLError)
{
    const std::string input = WriteLargePhoto(Path("large.jpg"));
    auto editor = Start({KV_PROGRAM_KVEDITOR, "run", input, "-o", Path("large-out.jpg")});
    const MainDialogDriver dialog(display_, *editor);
    ASSERT_TRUE(dialog.Found()) << editor->Errors();
    // The wide photo leaves most of the fitted preview black.
    dialog.WaitForPicture(dialog.Preview(), "endtoend-large-preview", kZoomedDarkLimit);
    const WindowPoint navigator = PaneCentre(display_, dialog.Navigator());
    const WindowPoint preview = PaneCentre(display_, dialog.Preview());

    using Stop = MainDialogDriver::ZoomStop;
    for (const Stop stop : {Stop::ActualSize, Stop::Quadruple}) {
        // At once, while the lens blur of the new view is still being computed: the navigator's
        // frame, then the pan tool (its key typed over the preview).
        ASSERT_TRUE(dialog.ClickZoomStop(stop));
        ASSERT_TRUE(XdotoolInput::Drag(dialog.Navigator(), navigator, {navigator.x * 3 / 2, navigator.y * 3 / 2}));
        ASSERT_TRUE(XdotoolInput::Focus(dialog.Preview()));
        ASSERT_TRUE(XdotoolInput::Key("h"));
        ASSERT_TRUE(XdotoolInput::Drag(dialog.Preview(), preview, {preview.x / 2, preview.y / 2}));
    }
    ASSERT_TRUE(dialog.ClickZoomStop(Stop::Fit));
    dialog.WaitForPicture(dialog.Preview(), "endtoend-large-preview-fit", kZoomedDarkLimit);

    ASSERT_TRUE(dialog.ClickApply());
    EXPECT_EQ(ExitStatus(*editor), 0) << editor->Errors();
    EXPECT_TRUE(std::filesystem::exists(Path("large-out.jpg")));
    ExpectNoGLError();
}

TEST_F(EffectDialogTest, RenderThatCannotDrawFailsApplyWithAnAlertAndWritesNothing)
{
    auto editor = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", Path("broken.jpg")},
                        {{"KESTROVANE_TEST_BREAK_FOCUS_BUG_SHADERS", "1"}});
    const MainDialogDriver dialog(display_, *editor);
    ASSERT_TRUE(dialog.Found()) << editor->Errors();
    ASSERT_TRUE(dialog.ClickApply());
    const XWindowId alert = WaitForWindow(*editor, "^Kestrovane 2$");
    ASSERT_NE(alert, 0u);
    Screenshot(alert, "endtoend-failed-render-alert");
    ASSERT_TRUE(XdotoolInput::Focus(alert));
    ASSERT_TRUE(XdotoolInput::Key("Return"));
    EXPECT_EQ(ExitStatus(*editor), 1) << editor->Errors();
    EXPECT_FALSE(std::filesystem::exists(Path("broken.jpg")));
    EXPECT_NE(LogText().find("is not a linked program"), std::string::npos) << LogText();
}

// How a person cancels the dialog: a key, or the close box through the window manager.
enum class CancelWay { Escape, CloseBox };

class EffectDialogCancelTest : public EffectDialogTest, public ::testing::WithParamInterface<CancelWay> {};

TEST_P(EffectDialogCancelTest, WritesNothingAndEndsWithStatusOne)
{
    auto editor = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", Path("cancelled.jpg")});
    const MainDialogDriver dialog(display_, *editor);
    ASSERT_TRUE(dialog.Found()) << editor->Errors();
    dialog.WaitForPicture(dialog.Preview(), "endtoend-cancel-preview");
    if (GetParam() == CancelWay::Escape) {
        ASSERT_TRUE(XdotoolInput::Focus(dialog.Window()));
        ASSERT_TRUE(XdotoolInput::Key("Escape"));
    } else {
        ASSERT_TRUE(display_.RequestClose(dialog.Window()));
    }
    EXPECT_EQ(ExitStatus(*editor), 1) << editor->Errors();
    EXPECT_FALSE(std::filesystem::exists(Path("cancelled.jpg")));
}

INSTANTIATE_TEST_SUITE_P(Ways, EffectDialogCancelTest, ::testing::Values(CancelWay::Escape, CancelWay::CloseBox),
                         [](const auto& info) { return info.param == CancelWay::Escape ? "Escape" : "CloseBox"; });

} // namespace
} // namespace kvtest
