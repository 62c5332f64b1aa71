// What a person meets on a first run, driven from outside the real programs: the shipped welcome
// page and its show-again choice, the dialog's Cancel button, the photo's name in the title, and a
// silent apply from the preset window that shows no dialog and times each file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "EndToEndTest.h"
#include "MainDialogDriver.h"
#include "platform/OpenWithDefaultApp.h"
#include "support/TestFiles.h"
#include "support/WaitUntil.h"

namespace kvtest {
namespace {

// The welcome page's show-again box and OK button, from its window's lower corners.
constexpr WindowPoint kShowAgainFromBottomLeft{17, 23};
constexpr WindowPoint kOKFromBottomRight{52, 23};

class FirstRunTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        folder_ = MakeTempDir("files");
    }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // The pages of the build's stage (the welcome page, the help pages), installed as a package would.
    static std::filesystem::path InstallPages(const std::string& pages)
    {
        const std::filesystem::path folder = std::filesystem::path("Lumak Works/Kestrovane 2") / pages;
        const std::filesystem::path installed = std::filesystem::path(std::getenv("KESTROVANE_SHARE_DIR")) / folder;
        std::filesystem::create_directories(installed);
        std::filesystem::copy(std::filesystem::path(KV_STAGE_SHARE_DIR) / folder, installed,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        return installed;
    }

    std::string folder_;
};

TEST_F(FirstRunTest, TheWelcomePageShowsTheShippedTextAndUntickedDoesNotComeBack)
{
    InstallPages("Welcome");
    auto first = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", Path("first.jpg")});
    const XWindowId welcome = WaitForWindow(*first, "^Welcome to Kestrovane 2$");
    ASSERT_NE(welcome, 0u) << first->Errors();
    const plat::RasterImage page = Screenshot(welcome, "endtoend-welcome-page");
    const std::optional<ScreenRect> frame = display_.Frame(welcome);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(XdotoolInput::Click(welcome, {kShowAgainFromBottomLeft.x, frame->height - kShowAgainFromBottomLeft.y}));
    ASSERT_TRUE(XdotoolInput::Click(welcome, {frame->width - kOKFromBottomRight.x, frame->height - kOKFromBottomRight.y}));
    const MainDialogDriver dialog(display_, *first);
    ASSERT_TRUE(dialog.Found()) << first->Errors();
    ASSERT_TRUE(dialog.ClickCancel());
    EXPECT_EQ(ExitStatus(*first), 1) << first->Errors();

    auto second = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", Path("second.jpg")});
    const MainDialogDriver again(display_, *second);
    ASSERT_TRUE(again.Found()) << second->Errors();
    EXPECT_TRUE(XdotoolInput::WaitForWindows(second->Pid(), "^Welcome to Kestrovane 2$", std::chrono::seconds(1)).empty())
        << "the unticked page came back";
    ASSERT_TRUE(again.ClickCancel());
    EXPECT_EQ(ExitStatus(*second), 1) << second->Errors();
}

TEST_F(FirstRunTest, CancelEndsWithStatusOneWritesNothingAndSaysCancelledUnderTheTitleOfThePhoto)
{
    SkipWelcomePage();
    auto editor = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", Path("cancelled.jpg")});
    const MainDialogDriver dialog(display_, *editor);
    ASSERT_TRUE(dialog.Found()) << editor->Errors();
    EXPECT_NE(WaitForWindow(*editor, "^Kestrovane 2 - astronaut\\.jpg \\([0-9.]+%\\)$"), 0u);
    Screenshot(dialog.Window(), "endtoend-first-run-dialog");
    ASSERT_TRUE(dialog.ClickCancel());
    EXPECT_EQ(ExitStatus(*editor), 1) << editor->Errors();
    EXPECT_FALSE(std::filesystem::exists(Path("cancelled.jpg")));
    EXPECT_NE(editor->Errors().find("kveditor: cancelled"), std::string::npos) << editor->Errors();
}

// Titles of the dialog's menu bar, from the window's upper left corner.
constexpr WindowPoint kApplicationMenuTitle{40, 10};
constexpr WindowPoint kHelpMenuTitle{232, 10};
// An about box this wide shows its title and its lines whole.
constexpr int kReadableAboutWidth = 300;

// An opener first on PATH that keeps what it was asked to open, one file per call.
std::map<std::string, std::string> RecordingOpener(const std::string& bin, const std::string& calls)
{
    WriteFileText(bin + "/xdg-open", "#!/bin/sh\n"
                                     "printf '%s' \"$1\" > \"$KV_OPENER_LOG/call.tmp\"\n"
                                     "mv \"$KV_OPENER_LOG/call.tmp\" \"$KV_OPENER_LOG/call\"\n");
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    return {{"PATH", bin + ":" + std::getenv("PATH")}, {"KV_OPENER_LOG", calls}};
}

// What the opener was last asked to open, once it was; empty when it was not within the patience.
std::string Opened(const std::string& calls)
{
    const std::string call = calls + "/call";
    WaitUntil([&] { return std::filesystem::exists(call); });
    const std::string target = std::filesystem::exists(call) ? ReadFileText(call) : std::string();
    std::filesystem::remove(call);
    return target;
}

TEST_F(FirstRunTest, TheAboutBoxIsReadableAndHelpOpensTheInstalledPages)
{
    SkipWelcomePage();
    const std::filesystem::path help = InstallPages("Help");
    const std::string calls = MakeTempDir("calls");
    auto editor = Start({KV_PROGRAM_KVEDITOR, "run", SamplePhoto(), "-o", Path("help.jpg")},
                        RecordingOpener(MakeTempDir("bin"), calls));
    const MainDialogDriver dialog(display_, *editor);
    ASSERT_TRUE(dialog.Found()) << editor->Errors();

    ASSERT_TRUE(OpenMenu(dialog.Window(), kApplicationMenuTitle, "endtoend-application-menu"));
    ASSERT_TRUE(XdotoolInput::Key("Down"));
    ASSERT_TRUE(XdotoolInput::Key("Return"));
    const XWindowId about = WaitForWindow(*editor, "^About Kestrovane 2$");
    ASSERT_NE(about, 0u) << editor->Errors();
    const plat::RasterImage box = Screenshot(about, "endtoend-about-box");
    EXPECT_GE(static_cast<int>(box.width), kReadableAboutWidth);
    ASSERT_TRUE(display_.RequestClose(about));
    ASSERT_TRUE(XdotoolInput::WaitForWindowsGone(editor->Pid(), "^About", kPatience));

    // Help's first item: the product's help.
    ASSERT_TRUE(OpenMenu(dialog.Window(), kHelpMenuTitle, "endtoend-help-menu"));
    ASSERT_TRUE(XdotoolInput::Key("Down"));
    ASSERT_TRUE(XdotoolInput::Key("Return"));
    const std::string page = Opened(calls);
    EXPECT_EQ(page, (help / "Kestrovane 2 Help.html").string());
    // Its last item, "Find Tutorials Online", opens the installed tutorials page as a file URL.
    ASSERT_TRUE(OpenMenu(dialog.Window(), kHelpMenuTitle, "endtoend-help-menu"));
    ASSERT_TRUE(XdotoolInput::Key("Up"));
    ASSERT_TRUE(XdotoolInput::Key("Return"));
    EXPECT_EQ(Opened(calls), plat::FileURL((help / "Tutorials.html").string()));
    EXPECT_TRUE(std::filesystem::is_regular_file(help / "Tutorials.html"));
    EXPECT_NE(ReadFileText(page).find("<h1>Kestrovane 2 Help</h1>"), std::string::npos);

    ASSERT_TRUE(dialog.ClickCancel());
    EXPECT_EQ(ExitStatus(*editor), 1) << editor->Errors();
}

// The preset window's search field, its second row (the first preset found) and, once a preset is
// chosen, its Apply button from the lower right corner.
constexpr WindowPoint kSearchField{40, 25};
constexpr WindowPoint kFirstFoundPreset{60, 68};
constexpr WindowPoint kApplyFromBottomRight{89, 27};

TEST_F(FirstRunTest, BrowseApplyShowsNoDialogAndTimesEachFile)
{
    // The runs before this one may have made the user's preset folder already: the presets go there.
    const std::filesystem::path userPresets =
        std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Lumak Works" / "Kestrovane 2" / "Presets";
    std::filesystem::create_directories(userPresets);
    std::filesystem::copy(std::filesystem::path(KV_SAMPLES_DIR) / "presets" / "Presets", userPresets,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(SamplePhoto(), Path("one.jpg"));
    std::filesystem::copy_file(SamplePhoto(), Path("two.jpg"));
    auto edit = Start({KV_PROGRAM_KV2_EDIT, "--browse", Path("one.jpg"), Path("two.jpg")});
    const XWindowId presets = WaitForWindow(*edit, "^Kestrovane$");
    ASSERT_NE(presets, 0u) << edit->Errors();
    ASSERT_TRUE(XdotoolInput::Click(presets, kSearchField));
    ASSERT_TRUE(XdotoolInput::Type("Iris"));
    ASSERT_TRUE(XdotoolInput::Click(presets, kFirstFoundPreset));
    Screenshot(presets, "endtoend-browse-preset-window");
    const std::optional<ScreenRect> frame = display_.Frame(presets);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(XdotoolInput::Click(presets, {frame->width - kApplyFromBottomRight.x,
                                              frame->height - kApplyFromBottomRight.y}));
    std::optional<int> status;
    for (auto until = std::chrono::steady_clock::now() + kPatience; !status && std::chrono::steady_clock::now() < until;) {
        EXPECT_TRUE(XdotoolInput::WaitForWindows(edit->Pid(), "^Kestrovane 2", std::chrono::milliseconds(200)).empty())
            << "a dialog showed during the silent apply";
        status = edit->WaitForExit(std::chrono::milliseconds(200));
    }
    ASSERT_EQ(status, 0) << edit->Errors();
    const std::string out = edit->Output();
    const std::regex line(R"(\[(\d)/2\] .* \(preset chosen in the preset window, ([0-9.]+) s\))");
    std::vector<std::string> times;
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
        times.push_back((*it)[2]);
    ASSERT_EQ(times.size(), 2u) << out;
    EXPECT_NE(times[0], times[1]) << "each line gives its own file's time:\n" << out;
}

} // namespace
} // namespace kvtest
