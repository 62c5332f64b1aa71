// The main dialog's keys, its focus-bug list and a key-held drag, driven from outside: the zoom
// shortcuts work over the preview and leave the brush opacity to the plain digits, every X after a
// mask-brush stroke switches the mask mode, each bug's eye lies in its bug's row, Return saves in
// Save Preset, and a drag with Super held tilts a focus bug. Strokes and drags run under a window
// manager, which takes the keyboard and Alt-drags as a person's desktop does.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "EndToEndTest.h"
#include "MainDialogDriver.h"
#include "PictureMeasures.h"
#include "support/RasterFiles.h"
#include "support/TestFiles.h"

namespace kvtest {
namespace {

constexpr int kSampleSide = 512;
constexpr auto kTitlePatience = std::chrono::seconds(20);
// The settings column scrolled this far shows the masking pane.
constexpr int kNotchesToTheMaskingPane = 12;

// A band of picture lines, top inclusive, bottom exclusive.
struct Band {
    int top = 0;
    int bottom = 0;
    int Centre() const { return (top + bottom) / 2; }
};

// The focus-bug list as a screenshot of the settings column shows it: its frame, and per row the
// lines where the row's name and its eye picture are drawn.
class BugListOnScreen {
public:
    // The list's ground, and the selected row's highlight.
    static constexpr int kGround = 78;
    static constexpr int kHighlight = 142;
    // The eye picture lies 3 to 19 from the list's left edge; the names start past 24.
    static constexpr int kEyeLeft = 3;
    static constexpr int kEyeRight = 19;
    static constexpr int kNameLeft = 28;
    // The turned-off eye is drawn 22 levels below the highlight.
    static constexpr int kDrawn = 15;
    static constexpr int kLine = 2;

    explicit BugListOnScreen(const plat::RasterImage& column) : column_(column)
    {
        FindFrame();
        if (!Found())
            return;
        names = Bands(kNameLeft, right_ - 4);
        eyes = Bands(kEyeLeft, kEyeRight);
    }

    bool Found() const { return right_ > left_ && bottom_ > top_; }
    int Left() const { return left_; }
    int Bottom() const { return bottom_; }
    // Every name has one eye whose middle lies within a third of a row of the name's middle.
    bool EachEyeInItsRow() const
    {
        if (names.empty() || eyes.size() != names.size())
            return false;
        for (size_t row = 0; row < names.size(); ++row) {
            const int tolerance = (names[row].bottom - names[row].top + 2) / 2;
            if (std::abs(eyes[row].Centre() - names[row].Centre()) > tolerance)
                return false;
        }
        return true;
    }

    std::vector<Band> names;
    std::vector<Band> eyes;

private:
    std::array<int, 3> At(int x, int y) const
    {
        const size_t i = (size_t(y) * column_.width + size_t(x)) * 3;
        return {column_.samples[i], column_.samples[i + 1], column_.samples[i + 2]};
    }

    static bool Grey(const std::array<int, 3>& pixel, int level)
    {
        return std::abs(pixel[0] - level) <= 2 && std::abs(pixel[1] - level) <= 2 && std::abs(pixel[2] - level) <= 2;
    }

    // The longest run of ground across a line, grown up and down over lines of ground or highlight
    // at its middle.
    void FindFrame()
    {
        int longestY = 0;
        for (int y = 0; y < int(column_.height); ++y) {
            for (int x = 0; x < int(column_.width);) {
                int end = x;
                while (end < int(column_.width) && Grey(At(end, y), kGround))
                    ++end;
                if (end - x > right_ - left_) {
                    left_ = x;
                    right_ = end;
                    longestY = y;
                }
                x = end + 1;
            }
        }
        const int middle = (left_ + right_) / 2;
        auto inList = [&](int y) { return Grey(At(middle, y), kGround) || Grey(At(middle, y), kHighlight); };
        top_ = longestY;
        while (top_ > 0 && inList(top_ - 1))
            --top_;
        bottom_ = longestY + 1;
        while (bottom_ < int(column_.height) && inList(bottom_))
            ++bottom_;
    }

