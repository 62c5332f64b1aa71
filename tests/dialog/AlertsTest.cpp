// The error alert, the confirmation and their texts, titles and answers, with the test script in
// place of the user.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../hostbridge/FakeBasicSuite.h"
#include "../shared/StringTableBundle.h"
#include "DialogTestSupport.h"
#include "dialog/DialogNibs.h"
#include "dialog/KVErrorDialog.h"
#include "dialog/LumakConfirmationDialogController.h"
#include "dialog/LumakErrorDialogController.h"
#include "hostbridge/PIUSuites.h"
#include "shared/LumakErrors.h"
#include "support/TestFiles.h"
#include "ui/Builders.h"
#include "ui/QtApplication.h"

namespace {

// Differs from the title the window has when built, "Kestrovane 2 Error", so a title check tells
// which of the two sources was used.
const char* const kPluginName = "Kestrovane 2 (host)";

// The filter's string table, as the alerts look it up.
void OpenStrings()
{
    // Built on the first call and kept until the program ends, so later SetUp calls reuse it. The
    // 1001 and 7 entries are deliberate edge cases: a placeholder text, and a text with percent
    // signs.
    static const auto bundle = kvtest::MakeStringTableBundle(
        "com.lumakworks.Kestrovane2",
        {{"KVLocalizable",
          {{"(STR_ERROR_16104)", "A preset file cannot be read."},
           {"(STR_ERROR_16108)", "There is not enough memory."},
           {"(STR_ERROR_1001)", "ERROR"},
           {"(STR_ERROR_7)", "50%% done, %d left"},
           {"(STR_ERROR_-5)", "Negative."}}}});
}

// What an alert window showed.
struct Shown {
    std::string title;
    std::string code;
    std::string description;
};

// Answers the next alert with OK, noting what it showed.
void AnswerAlert(ui::TestScript& script, std::vector<Shown>& shown, const char* screenshot = nullptr)
{
    // The script runs these steps while the alert is open, since the fields can be read only then.
    // The vector is captured by reference and must outlive the alert.
    script.Inspect([&shown, screenshot](ui::Window& window) {
        shown.push_back({window.Title(), window.Outlet("m_errorCodeTextField")->Text(),
                         window.Outlet("m_errorDescTextField")->Text()});
        if (screenshot) {
            EXPECT_TRUE(kvtest::ShownOnScreen(window, screenshot));
        }
    });
    // Queued after the inspection, so the texts are read before the button closes the window.
    script.Click("_ok");
}

// Puts a fake host behind gSPBasicSuite that offers two suites, enough for an alert to fetch the
// plug-in name as its title. The scripted session answers the windows.
class AlertsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenStrings();
        ui::EnsureApplication();
        // The log outlasts a single test. Clearing it here means the tests that search it find
        // their own entries.
        LumakErrors::ClearErrorLog();
        gSPBasicSuite = &host_.suite;
        // Passes the plain text pointer off as the host's string handle. AsCString below casts it
        // back, so these two fakes must be changed together.
        uiHooks_.GetPluginName = [](SPPluginRef, ASZString* name) -> SPErr {
            *name = reinterpret_cast<ASZString>(const_cast<char*>(kPluginName));
            return 0;
        };
        zString_.AsCString = [](ASZString zstring, char* buffer, uint32_t size, PIBoolean) -> ASErr {
            std::strncpy(buffer, reinterpret_cast<const char*>(zstring), size - 1);
            return 0;
        };
        // Nothing to free: the handle is a pointer to a constant string.
        zString_.Release = [](ASZString) -> ASErr { return 0; };
        // The host is given the address of the table, not a copy, so a test can still replace a
        // function in uiHooks_ after SetUp.
        host_.offered[kPSUIHooksSuite] = &uiHooks_;
        host_.offered[kASZStringSuite] = &zString_;
    }
    void TearDown() override
    {
        // Runs before the host pointer is cleared and before the fake host is destroyed with the
        // fixture.
        PIUSuitesRelease();
        gSPBasicSuite = nullptr;
        // The switch is global. Resetting it here, not in the test that sets it, covers a test
        // that ends early, and later tests can build the alert again.
        ui::SetBuilderFailsForTesting(DialogNibs::kErrorDialog, false);
    }

    kvtest::FakeBasicSuite host_;
    PSUIHooksSuite1 uiHooks_{};
    ASZStringSuite zString_{};
    kvtest::ScriptedSession session_;
    std::vector<Shown> shown_;
};

