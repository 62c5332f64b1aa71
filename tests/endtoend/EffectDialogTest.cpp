// The effect's main dialog opened by the real programs on the X server and driven from outside:
// the preview and navigator show the photo with the effect, Apply writes what the silent run of
// the same settings writes, a moved focus bug moves the sharp zone, the preview and Apply follow a
// slider, a wheel over a slider without focus scrolls the settings and changes none, panning a
// large photo at close zooms by the navigator and the pan tool leaves no GL error, a render that
// cannot draw fails Apply and writes nothing, and Cancel writes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "EndToEndTest.h"
#include "GLErrorEntries.h"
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
// The preview, drawn by GL sampling at the fitted zoom, against the written file scaled to its size.
constexpr double kPreviewTolerance = 2 * kJpegTolerance;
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

// A layer above the photo, edited as the current layer (or as its duplicate, Command held): the
// preview shows the photo plain beneath the edited layer, the grain and the vignette over both, as
// the written file does.
TEST_F(EffectDialogTest, KveditorPreviewOfALayerAboveThePhotoIsTheWrittenFile)
{
    // "Apply to" the current layer; dark edges and grain, which cover the photo below too.
    WriteFileText(std::string(std::getenv("XDG_CONFIG_HOME")) + "/com.lumakworks.Kestrovane2.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                  "\t<key>Show Welcome Dialog</key>\n\t<false/>\n\t<key>Apply to</key>\n\t<integer>2</integer>\n"
                  "\t<key>KVMainDialogModel.VignetteBlendMode</key>\n\t<integer>0</integer>\n"
                  "\t<key>KVMainDialogModel.VignetteLightness</key>\n\t<real>0.15</real>\n"
                  "\t<key>KVMainDialogModel.VignetteMidpoint</key>\n\t<real>0.35</real>\n"
                  "\t<key>KVMainDialogModel.GrainNoiseEnabled</key>\n\t<true/>\n"
                  "\t<key>KVMainDialogModel.GrainNoiseAmount</key>\n\t<real>0.35</real>\n"
                  "</dict>\n</plist>\n");
    // A green square in the middle, transparent around it.
    plat::RasterImage overlay;
    overlay.width = overlay.height = kSampleSide;
    overlay.depth = 8;
    overlay.colourMode = plat::kColourModeRGB;
    overlay.channels = 4;
    std::string error;
    ASSERT_TRUE(overlay.Allocate(error)) << error;
    for (int y = kSampleSide / 3; y < 2 * kSampleSide / 3; ++y)
        for (int x = kSampleSide / 3; x < 2 * kSampleSide / 3; ++x) {
            uint8_t* pixel = &overlay.samples[(size_t(y) * kSampleSide + size_t(x)) * 4];
            pixel[1] = 200;
            pixel[3] = 255;
        }
    const std::string layer = WriteRasterFile(overlay, Path("overlay.png"));
    for (const char* keys : {"", "command"}) {
        SCOPED_TRACE(std::string("keys: ") + keys);
        const std::string output = Path(std::string("layered") + keys + ".png");
        std::vector<std::string> words{KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "--layer", layer, "-o", output};
        if (*keys)
            words.insert(words.end(), {"--keys", keys});
        auto editor = Start(words);
        const MainDialogDriver dialog(display_, *editor);
        ASSERT_TRUE(dialog.Found()) << editor->Errors();
        // The whole picture, whatever zoom the last Apply left.
        dialog.WaitForPicture(dialog.Preview(), std::string("endtoend-layer-above-opened") + keys);
        ASSERT_TRUE(dialog.ClickZoomStop(MainDialogDriver::ZoomStop::Fit));
        const plat::RasterImage shown = WithoutBlackFrame(
            dialog.WaitForPicture(dialog.Preview(), std::string("endtoend-layer-above-preview") + keys));
        ASSERT_TRUE(dialog.ClickApply());
        EXPECT_EQ(ExitStatus(*editor), 0) << editor->Errors();
        const plat::RasterImage written = Resized(ReadRasterFile(output), shown.width, shown.height);
        EXPECT_LT(MeanDifference(shown, written), kPreviewTolerance);
    }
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
    ASSERT_TRUE(XdotoolInput::Scroll(dialog.Window(), dialog.BlurAmountHandle(), kNotches));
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

// A render that could write a black picture: the switch that breaks it and what the log says.
struct BrokenRender {
    const char* name;
    const char* testSwitch;
    const char* logged;
};

void PrintTo(const BrokenRender& broken, std::ostream* out)
{
    *out << broken.name;
}

class EffectDialogBrokenRenderTest : public EffectDialogTest, public ::testing::WithParamInterface<BrokenRender> {};

TEST_P(EffectDialogBrokenRenderTest, FailsApplyWithAnAlertAndWritesNothing)
{
    const BrokenRender& broken = GetParam();
    auto editor = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", Path("broken.jpg")}, {{broken.testSwitch, "1"}});
    const MainDialogDriver dialog(display_, *editor);
    ASSERT_TRUE(dialog.Found()) << editor->Errors();
    ASSERT_TRUE(dialog.ClickApply());
    const XWindowId alert = WaitForWindow(*editor, "^Kestrovane 2$");
    ASSERT_NE(alert, 0u);
    Screenshot(alert, std::string("endtoend-failed-render-alert-") + broken.name);
    ASSERT_TRUE(XdotoolInput::Focus(alert));
    ASSERT_TRUE(XdotoolInput::Key("Return"));
    EXPECT_EQ(ExitStatus(*editor), 1) << editor->Errors();
    EXPECT_FALSE(std::filesystem::exists(Path("broken.jpg")));
    EXPECT_NE(LogText().find(broken.logged), std::string::npos) << LogText();
}

INSTANTIATE_TEST_SUITE_P(
    Guards, EffectDialogBrokenRenderTest,
    ::testing::Values(BrokenRender{"ProgramsNotLinked", "KESTROVANE_TEST_BREAK_FOCUS_BUG_SHADERS", "is not a linked program"},
                      BrokenRender{"GLErrorInTheTilePass", "KESTROVANE_TEST_GL_ERROR_IN_RENDER",
                                   "OpenGL failed while drawing a tile"},
                      BrokenRender{"NothingReadBack", "KESTROVANE_TEST_RENDER_DRAWS_NOTHING", "the render read back nothing"}),
    [](const auto& info) { return std::string(info.param.name); });

// GL failures are told by the entries' forms, whichever source file wrote them.
TEST(GLErrorEntriesTest, AreFoundByTheirFormNotByTheirSourceFile)
{
    const std::string log = "===== Kestrovane2Filter [filterSelectorStart] (Mac64 6.1.0, Release) Built\n"
                            "Event (1282) on line 12 of /src/engine/src/RenamedCompositor.cpp\n"
                            "Event (1012) on line 40 of shaders.cpp\n"
                            "Event (1003) on line 7 of /src/engine/src/LumakTexLayerDraw.cpp\n"
                            "LumakTexLayer::ReleaseResidentTile(0x1a2b)> 17 is NOT a texture!\n"
                            "KVRenderer.cpp: a remark in words\n";
    EXPECT_EQ(GLErrorEntries(log), (std::vector<std::string>{
                                       "Event (1282) on line 12 of /src/engine/src/RenamedCompositor.cpp",
                                       "Event (1012) on line 40 of shaders.cpp",
                                       "LumakTexLayer::ReleaseResidentTile(0x1a2b)> 17 is NOT a texture!"}));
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