    // The bands of lines that hold something other than the row's ground between `from` and `to`
    // (from the list's left edge).
    std::vector<Band> Bands(int from, int to) const
    {
        std::vector<Band> bands;
        bool inside = false;
        for (int y = top_; y < bottom_; ++y) {
            const std::array<int, 3> ground = At(left_ + to, y);
            bool drawn = false;
            for (int x = left_ + from; x < left_ + to && !drawn; ++x) {
                const std::array<int, 3> pixel = At(x, y);
                for (int c = 0; c < 3; ++c)
                    drawn = drawn || std::abs(pixel[c] - ground[c]) > kDrawn;
            }
            if (drawn && !inside)
                bands.push_back({y, y + 1});
            if (drawn)
                bands.back().bottom = y + 1;
            inside = drawn;
        }
        // The first row's top line is no picture.
        std::erase_if(bands, [](const Band& band) { return band.bottom - band.top <= kLine; });
        return bands;
    }

    const plat::RasterImage& column_;
    int left_ = 0;
    int right_ = 0;
    int top_ = 0;
    int bottom_ = 0;
};

class MainDialogKeysTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        if (IsSkipped())
            return;
        SkipWelcomePage();
        folder_ = MakeTempDir("files");
    }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // The window's title once `wanted` holds of it, else the last one seen when the time-out ends.
    static std::string WaitForTitle(XWindowId window, const std::function<bool(const std::string&)>& wanted)
    {
        const auto deadline = std::chrono::steady_clock::now() + kTitlePatience;
        std::string title;
        do {
            title = XdotoolInput::Title(window).value_or("");
            if (wanted(title))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < deadline);
        return title;
    }

    // A window manager on the test's X server until the result goes; it gives the keyboard to a
    // top-level window at each click and takes Alt-drags to move windows.
    std::unique_ptr<ChildProcess> StartWindowManager() { return Start({"/usr/bin/openbox"}); }

    static WindowPoint PreviewCentre(const MainDialogDriver& dialog)
    {
        return dialog.PaneAtImagePoint(dialog.Preview(), kSampleSide, kSampleSide, kSampleSide / 2.0, kSampleSide / 2.0);
    }

    std::string folder_;
};

TEST_F(MainDialogKeysTest, ZoomShortcutsOverThePreviewZoomAndOnlyAPlainDigitSetsTheBrushOpacity)
{
    auto editor = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", Path("keys.jpg")});
    const MainDialogDriver dialog(display_, *editor);
    ASSERT_TRUE(dialog.Found()) << editor->Errors();
    dialog.WaitForPicture(dialog.Preview(), "e2e-keys-preview");
    const std::string fitted = XdotoolInput::Title(dialog.Window()).value_or("");
    ASSERT_EQ(fitted.find("(100%)"), std::string::npos) << fitted;

    // The preview takes the keys while the pointer is over it.
    ASSERT_TRUE(XdotoolInput::Hover(dialog.Preview(), PreviewCentre(dialog)));
    ASSERT_TRUE(XdotoolInput::Key("5"));
    ASSERT_TRUE(XdotoolInput::Key("ctrl+1"));
    const std::string actual =
        WaitForTitle(dialog.Window(), [](const std::string& title) { return title.find("(100%)") != std::string::npos; });
    EXPECT_NE(actual.find("(100%)"), std::string::npos) << "Actual Pixels did not zoom: " << actual;
    ASSERT_TRUE(XdotoolInput::Key("ctrl+0"));
    EXPECT_EQ(WaitForTitle(dialog.Window(), [&](const std::string& title) { return title == fitted; }), fitted)
        << "Fit on Screen did not zoom";

    ASSERT_TRUE(dialog.ClickApply());
    ASSERT_EQ(ExitStatus(*editor), 0) << editor->Errors();
    // The digit 5 set 50; the zoom keys' digits set nothing.
    const std::string preferences = ReadFileText(std::string(std::getenv("XDG_CONFIG_HOME")) + "/com.lumakworks.Kestrovane2.plist");
    EXPECT_NE(preferences.find("<key>KVMainDialogModel.BrushOpacity</key>\n\t<integer>50</integer>"), std::string::npos)
        << preferences;
}

