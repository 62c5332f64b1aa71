// What a person meets on a first run, driven from outside the real programs: the shipped welcome
// page and its show-again choice, the dialog's Cancel button, the photo's name in the title, and a
// silent apply from the preset window that shows no dialog and times each file.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "EndToEndTest.h"
#include "MainDialogDriver.h"
#include "support/TestFiles.h"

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

    static void InstallWelcomePage()
    {
        const std::filesystem::path page = "Lumak Works/Kestrovane 2/Welcome/index.html";
        const std::filesystem::path installed = std::filesystem::path(std::getenv("KESTROVANE_SHARE_DIR")) / page;
        std::filesystem::create_directories(installed.parent_path());
        std::filesystem::copy_file(std::filesystem::path(KV_STAGE_SHARE_DIR) / page, installed,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    std::string folder_;
};

TEST_F(FirstRunTest, TheWelcomePageShowsTheShippedTextAndUntickedDoesNotComeBack)
{
    InstallWelcomePage();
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
