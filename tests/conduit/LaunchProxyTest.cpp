// The conduit's requests carried out in this process, against an image editor and a catalogue
// that take requests here too: the session values, the scripts sent, the hand-back and the
// result codes. Without a display, alerts only go to the log.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/time.h>

#include "ConduitFakes.h"
#include "automation/KVSessionPrefs.h"
#include "conduit/KVArgList.h"
#include "conduit/KVLaunchProxy.h"
#include "conduit/KVPaletteController.h"
#include "conduit/KVPaletteModel.h"
#include "platform/Bundle.h"
#include "shared/LumakErrors.h"
#include "support/TestFiles.h"
#include "ui/TestScript.h"

namespace kvtest {
namespace {

constexpr const char* kCatalogueGoneAlert = "The catalogue is no longer running";

class LaunchProxyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plat::Bundle::SetMain(plat::Bundle::Open(KV_PALETTE_BUNDLE));
        // Time passes only by the pauses, so that a bounded wait still ends.
        static double now = 0.0;
        KVLaunchProxy::SetClock({[] { return now; },
                                 [](double seconds) {
                                     Pauses().push_back(seconds);
                                     now += seconds;
                                 }});
    }

    static std::vector<double>& Pauses()
    {
        static std::vector<double> pauses;
        return pauses;
    }

    void SetUp() override
    {
        InstallEditorFlavour();
        ClearSessionValues();
        ClearPaletteSettings();
        Pauses().clear();
        image = MakeTempDir("images") + "/photo.tif";
        WriteFileText(image, "an image the fake editor never reads");
        LumakErrors::ClearErrorLog();
    }

    void TearDown() override
    {
        KVArgList::Destroy();
        KVPaletteModel::Destroy();
        KVPaletteController::Destroy();
    }

    static int Request(const char* verb, std::vector<std::string> arguments, bool showUI = false)
    {
        KVArgList::Destroy();
        KVPaletteModel::Destroy();
        KVArgList& list = *KVArgList::SharedInstance();
        list.SetSessionID("session-1");
        list.SetMessage(verb);
        if (std::string(verb) == "PROCESS_IMAGE") {
            list.showUI = showUI;
            list.SetImagePath(arguments.at(0).c_str());
            list.SetPresetPath(arguments.at(1).c_str());
            list.SetSmartObjectImagePath(arguments.at(2).c_str());
        } else if (std::string(verb) == "TOUCH_IMAGE") {
            list.SetImagePath(arguments.at(0).c_str());
        } else {
            list.SetXMLOutputPath(arguments.at(0).c_str());
        }
        return KVLaunchProxy::SharedInstance()->Run();
    }

    int ProcessImage(const std::string& path, bool showUI = false)
    {
        return Request("PROCESS_IMAGE", {path, "/presets/P.kvp", "/images/copy.psd"}, showUI);
    }

    std::string image;
};

// ---- PROCESS_IMAGE

TEST_F(LaunchProxyTest, ProcessImageWritesTheSessionValuesBeforeTheFirstScriptAndEndsWithState3)
{
    FakeCatalogue catalogue;
    std::vector<std::string> seen;
    FakeEditor editor([&](const std::string&) {
        if (seen.empty())
            for (const char* key : {KVSessionPrefs::kShowPluginUI, KVSessionPrefs::kSessionState,
                                    KVSessionPrefs::kSmartObjectFilePath, KVSessionPrefs::kPresetName})
                seen.push_back(SessionValue(key));
        return plat::WorkspaceReply{true, "undefined"};
    });
    EXPECT_EQ(ProcessImage(image, true), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"true", "1", "/images/copy.psd", "/presets/P.kvp"}));
    const std::vector<std::string> scripts = editor.Scripts();
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0], "open(File('" + KVLaunchProxy::ImageURL(image) + "'));");
    EXPECT_NE(scripts[1].find("stringIDToTypeID('com.lumakworks.Kestrovane2')"), std::string::npos);
    EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "3");
    EXPECT_GE(catalogue.Activations(), 1);
}

TEST_F(LaunchProxyTest, ProcessImageOpensAsTheStoredEditTargetAsks)
{
    FakeCatalogue catalogue;
    FakeEditor editor;
    StorePaletteSettings(2, 4, false);
    EXPECT_EQ(ProcessImage(image), 0);
    ASSERT_FALSE(editor.Scripts().empty());
    EXPECT_NE(editor.Scripts()[0].find("desc1.putBoolean( idsmartObject, true );"), std::string::npos);
}

