// GET_SETTINGS carried out in this process with the palette answered by its buttons, headless
// and as a real window: the answer, the session values, the editor's launch and the failures.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../dialog/DialogTestSupport.h"
#include "ConduitFakes.h"
#include "LaunchProxyFixture.h"
#include "conduit/KVLaunchProxy.h"
#include "shared/KVSessionPrefs.h"
#include "shared/LumakErrors.h"
#include "support/TestFiles.h"
#include "ui/TestScript.h"

namespace kvtest {
namespace {

// The palette answered by a click on one of its buttons, after a look at it.
class PaletteAnswer {
public:
    // Must exist before the request that opens the palette and outlive it. The guard is declared
    // after the script it refers to, so it is released first. The look at the window is queued
    // before the click.
    explicit PaletteAnswer(const char* button) : script_(MakeScript()), guard_(*script_)
    {
        script_->Inspect([](ui::Window& window) {
            EXPECT_TRUE(ShownOnScreen(window, "conduit_get_settings_palette"));
        });
        script_->Click(button);
    }

private:
    std::unique_ptr<ui::TestScript> script_;
    ui::ScopedTestScript guard_;
};

class GetSettingsTest : public LaunchProxyTest {
protected:
    static void SetUpTestSuite() { UseConduitBundle(KV_PALETTE_BUNDLE); }

    void SetUp() override
    {
        // The base fixture is set up first. The answer's folder is new for each test, so the file
        // exists only if the request wrote it.
        LaunchProxyTest::SetUp();
        answer = MakeTempDir("answers") + "/settings.xml";
    }

    std::string answer;
};

TEST_F(GetSettingsTest, AnsweredPaletteWritesTheAnswerAndTheSessionValuesWithoutRelaunchingTheEditor)
{
    FakeCatalogue catalogue;
    FakeEditor editor;
    PaletteAnswer open("OpenButton");
    EXPECT_EQ(Request("GET_SETTINGS", {answer}), 0);
    EXPECT_NE(ReadFileText(answer).find("<SessionID>session-1</SessionID>"), std::string::npos);
    EXPECT_EQ(SessionValue(KVSessionPrefs::kUsePreset), "true");
    EXPECT_EQ(SessionValue(KVSessionPrefs::kShowPluginUI), "false");
    EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "0");
    // With an editor already running there is no launch to wait for, and GET_SETTINGS sends it no
    // script.
    EXPECT_TRUE(Pauses().empty());
    EXPECT_TRUE(editor.Scripts().empty());
}

TEST_F(GetSettingsTest, AnEditorNotRunningIsLaunchedAndWaitedFor)
{
    FakeCatalogue catalogue;
    PaletteAnswer open("OpenButton");
    EXPECT_EQ(Request("GET_SETTINGS", {answer}), 0);
    // No fake editor is made here, so the request finds none running and pauses exactly once.
    EXPECT_EQ(Pauses(), std::vector<double>{KVLaunchProxy::kLaunchPauseSeconds});
}

TEST_F(GetSettingsTest, AFlavourThatCannotBeDrivenEndsWith1005AfterTheAnswer)
{
    FakeCatalogue catalogue;
    for (int flavour : {3, 5}) {
        // Made anew for each flavour, since each request opens a palette that needs its own click.
        PaletteAnswer open("OpenButton");
        StorePaletteSettings(1, flavour, false);
        // Otherwise the answer from flavour 3 would satisfy the check for flavour 5. Removing a
        // file that is not there is no error.
        std::filesystem::remove(answer);
        EXPECT_EQ(Request("GET_SETTINGS", {answer}), 1005) << flavour;
        EXPECT_TRUE(std::filesystem::exists(answer)) << flavour;
        // The answer is written before the flavour is refused, while the session values are still
        // untouched.
        EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "missing") << flavour;
        EXPECT_EQ(SessionValue(KVSessionPrefs::kUsePreset), "missing") << flavour;
    }
}

TEST_F(GetSettingsTest, CancelEndsWith1007AndLogsNothing)
{
    FakeCatalogue catalogue;
    PaletteAnswer cancel("CancelButton");
    EXPECT_EQ(Request("GET_SETTINGS", {answer}), 1007);
    EXPECT_FALSE(std::filesystem::exists(answer));
    // A vanished catalogue ends with 1007 too, but leaves an alert in the log; a cancelled palette
    // leaves no such entry.
    EXPECT_EQ(LogCount("Event (1007)"), 0) << ReadFileText(LumakErrors::LogPath());
    EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "missing");
}

TEST_F(GetSettingsTest, TheCatalogueGoneAfterThePaletteAlertsAndWritesNoAnswer)
{
    // No fake catalogue is made, so the palette is answered with Open and the request still fails.
    PaletteAnswer open("OpenButton");
    EXPECT_EQ(Request("GET_SETTINGS", {answer}), 1007);
    EXPECT_FALSE(std::filesystem::exists(answer));
    EXPECT_EQ(LogCount(kCatalogueGoneAlert), 1);
    EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "missing");
}

} // namespace
} // namespace kvtest
