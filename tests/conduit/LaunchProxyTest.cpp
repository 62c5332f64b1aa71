// The conduit's requests without the palette, carried out in this process against an image editor
// and a catalogue that take requests here too: the session values, the scripts sent, the
// hand-back and the result codes. Without a display, alerts only go to the log.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/time.h>

#include "ConduitFakes.h"
#include "LaunchProxyFixture.h"
#include "conduit/KVLaunchProxy.h"
#include "shared/KVSessionPrefs.h"
#include "shared/LumakErrors.h"
#include "support/TestFiles.h"
#include "support/WaitUntil.h"

namespace kvtest {
namespace {

// The bundle and the clock are set once for the suite, before the base class's SetUp runs for the
// first test.
class ConduitRequestTest : public LaunchProxyTest {
protected:
    static void SetUpTestSuite() { UseConduitBundle(KV_PALETTE_BUNDLE); }
};

// ---- PROCESS_IMAGE

TEST_F(ConduitRequestTest, ProcessImageWritesTheSessionValuesBeforeTheFirstScriptAndEndsWithState3)
{
    FakeCatalogue catalogue;
    std::vector<std::string> seen;
    // The values are copied only at the first script, which proves they were written before the
    // editor was addressed. Reading them after the run would show the final state 3 instead of 1.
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
    // First the open script, then the one that plays the event. The fake records only the
    // JavaScript, without the lines that address the application.
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0], "open(File('" + KVLaunchProxy::ImageURL(image) + "'));");
    EXPECT_NE(scripts[1].find("stringIDToTypeID('com.lumakworks.Kestrovane2')"), std::string::npos);
    EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "3");
    EXPECT_GE(catalogue.Activations(), 1);
}

TEST_F(ConduitRequestTest, ProcessImageOpensAsTheStoredEditTargetAsks)
{
    FakeCatalogue catalogue;
    FakeEditor editor;
    // The first value is the edit target and the second the editor flavour. Target 2 opens the
    // file as a smart object, so the script sets that flag instead of using the plain open call.
    StorePaletteSettings(2, 4, false);
    EXPECT_EQ(ProcessImage(image), 0);
    ASSERT_FALSE(editor.Scripts().empty());
    EXPECT_NE(editor.Scripts()[0].find("desc1.putBoolean( idsmartObject, true );"), std::string::npos);
}

TEST_F(ConduitRequestTest, AFailedScriptIsLoggedAndEndsLikeASuccessWhileTheCatalogueRuns)
{
    // The editor outlives the inner block but the catalogue does not. The same failing request
    // therefore gives 0 while the catalogue runs and 1007 once it is gone, which shows that the
    // code comes from the end check and not from the script.
    FakeEditor editor([](const std::string&) { return plat::WorkspaceReply{false, "Error: no such file"}; });
    {
        FakeCatalogue catalogue;
        EXPECT_EQ(ProcessImage(image), 0);
        EXPECT_EQ(editor.Scripts().size(), 1u); // the open failed: the event is not played
        EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "3");
        EXPECT_GE(LogCount("Event (1002)"), 1);
        EXPECT_GE(catalogue.Activations(), 1);
    }
    // Without this, the state 3 left by the first request would satisfy the check after the
    // second.
    ClearSessionValues();
    EXPECT_EQ(ProcessImage(image), 1007);
    EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "3");
    // The log is not cleared in between, so a count of one also shows that the first request
    // raised no alert.
    EXPECT_EQ(LogCount(kCatalogueGoneAlert), 1);
}

TEST_F(ConduitRequestTest, ShowUIEndsCancelledOnlyWhenTheEditorWroteState4)
{
    FakeCatalogue catalogue;
    std::atomic<bool> cancel{false};
    FakeEditor editor([&](const std::string& javascript) {
        // Only the script that plays the event is answered with a cancel; the open script before
        // it leaves the state alone.
        if (cancel && javascript.find("executeAction(appID") != std::string::npos) {
            KVSessionPrefs prefs;
            prefs.putInt(KVSessionPrefs::kSessionState, KVSessionPrefs::kStateCancelled);
            prefs.synchronize();
        }
        return plat::WorkspaceReply{true, "undefined"};
    });
    EXPECT_EQ(ProcessImage(image, true), 0);
    // The catalogue runs throughout, so the 1007 below can only come from the cancelled state. The
    // same state without the show-UI flag still gives 0, and in the end 3 replaces the 4 that the
    // editor wrote.
    cancel = true;
    EXPECT_EQ(ProcessImage(image, false), 0); // only the show-UI flag reads the state
    EXPECT_EQ(ProcessImage(image, true), 1007);
    EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "3");
}