TEST_F(LaunchProxyTest, AFailedScriptIsLoggedAndEndsLikeASuccessWhileTheCatalogueRuns)
{
    FakeEditor editor([](const std::string&) { return plat::WorkspaceReply{false, "Error: no such file"}; });
    {
        FakeCatalogue catalogue;
        EXPECT_EQ(ProcessImage(image), 0);
        EXPECT_EQ(editor.Scripts().size(), 1u); // the open failed: the event is not played
        EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "3");
        EXPECT_GE(LogCount("Event (1002)"), 1);
        EXPECT_GE(catalogue.Activations(), 1);
    }
    ClearSessionValues();
    EXPECT_EQ(ProcessImage(image), 1007);
    EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "3");
    EXPECT_EQ(LogCount(kCatalogueGoneAlert), 1);
}

TEST_F(LaunchProxyTest, ShowUIEndsCancelledOnlyWhenTheEditorWroteState4)
{
    FakeCatalogue catalogue;
    std::atomic<bool> cancel{false};
    FakeEditor editor([&](const std::string& javascript) {
        if (cancel && javascript.find("executeAction(appID") != std::string::npos) {
            KVSessionPrefs prefs;
            prefs.putInt(KVSessionPrefs::kSessionState, KVSessionPrefs::kStateCancelled);
            prefs.synchronize();
        }
        return plat::WorkspaceReply{true, "undefined"};
    });
    EXPECT_EQ(ProcessImage(image, true), 0);
    cancel = true;
    EXPECT_EQ(ProcessImage(image, false), 0); // only the show-UI flag reads the state
    EXPECT_EQ(ProcessImage(image, true), 1007);
    EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "3");
}

TEST_F(LaunchProxyTest, AnImagePathNamingNoReadableFileSendsNoScript)
{
    FakeCatalogue catalogue;
    FakeEditor editor;
    const std::string folder = MakeTempDir("not-a-file");
    for (const std::string& path : {image + ".missing", folder, std::string()}) {
        ClearSessionValues();
        LumakErrors::ClearErrorLog();
        EXPECT_EQ(ProcessImage(path), 0) << path;
        EXPECT_EQ(LogCount("no readable image file"), 1) << path;
        EXPECT_GE(LogCount("Event (1005)"), 1) << path;
        EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "3") << path;
    }
    EXPECT_TRUE(editor.Scripts().empty());
}

TEST_F(LaunchProxyTest, AnImageURLOverTheLimitIsRefusedBeforeTheEditorIsAddressed)
{
    FakeCatalogue catalogue;
    FakeEditor editor;
    std::string deep = MakeTempDir("deep");
    while (deep.size() < KVLaunchProxy::kMaxImageURLBytes) {
        deep += "/" + std::string(200, 'd');
        mkdir(deep.c_str(), 0700);
    }
    const std::string longImage = deep + "/photo.tif";
    WriteFileText(longImage, "image");
    EXPECT_EQ(ProcessImage(longImage), 0);
    EXPECT_TRUE(editor.Scripts().empty());
    EXPECT_EQ(editor.Activations(), 0);
    EXPECT_GE(LogCount("Event (1002)"), 1);
    EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "3");
}

TEST_F(LaunchProxyTest, AFlavourThatCannotBeDrivenIsOnlyLoggedInProcessImage)
{
    FakeCatalogue catalogue;
    FakeEditor editor;
    StorePaletteSettings(1, 5, false);
    EXPECT_EQ(ProcessImage(image), 0);
    EXPECT_TRUE(editor.Scripts().empty());
    EXPECT_GE(LogCount("Event (1005)"), 1);
}

// ---- GET_SETTINGS before the palette

TEST_F(LaunchProxyTest, GetSettingsWithoutAnyEditorInstalledAlertsAndWritesNoAnswer)
{
    FakeCatalogue catalogue;
    UninstallEditorFlavours();
    const std::string answer = MakeTempDir("answers") + "/settings.xml";
    EXPECT_EQ(Request("GET_SETTINGS", {answer}), 1007);
    EXPECT_FALSE(std::filesystem::exists(answer));
    EXPECT_EQ(LogCount("No supported version of the image editor is installed"), 1);
    EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "missing");
}

// ---- GET_SETTINGS with the palette, answered as the user would

// The palette answered by a click on one of its buttons.
class PaletteAnswer {
public:
    explicit PaletteAnswer(const char* button) : guard_(script_) { script_.Click(button); }

private:
    ui::TestScript script_;
    ui::ScopedTestScript guard_;
};

