// The dialog's menu commands around the launch: the about box, the update check, the welcome page
// on demand and the help files, with the filter bundle's texts and a runner in place of the user.

#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dialog/KVFilterDialogServices.h"
#include "dialog/LumakErrorDialogController.h"
#include "dialog/LumakToolbox.h"
#include "launch/DoAbout.h"
#include "launch/DoCheckUpdate.h"
#include "launch/DoWelcome.h"
#include "launch/LaunchFile.h"
#include "platform/Bundle.h"
#include "shared/KVPreferences.h"
#include "shared/LumakErrors.h"
#include "support/TestFiles.h"
#include "support/WaitUntil.h"
#include "ui/TestScript.h"

namespace {

// Closes every window at once, noting its name, title and texts; ticks the show-again choice as told.
class AnsweringScript {
public:
    // Gives the three windows one common answer. The handlers hold a pointer to this object, so it
    // must outlive the windows shown while it is installed.
    AnsweringScript()
    {
        for (const char* nib : {kLumakAboutBoxName, kLumakUpdateCheckName, kLumakWelcomePageName})
            script_.Always(nib, [this](ui::Window& window) { Answer(window); });
    }

    // The state in which the show-again choice is left; a test sets it before the window opens.
    bool keepShowing = true;
    // The state in which the choice was found, before any click, which tells what the window was
    // opened with.
    bool choiceWhenShown = false;
    // Grows by one entry per answered window, in step with the titles.
    std::vector<std::string> shown;
    std::vector<std::string> titles;
    // Collects over all windows answered, one line per text found, in the order in which the
    // outlets are tried.
    std::string texts;
    std::string page;

private:
    void Answer(ui::Window& window)
    {
        shown.push_back(window.NibName());
        titles.push_back(window.Title());
        // A window need not have all these outlets; those it lacks are skipped, which lets one
        // loop serve all three windows.
        for (const char* outlet : {"_text", "_product", "_version", "_maker"})
            if (ui::Control* text = window.Outlet(outlet))
                texts += text->Text() + "\n";
        if (ui::Control* choice = window.Outlet(kLumakShowAgainName)) {
            choiceWhenShown = choice->Value() != 0.0;
            page = window.Outlet("_page")->Text();
            // A click flips the choice, so it is made only when the current state differs from the
            // wanted one.
            if (choiceWhenShown != keepShowing)
                choice->UserClick();
        }
        // Comes last because it closes the window, and the outlets must be read before that.
        window.Outlet("_ok")->UserClick();
    }

    ui::TestScript script_;
    // Declared after the script because members are built in order and destroyed in reverse: the
    // script exists before it is installed and is still there when it is withdrawn.
    ui::ScopedTestScript scope_{script_};
};

class ToolboxCommandsTest : public ::testing::Test {
protected:
    // Qt needs its one application object before any widget is made, so it is created once for the
    // whole suite.
    static void SetUpTestSuite()
    {
        // The last argument of 0 keeps a platform already chosen in the environment; otherwise the
        // windows are made without a display.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Static, since QApplication keeps referring to the argument count and array for as long
        // as it lives.
        static int argc = 1;
        static char name[] = "test_launch_toolbox";
        static char* argv[] = {name, nullptr};
        // Kept to the end of the process, like a host program's.
        static QApplication* application = new QApplication(argc, argv);
        (void)application;
        ASSERT_NE(plat::Bundle::Open(KV_FILTER_BUNDLE), nullptr);
    }
    void SetUp() override { KVFilterDialogServices::InstallIntoModule(); }
    // Takes the services out again, so that no dialog services stay installed between tests.
    void TearDown() override { KVDialogServices::Install(nullptr); }