TEST_F(ConduitRequestTest, AnImagePathNamingNoReadableFileSendsNoScript)
{
    FakeCatalogue catalogue;
    FakeEditor editor;
    const std::string folder = MakeTempDir("not-a-file");
    // A missing file, a folder that exists but is no file, and an empty path. The result stays 0
    // because the catalogue runs, so the log is the only sign of the refusal. It is cleared on
    // each pass to count for one path at a time.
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

TEST_F(ConduitRequestTest, AnImageURLOverTheLimitIsRefusedBeforeTheEditorIsAddressed)
{
    FakeCatalogue catalogue;
    FakeEditor editor;
    std::string deep = MakeTempDir("deep");
    // Each pass adds 201 bytes and creates that folder, until the path alone reaches the limit.
    // The image really exists at the end, so the refusal is due to the length and not to a missing
    // file. Names of 200 bytes stay below the usual limit of 255 for one path component.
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

TEST_F(ConduitRequestTest, AFlavourThatCannotBeDrivenIsOnlyLoggedInProcessImage)
{
    FakeCatalogue catalogue;
    FakeEditor editor;
    // Flavour 5 is one that FindApplicationPath answers with 1005. That code reaches the log,
    // while the request itself still returns 0.
    StorePaletteSettings(1, 5, false);
    EXPECT_EQ(ProcessImage(image), 0);
    EXPECT_TRUE(editor.Scripts().empty());
    EXPECT_GE(LogCount("Event (1005)"), 1);
}

// ---- GET_SETTINGS before the palette

TEST_F(ConduitRequestTest, GetSettingsWithoutAnyEditorInstalledAlertsAndWritesNoAnswer)
{
    // With the catalogue running, the 1007 below comes from the missing editor and not from the
    // end check.
    FakeCatalogue catalogue;
    UninstallEditorFlavours();
    const std::string answer = MakeTempDir("answers") + "/settings.xml";
    EXPECT_EQ(Request("GET_SETTINGS", {answer}), 1007);
    EXPECT_FALSE(std::filesystem::exists(answer));
    EXPECT_EQ(LogCount("No supported version of the image editor is installed"), 1);
    // The request ends before any session value is written, so the state is still as SetUp cleared
    // it.
    EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "missing");
}

// ---- TOUCH_IMAGE and the end check

TEST_F(ConduitRequestTest, TouchImageSetsTheTimesAndEndsWithTheCatalogueCheck)
{
    // Both times are set to second 1000 of the epoch, so any later modification time proves the
    // touch without comparing it with the current time.
    const struct timeval old[2] = {{1000, 0}, {1000, 0}};
    utimes(image.c_str(), old);
    {
        FakeCatalogue catalogue;
        EXPECT_EQ(Request("TOUCH_IMAGE", {image}), 0);
    }
    struct stat info;
    ASSERT_EQ(stat(image.c_str(), &info), 0);
    EXPECT_GT(info.st_mtime, 1000);
    // The catalogue ended with the block above, so the end check raises its alert here, also for
    // an image that does not exist.
    EXPECT_EQ(Request("TOUCH_IMAGE", {image + ".missing"}), 1007);
    EXPECT_EQ(LogCount(kCatalogueGoneAlert), 1);
}

// ---- the editor's launch

TEST_F(ConduitRequestTest, LaunchingPausesOnlyWhenTheEditorIsNotRunning)
{
    std::string path;
    ASSERT_EQ(KVLaunchProxy::FindApplicationPath(4, path), 0);
    {
        FakeEditor editor;
        EXPECT_EQ(KVLaunchProxy::LaunchApplication(path.c_str(), nullptr), 0);
        EXPECT_TRUE(Pauses().empty());
    }
    // The fake editor is gone by now, so the launch is followed by exactly one pause, which the
    // fixture records instead of sleeping.
    EXPECT_EQ(KVLaunchProxy::LaunchApplication(path.c_str(), nullptr), 0);
    EXPECT_EQ(Pauses(), std::vector<double>{KVLaunchProxy::kLaunchPauseSeconds});
}

TEST_F(ConduitRequestTest, FindApplicationPathByFlavour)
{
    // A failed lookup must leave the caller's string alone, whichever code it returns; only the
    // successful one replaces it.
    std::string path = "unchanged";
    for (int flavour : {3, 5, 6, -1})
        EXPECT_EQ(KVLaunchProxy::FindApplicationPath(flavour, path), 1005) << flavour;
    EXPECT_EQ(KVLaunchProxy::FindApplicationPath(2, path), 1016);
    EXPECT_EQ(path, "unchanged");
    EXPECT_EQ(KVLaunchProxy::FindApplicationPath(4, path), 0);
    EXPECT_EQ(path, std::string(getenv("KESTROVANE_APPLICATIONS_DIR")) + "/Adobe Photoshop CS5");
}

// True while this process watches a file through inotify, as its descriptors' information shows.
bool AFileIsWatched()
{
    // Linux keeps one text file per open descriptor here. An inotify descriptor gets an "inotify
    // wd:" line for each watch, so one that has been opened but watches nothing yet does not
    // count.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fdinfo")) {
        std::istringstream info(ReadFileText(entry.path().string()));
        for (std::string line; std::getline(info, line);)
            if (line.rfind("inotify wd:", 0) == 0)
                return true;
    }
    return false;
}

// Three outcomes: 1007 when the time runs out on an untouched file, 0 when the file is deleted
// during the wait, and 1002 when it is already missing at the start.
TEST_F(ConduitRequestTest, WaitForFileModificationEndsAtTheDeletionOrTheTime)
{
    const std::string watched = MakeTempDir("watched") + "/answer";
    WriteFileText(watched, "x");
    EXPECT_EQ(KVLaunchProxy::WaitForFileModification(watched.c_str(), 0.05), 1007);
    // The deletion has to wait for the watch. If it came first, the call below would find no file
    // and return 1002 instead of 0.
    std::thread remover([&] {
        EXPECT_TRUE(WaitUntil(AFileIsWatched));
        std::filesystem::remove(watched);
    });
    EXPECT_EQ(KVLaunchProxy::WaitForFileModification(watched.c_str(), 10.0), 0);
    // Joined before the last check, and because destroying a thread that is still joinable ends
    // the process.
    remover.join();
    EXPECT_EQ(KVLaunchProxy::WaitForFileModification(watched.c_str(), 10.0), 1002);
}

} // namespace
} // namespace kvtest