// A code missing from the table (99999) and one whose entry is just "ERROR" (1001) both give an
// empty description. "%%" becomes "%", while "%d" stays as it is because no argument is filled in.
// With the reminder passed as the table, the reminder itself is the description.
TEST_F(AlertsTest, SetErrorMsgLooksTheCodeUpInTheTable)
{
    struct Row {
        long code;
        const char* table;
        const char* expected;
    };
    for (const Row& row : {Row{16104, "KVLocalizable", "A preset file cannot be read."},
                           Row{1001, "KVLocalizable", ""},
                           Row{99999, "KVLocalizable", ""},
                           Row{7, "KVLocalizable", "50% done, %d left"},
                           Row{-5, "KVLocalizable", "Negative."},
                           Row{16104, kSetErrorMsgReminder, kSetErrorMsgReminder}}) {
        // A new controller for each row, so that a text left by the row before cannot pass for a
        // result.
        LumakErrorDialogController controller;
        controller.SetErrorMsg(row.code, row.table);
        EXPECT_EQ(controller.Description(), row.expected) << row.code;
    }
}

// 0 and -128 answer 0 without a window. -108 and 1002 are both shown as 16108, the memory text,
// and the other codes are shown unchanged.
TEST_F(AlertsTest, DoAlertForLumakErrMapsTheCodes)
{
    struct Row {
        int code;
        int answer;
        const char* codeShown; // null: no alert
    };
    for (const Row& row : {Row{0, 0, nullptr}, Row{-128, 0, nullptr}, Row{-108, 1, "16108"},
                           Row{1002, 1, "16108"}, Row{16104, 1, "16104"}, Row{1001, 1, "1001"}}) {
        shown_.clear();
        // Steps are queued only where an alert is expected; with no window to use them up, they
        // would be left over for the next row.
        if (row.codeShown) {
            AnswerAlert(*session_.script, shown_);
        }
        EXPECT_EQ(KVErrorDialog::DoAlertForLumakErr(row.code), row.answer) << row.code;
        // Must stop the test on a mismatch, since shown_[0] is read next.
        ASSERT_EQ(shown_.size(), row.codeShown ? 1u : 0u) << row.code;
        if (row.codeShown) {
            EXPECT_EQ(shown_[0].code, row.codeShown);
        }
    }
}

TEST_F(AlertsTest, TheAlertShowsTheHostsTitleTheTextAndTheCode)
{
    AnswerAlert(*session_.script, shown_, "error-alert");
    EXPECT_EQ(KVErrorDialog::DoAlert(16104L), 1);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].title, kPluginName);
    EXPECT_EQ(shown_[0].code, "16104");
    EXPECT_EQ(shown_[0].description, "A preset file cannot be read.");
}

TEST_F(AlertsTest, WithoutANameFromTheHostTheWindowKeepsItsTitle)
{
    // A failing name call must leave the title the window was built with.
    uiHooks_.GetPluginName = [](SPPluginRef, ASZString*) -> SPErr { return -1; };
    AnswerAlert(*session_.script, shown_);
    KVErrorDialog::DoAlert(16104L);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].title, "Kestrovane 2 Error");
}

// A host that refuses its suites used to throw out of the alert, into callers without a handler.
TEST_F(AlertsTest, AHostRefusingItsSuitesStillGetsTheAlert)
{
    // Without a basic suite no suite can be acquired at all, which goes further than the failing
    // name call above. The alert must still open, show its code and answer 1.
    gSPBasicSuite = nullptr;
    AnswerAlert(*session_.script, shown_);
    EXPECT_EQ(KVErrorDialog::DoAlert(16104L), 1);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].title, "Kestrovane 2 Error");
    EXPECT_EQ(shown_[0].code, "16104");
}

// The text overload has no number to show, so the code field stays empty.
TEST_F(AlertsTest, AReadyTextShowsNoCode)
{
    AnswerAlert(*session_.script, shown_);
    EXPECT_EQ(KVErrorDialog::DoAlert("The graphics card cannot run the preview."), 1);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].code, "");
    EXPECT_EQ(shown_[0].description, "The graphics card cannot run the preview.");
}