    AnsweringScript runner;
};

TEST_F(ToolboxCommandsTest, AboutBoxNamesTheProductItsVersionAndItsMaker)
{
    EXPECT_EQ(DoAbout(), 0);
    EXPECT_EQ(runner.shown, std::vector<std::string>{kLumakAboutBoxName});
    EXPECT_EQ(runner.titles, std::vector<std::string>{"About Kestrovane 2"});
    // The script reads the outlets in the order product, version, maker, so this comparison also
    // pins which text sits in which outlet.
    EXPECT_EQ(runner.texts, "Kestrovane 2\nVersion 2.0.0\nMade by Lumak Works\n");
}

// The argument tells whether the user asked. Without a request the check succeeds silently; with
// one it must explain itself in a window.
TEST_F(ToolboxCommandsTest, TheUpdateCheckSaysItCannotLookWhenAsked)
{
    EXPECT_EQ(DoCheckUpdate(false), 0);
    EXPECT_TRUE(runner.shown.empty());
    EXPECT_EQ(DoCheckUpdate(true), 0);
    EXPECT_EQ(runner.shown, std::vector<std::string>{kLumakUpdateCheckName});
    EXPECT_NE(runner.texts.find("does not use the network"), std::string::npos) << runner.texts;
}

TEST_F(ToolboxCommandsTest, TheWelcomeCommandShowsTheShippedPageWhateverThePreferenceSays)
{
    kvtest::ScopedEnv staged("KESTROVANE_SHARE_DIR", KV_STAGE_SHARE_DIR);
    // Stored as false so that a page which obeyed the preference would not appear. It also makes
    // the choice start unticked, and since the script wants it ticked, it clicks once.
    KVPreferences().putBool(kShowWelcomeDialogKey, false);
    runner.keepShowing = true;
    ShowWelcomeDialog();
    EXPECT_EQ(runner.shown, std::vector<std::string>{kLumakWelcomePageName});
    EXPECT_EQ(runner.titles, std::vector<std::string>{"Welcome to Kestrovane 2"});
    const std::string page = std::string(KV_STAGE_SHARE_DIR) + "/Lumak Works/Kestrovane 2/Welcome/index.html";
    // The window gets the plain path behind the scheme, with the spaces in the folder names left
    // unescaped.
    EXPECT_EQ(runner.page, "file://" + page);
    EXPECT_NE(kvtest::ReadFileText(page).find("Presets"), std::string::npos);
    EXPECT_FALSE(runner.choiceWhenShown) << "the choice starts from the preference";
    // Starts as false, so a true afterwards can only have come from the stored preference.
    bool show = false;
    ASSERT_EQ(KVPreferences().getBool(kShowWelcomeDialogKey, show), 0);
    EXPECT_TRUE(show) << "the user's new choice is stored";

    runner.shown.clear();
    // The preference is true by now, so only this flag can be what keeps the page away. It is
    // global and has to be reset for the tests that follow.
    sDisableWelcome = true;
    DoWelcomeDialog();
    EXPECT_TRUE(runner.shown.empty()) << "disabled at launch";
    sDisableWelcome = false;
}

TEST_F(ToolboxCommandsTest, AWelcomePageThatIsNotInstalledIsLoggedAndNotShown)
{
    // Emptied first, so the messages found below were written by this test.
    LumakErrors::ClearErrorLog();
    const std::string share = kvtest::MakeTempDir("share");
    kvtest::ScopedEnv installed("KESTROVANE_SHARE_DIR", share);
    ShowWelcomeDialog();
    // The first call finds the share folder but no page in it; now the folder itself is missing.
    // The two cases log different messages, and both are looked for in the same log.
    kvtest::ScopedEnv missing("KESTROVANE_SHARE_DIR", share + "/gone");
    ShowWelcomeDialog();
    EXPECT_TRUE(runner.shown.empty());
    const std::string log = kvtest::ReadFileText(LumakErrors::LogPath());
    EXPECT_NE(log.find("no welcome page at \"" + share + "/Lumak Works/Kestrovane 2/Welcome/index.html\""),
              std::string::npos) << log;
    EXPECT_NE(log.find("no welcome page: the machine-wide application-data folder is missing"), std::string::npos)
        << log;
}

// The argument is a text key, not a path. An installed but empty share folder and a missing one
// both give false.
TEST_F(ToolboxCommandsTest, AHelpFileThatIsNotThereIsNotOpened)
{
    const std::string share = kvtest::MakeTempDir("share");
    {
        // The inner scope restores the variable before the second value is set.
        kvtest::ScopedEnv installed("KESTROVANE_SHARE_DIR", share);
        EXPECT_FALSE(LaunchFile("(STR_HELP_FILE_PATH)"));
    }
    kvtest::ScopedEnv missing("KESTROVANE_SHARE_DIR", share + "/gone");
    EXPECT_FALSE(LaunchFile("(STR_HELP_FILE_PATH)"));
}

// Every code an alert can show says in words what went wrong.
TEST_F(ToolboxCommandsTest, EveryAlertCodeHasItsText)
{
    // The code is printed on failure, as the loop would otherwise not tell which text is missing.
    for (long code : {16101L, 16103L, 16104L, 16108L, 1001L, 1002L, 1003L, 1004L, 1005L, 1008L, 1010L, 1011L,
                      1012L, 1016L, 1025L})
        EXPECT_FALSE(LumakErrorText(code, "KVLocalizable").empty()) << code;
}

TEST_F(ToolboxCommandsTest, AFileOfTheApplicationSupportFolderOpensWithTheDefaultApplication)
{
    // A stand-in opener first on PATH writes its arguments, NUL-separated, and renames the file
    // once they are all there.
    const std::string bin = kvtest::MakeTempDir("bin");
    const std::string calls = kvtest::MakeTempDir("calls");
    kvtest::WriteFileText(bin + "/xdg-open", "#!/bin/sh\n"
                                             "printf '%s\\0' \"$@\" > \"$KV_OPENER_LOG/call.tmp\"\n"
                                             "mv \"$KV_OPENER_LOG/call.tmp\" \"$KV_OPENER_LOG/call\"\n");
    // The file must be executable to be found and started through PATH.
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    kvtest::ScopedEnv path("PATH", bin + ":" + std::getenv("PATH"));
    // The script runs as a child process and learns from its inherited environment where to write.
    kvtest::ScopedEnv log("KV_OPENER_LOG", calls);
    const std::string share = kvtest::MakeTempDir("share");
    kvtest::ScopedEnv installed("KESTROVANE_SHARE_DIR", share);
    const std::string page = share + "/Lumak Works/Kestrovane 2/Welcome/index.html";
    std::filesystem::create_directories(share + "/Lumak Works/Kestrovane 2/Welcome");
    kvtest::WriteFileText(page, "<html></html>");

    ASSERT_TRUE(LaunchFile("(STR_WELCOME_HTML_PATH)"));
    // The opener runs as a process of its own, so its file may appear only after LaunchFile has
    // returned.
    kvtest::WaitUntil([&] { return std::filesystem::exists(calls + "/call"); });
    // One path followed by one NUL means a single argument. The path contains spaces, and
    // splitting it there would leave further NULs inside the text.
    EXPECT_EQ(kvtest::ReadFileText(calls + "/call"), page + std::string(1, '\0'));
}

} // namespace