class GetSettingsTest : public LaunchProxyTest {
protected:
    void SetUp() override
    {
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
    EXPECT_TRUE(Pauses().empty());
    EXPECT_TRUE(editor.Scripts().empty());
}

TEST_F(GetSettingsTest, AnEditorNotRunningIsLaunchedAndWaitedFor)
{
    FakeCatalogue catalogue;
    PaletteAnswer open("OpenButton");
    EXPECT_EQ(Request("GET_SETTINGS", {answer}), 0);
    EXPECT_EQ(Pauses(), std::vector<double>{KVLaunchProxy::kLaunchPauseSeconds});
}

TEST_F(GetSettingsTest, AFlavourThatCannotBeDrivenEndsWith1005AfterTheAnswer)
{
    FakeCatalogue catalogue;
    for (int flavour : {3, 5}) {
        PaletteAnswer open("OpenButton");
        StorePaletteSettings(1, flavour, false);
        std::filesystem::remove(answer);
        EXPECT_EQ(Request("GET_SETTINGS", {answer}), 1005) << flavour;
        EXPECT_TRUE(std::filesystem::exists(answer)) << flavour;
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
    EXPECT_EQ(LogCount("Event (1007)"), 0) << ReadFileText(LumakErrors::LogPath());
    EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "missing");
}

TEST_F(GetSettingsTest, TheCatalogueGoneAfterThePaletteAlertsAndWritesNoAnswer)
{
    PaletteAnswer open("OpenButton");
    EXPECT_EQ(Request("GET_SETTINGS", {answer}), 1007);
    EXPECT_FALSE(std::filesystem::exists(answer));
    EXPECT_EQ(LogCount(kCatalogueGoneAlert), 1);
    EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "missing");
}

// ---- TOUCH_IMAGE and the end check

TEST_F(LaunchProxyTest, TouchImageSetsTheTimesAndEndsWithTheCatalogueCheck)
{
    const struct timeval old[2] = {{1000, 0}, {1000, 0}};
    utimes(image.c_str(), old);
    {
        FakeCatalogue catalogue;
        EXPECT_EQ(Request("TOUCH_IMAGE", {image}), 0);
    }
    struct stat info;
    ASSERT_EQ(stat(image.c_str(), &info), 0);
    EXPECT_GT(info.st_mtime, 1000);
    EXPECT_EQ(Request("TOUCH_IMAGE", {image + ".missing"}), 1007);
    EXPECT_EQ(LogCount(kCatalogueGoneAlert), 1);
}

// ---- the editor's launch

TEST_F(LaunchProxyTest, LaunchingPausesOnlyWhenTheEditorIsNotRunning)
{
    std::string path;
    ASSERT_EQ(KVLaunchProxy::FindApplicationPath(4, path), 0);
    {
        FakeEditor editor;
        EXPECT_EQ(KVLaunchProxy::LaunchApplication(path.c_str(), nullptr), 0);
        EXPECT_TRUE(Pauses().empty());
    }
    EXPECT_EQ(KVLaunchProxy::LaunchApplication(path.c_str(), nullptr), 0);
    EXPECT_EQ(Pauses(), std::vector<double>{KVLaunchProxy::kLaunchPauseSeconds});
}

TEST_F(LaunchProxyTest, FindApplicationPathByFlavour)
{
    std::string path = "unchanged";
    for (int flavour : {3, 5, 6, -1})
        EXPECT_EQ(KVLaunchProxy::FindApplicationPath(flavour, path), 1005) << flavour;
    EXPECT_EQ(KVLaunchProxy::FindApplicationPath(2, path), 1016);
    EXPECT_EQ(path, "unchanged");
    EXPECT_EQ(KVLaunchProxy::FindApplicationPath(4, path), 0);
    EXPECT_EQ(path, std::string(getenv("KESTROVANE_APPLICATIONS_DIR")) + "/Adobe Photoshop CS5");
}

TEST_F(LaunchProxyTest, WaitForFileModificationEndsAtTheDeletionOrTheTime)
{
    const std::string watched = MakeTempDir("watched") + "/answer";
    WriteFileText(watched, "x");
    EXPECT_EQ(KVLaunchProxy::WaitForFileModification(watched.c_str(), 0.05), 1007);
    std::thread remover([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::filesystem::remove(watched);
    });
    EXPECT_EQ(KVLaunchProxy::WaitForFileModification(watched.c_str(), 10.0), 0);
    remover.join();
    EXPECT_EQ(KVLaunchProxy::WaitForFileModification(watched.c_str(), 10.0), 1002);
}

} // namespace
} // namespace kvtest