TEST_F(MainDialogKeysTest, EveryXAfterAMaskBrushStrokeSwitchesTheMaskMode)
{
    const std::unique_ptr<ChildProcess> windowManager = StartWindowManager();
    auto editor = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", Path("strokes.jpg")});
    const MainDialogDriver dialog(display_, *editor);
    ASSERT_TRUE(dialog.Found()) << editor->Errors();
    dialog.WaitForPicture(dialog.Preview(), "e2e-strokes-preview");
    const ScreenRect column = dialog.SettingsColumn();
    ASSERT_TRUE(XdotoolInput::Scroll(dialog.Window(), {column.x + 4, column.y + 4}, kNotchesToTheMaskingPane));
    const WindowPoint centre = PreviewCentre(dialog);
    ASSERT_TRUE(XdotoolInput::Hover(dialog.Preview(), centre));
    ASSERT_TRUE(XdotoolInput::Key("m"));
    plat::RasterImage shown = dialog.WaitForChange(dialog.Window(), column, {}, "e2e-strokes-column");

    constexpr int kStrokes = 6;
    for (int stroke = 1; stroke <= kStrokes; ++stroke) {
        ASSERT_TRUE(XdotoolInput::Drag(dialog.Preview(), {centre.x - 40, centre.y + 30 * (stroke % 3)},
                                       {centre.x + 40, centre.y + 30 * (stroke % 3)}));
        ASSERT_TRUE(XdotoolInput::Key("x"));
        // The mask mode button names the next mode.
        const plat::RasterImage after =
            dialog.WaitForChange(dialog.Window(), column, shown, "e2e-strokes-column-" + std::to_string(stroke));
        EXPECT_NE(after.samples, shown.samples) << "X after stroke " << stroke << " did not switch the mask mode";
        shown = after;
    }
    ASSERT_TRUE(dialog.ClickCancel());
    EXPECT_EQ(ExitStatus(*editor), 1) << editor->Errors();
}

TEST_F(MainDialogKeysTest, EachFocusBugsEyeLiesInItsRowBeforeAndAfterAClick)
{
    auto editor = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", Path("eyes.jpg")});
    const MainDialogDriver dialog(display_, *editor);
    ASSERT_TRUE(dialog.Found()) << editor->Errors();
    dialog.WaitForPicture(dialog.Preview(), "e2e-eyes-preview");
    const ScreenRect column = dialog.SettingsColumn();
    const plat::RasterImage one = dialog.WaitForChange(dialog.Window(), column, {}, "e2e-eyes-one-bug");
    const BugListOnScreen oneBug(one);
    ASSERT_TRUE(oneBug.Found());
    EXPECT_EQ(oneBug.names.size(), 1u);
    EXPECT_TRUE(oneBug.EachEyeInItsRow()) << oneBug.eyes.size() << " eyes";

    // "+" is the first segment of the bar below the list.
    constexpr int kSegmentMiddle = 12;
    constexpr int kBarMiddleBelowList = 19;
    ASSERT_TRUE(XdotoolInput::Click(dialog.Window(), {column.x + oneBug.Left() + kSegmentMiddle,
                                                      column.y + oneBug.Bottom() + kBarMiddleBelowList}));
    const plat::RasterImage two = dialog.WaitForChange(dialog.Window(), column, one, "e2e-eyes-two-bugs");
    const BugListOnScreen twoBugs(two);
    ASSERT_EQ(twoBugs.names.size(), 2u);
    EXPECT_TRUE(twoBugs.EachEyeInItsRow()) << twoBugs.eyes.size() << " eyes";

    // The older bug, in the second row, is turned off by its eye.
    constexpr int kEyeMiddle = 11;
    ASSERT_TRUE(XdotoolInput::Click(dialog.Window(), {column.x + twoBugs.Left() + kEyeMiddle,
                                                      column.y + twoBugs.names[1].Centre()}));
    const plat::RasterImage clicked = dialog.WaitForChange(dialog.Window(), column, two, "e2e-eyes-clicked");
    const BugListOnScreen afterClick(clicked);
    ASSERT_EQ(afterClick.names.size(), 2u);
    EXPECT_TRUE(afterClick.EachEyeInItsRow()) << afterClick.eyes.size() << " eyes";

    ASSERT_TRUE(dialog.ClickCancel());
    EXPECT_EQ(ExitStatus(*editor), 1) << editor->Errors();
}