// A cut in the middle of a character used to leave the field empty.
TEST_F(AlertsTest, LongTextsAreCutAtACharacterBoundary)
{
    // 150 two-byte characters make 300 bytes. The expected 254 bytes are 127 whole characters; a
    // cut at 255 would split the next one.
    std::string title;
    for (int i = 0; i < 150; ++i)
        title += "é";
    LumakErrorDialogController controller;
    controller.SetDialogTitle(title.c_str());
    EXPECT_EQ(controller.Title(), title.substr(0, 254));
    // The three-byte sign would bring the text to 1002 bytes. It does not fit whole, so it is
    // dropped whole and the 999 letters remain.
    std::string description(999, 'a');
    description += "€";
    controller.SetErrorDesc(description.c_str());
    EXPECT_EQ(controller.Description(), std::string(999, 'a'));
}

TEST_F(AlertsTest, AnAlertThatCannotBeBuiltIsLoggedAndAnswered)
{
    // The caller gets the same answer, 1, as from an alert that was shown, so the log is the one
    // place where the failure can be seen.
    ui::SetBuilderFailsForTesting(DialogNibs::kErrorDialog, true);
    EXPECT_EQ(KVErrorDialog::DoAlert(16104L), 1);
    const std::string log = kvtest::ReadFileText(LumakErrors::LogPath());
    EXPECT_NE(log.find("LumakErrorDialogMac::init> Failed to load LumakErrorDialog nib\n"), std::string::npos);
    EXPECT_NE(log.find("Event (1002)"), std::string::npos);
}

TEST_F(AlertsTest, WithNobodyToAnswerAnAlertIsLoggedAndAnsweredAtOnce)
{
    // Replaces the session's script with one that has no steps, so nothing would ever press OK.
    // The scope is declared after the script and is therefore undone before the script is
    // destroyed.
    ui::SetTestScript(nullptr);
    std::unique_ptr<ui::TestScript> finished = kvtest::MakeScript();
    ui::ScopedTestScript scope(*finished);
    EXPECT_EQ(KVErrorDialog::DoAlert(16104L), 1);
    EXPECT_NE(kvtest::ReadFileText(LumakErrors::LogPath()).find("A preset file cannot be read. (16104)"),
              std::string::npos);
}

// The default, alternate and other buttons answer 1, 2 and 3. An empty title hides the third
// button, and showing it does not change what the alternate button answers.
TEST_F(AlertsTest, ConfirmationAnswersOneTwoOrThree)
{
    struct Row {
        const char* other;
        const char* press;
        int answer;
    };
    for (const Row& row : {Row{"", "_default", 1}, Row{"", "_alternate", 2}, Row{"Later", "_other", 3},
                           Row{"Later", "_alternate", 2}}) {
        // Noted while the question is open and compared after DoModal returns.
        bool otherShown = false;
        session_.script->Inspect([&](ui::Window& window) {
            otherShown = !window.Outlet("_other")->IsHidden();
            // This row has the third button visible, so its picture shows the full layout.
            if (row.answer == 3) {
                EXPECT_TRUE(kvtest::ShownOnScreen(window, "confirmation"));
            }
        }).Click(row.press);
        LumakConfirmationDialogController question;
        question.SetDialogTitle("Delete the preset \"Soft\"?");
        question.SetDescription("This cannot be undone.");
        question.SetDefaultButtonTitle("Delete");
        question.SetAlternateButtonTitle("Keep");
        question.SetOtherButtonTitle(row.other);
        EXPECT_EQ(question.DoModal(), row.answer) << row.press;
        EXPECT_EQ(otherShown, *row.other != '\0');
    }
}

// The fallback is the alternate answer, the one that "Keep" gives in the test above, so an
// unattended run never confirms a deletion.
TEST_F(AlertsTest, AQuestionNobodyAnswersChangesNothing)
{
    ui::SetTestScript(nullptr);
    std::unique_ptr<ui::TestScript> finished = kvtest::MakeScript();
    ui::ScopedTestScript scope(*finished);
    LumakConfirmationDialogController question;
    question.SetDialogTitle("Delete?");
    EXPECT_EQ(question.DoModal(), LumakConfirmationDialogController::kAlternate);
}

} // namespace