TEST_F(MainDialogKeysTest, ReturnInSavePresetSaves)
{
    ShipPresets();
    auto editor = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", Path("saved.jpg")});
    const MainDialogDriver dialog(display_, *editor);
    ASSERT_TRUE(dialog.Found()) << editor->Errors();
    dialog.WaitForPicture(dialog.Preview(), "e2e-save-preset-preview");
    ASSERT_TRUE(XdotoolInput::Focus(dialog.Window()));
    ASSERT_TRUE(XdotoolInput::Key("ctrl+s"));
    const XWindowId save = WaitForWindow(*editor, "^Save Preset$");
    ASSERT_NE(save, 0u);
    Screenshot(save, "e2e-save-preset");
    ASSERT_TRUE(XdotoolInput::Focus(save));
    // From the category to the name, which is typed anew; Return right after typing.
    ASSERT_TRUE(XdotoolInput::Key("Tab"));
    ASSERT_TRUE(XdotoolInput::Key("ctrl+a"));
    ASSERT_TRUE(XdotoolInput::Type("Returned"));
    ASSERT_TRUE(XdotoolInput::Key("Return"));
    EXPECT_TRUE(XdotoolInput::WaitForWindowsGone(editor->Pid(), "^Save Preset$", kPatience));

    // The preset's file is written under its name in the first category.
    bool saved = false;
    for (const char* root : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "KESTROVANE_SHARE_DIR", "HOME"}) {
        const std::filesystem::path folder = std::getenv(root);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            saved = saved || entry.path().filename() == "Returned.kvp";
    }
    EXPECT_TRUE(saved) << "no Returned.kvp was written";
    ASSERT_TRUE(dialog.ClickCancel());
    EXPECT_EQ(ExitStatus(*editor), 1) << editor->Errors();
}

TEST_F(MainDialogKeysTest, ASuperDragOnTheFocusBugsBodyTiltsIt)
{
    const std::string silent = Path("silent.jpg");
    auto run = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", silent, "--silent"});
    ASSERT_EQ(ExitStatus(*run), 0) << run->Errors();
    // Under a window manager that moves windows on Alt-drags, as most do.
    const std::unique_ptr<ChildProcess> windowManager = StartWindowManager();
    auto editor = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", Path("tilted.jpg")});
    const MainDialogDriver dialog(display_, *editor);
    ASSERT_TRUE(dialog.Found()) << editor->Errors();
    dialog.WaitForPicture(dialog.Preview(), "e2e-tilt-before");
    // Super stands for Option, which makes the body the tilt handle; a plain drag would move the bug.
    const WindowPoint centre = PreviewCentre(dialog);
    constexpr int kFullTilt = 200;
    ASSERT_TRUE(XdotoolInput::Drag(dialog.Preview(), centre, {centre.x + kFullTilt, centre.y}, "super"));
    dialog.WaitForPicture(dialog.Preview(), "e2e-tilt-after");
    ASSERT_TRUE(dialog.ClickApply());
    ASSERT_EQ(ExitStatus(*editor), 0) << editor->Errors();

    const plat::RasterImage tilted = ReadRasterFile(Path("tilted.jpg"));
    const plat::RasterImage plain = ReadRasterFile(silent);
    const plat::RasterImage original = ReadRasterFile(SamplePhoto());
    constexpr int kRadius = 24;
    constexpr double kTiltChange = 1.2;
    const int middle = kSampleSide / 2;
    EXPECT_GT(Sharpness(tilted, middle, middle, kRadius) / Sharpness(original, middle, middle, kRadius), 0.8)
        << "the bug left the centre: the drag moved it";
    // Tilted toward the right, the plane of focus comes nearer on the right and goes away on the
    // left of the bug.
    const int quarter = kSampleSide / 4;
    EXPECT_GT(Sharpness(tilted, middle + quarter, middle, kRadius), kTiltChange * Sharpness(plain, middle + quarter, middle, kRadius))
        << "the right side is not sharper: the drag did not tilt the focus";
    EXPECT_LT(Sharpness(tilted, middle - quarter, middle, kRadius), Sharpness(plain, middle - quarter, middle, kRadius) / kTiltChange)
        << "the left side is not blurrier: the drag did not tilt the focus";
}

} // namespace
} // namespace kvtest
