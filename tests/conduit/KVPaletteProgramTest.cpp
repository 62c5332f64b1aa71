// The built conduit program as the catalogue starts it: its command line, exit statuses, banner
// and log lines, and its single-instance guard.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "ConduitFakes.h"
#include "conduit/KVPaletteMain.h"
#include "platform/Workspace.h"
#include "shared/KVSessionPrefs.h"
#include "shared/LumakErrors.h"
#include "support/TestFiles.h"

namespace kvtest {
namespace {

// Starts the built program as a child process and judges it from outside, by its exit status, its
// log and the session values it leaves. The fixture first installs an editor flavour and clears
// the stored session and palette values, so a run depends on its own arguments. Tests that get as
// far as an image also hold a FakeCatalogue, and HangingEditor keeps one conduit busy while a
// second is started or the first is killed. An exit status keeps the low eight bits of an error
// number, so 1002 becomes 1002 - 768 = 234.
constexpr int kStatusCreateFailed = 234;
// 1005 - 768 = 237, and 1007 below gives 239 in the same way.
constexpr int kStatusArguments = 1005 & 0xFF;
constexpr int kStatusCancelled = 1007 & 0xFF;

std::string Log() { return ReadFileText(LumakErrors::LogPath()); }

// The command line that starts the built program with `arguments`.
std::vector<std::string> ConduitCommand(std::vector<std::string> arguments)
{
    // The program's path becomes argv[0] and is counted by its argument check: an empty list is
    // reported as 1.
    arguments.insert(arguments.begin(), KV_PALETTE_PROGRAM);
    return arguments;
}

ProgramRun RunConduit(std::vector<std::string> arguments) { return RunProgram(ConduitCommand(std::move(arguments))); }

// An editor whose event script hangs until released, as one waiting on its dialog.
class HangingEditor {
public:
    // The handler runs while the test's own thread waits in WaitForScript(), so the mutex guards
    // the shared state; wait_for() gives it up while it sleeps. After twenty seconds the script is
    // answered even without a release.
    HangingEditor()
        : editor_([this](const std::string&) {
              std::unique_lock<std::mutex> lock(mutex_);
              ++arrived_;
              changed_.notify_all();
              changed_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
              return plat::WorkspaceReply{true, "undefined"};
          })
    {
    }
    // Lets a script that still waits be answered before the members go, also when a failed
    // assertion leaves the test early.
    ~HangingEditor() { Release(); }

    // Also true for a script that arrived before the call, since the count stays. False after
    // twenty seconds without one.
    bool WaitForScript()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return arrived_ > 0; });
    }
    // Lasting and repeatable: later scripts no longer wait, and the destructor may call it again.
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    bool released_ = false;
    // Declared last, so it is destroyed first, while the mutex and the condition its handler uses
    // still exist.
    FakeEditor editor_;
};

class KVPaletteProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallEditorFlavour();
        ClearSessionValues();
        ClearPaletteSettings();
        image = MakeTempDir("images") + "/photo.tif";
        WriteFileText(image, "an image the fake editor never reads");
    }

    // Six arguments, which with the program's path make the seven that PROCESS_IMAGE asks for.
    std::vector<std::string> ProcessImageArguments(const std::string& showUI, const std::string& path)
    {
        return {"S1", "PROCESS_IMAGE", showUI, path, "/presets/P.kvp", "/images/copy.psd"};
    }

    std::string image;
};

struct ArgvCase {
    std::vector<std::string> arguments;
    std::string logLine;
};

// The count is checked in two steps: at least 3 before the verb is looked at, then the verb's
// exact number. An unknown verb with enough arguments is reported by name, and verbs are
// case-sensitive.
TEST_F(KVPaletteProgramTest, WrongCommandLinesEndWith237AndTheirLogLine)
{
    const std::string s = "S1";
    const ArgvCase cases[] = {
        {{}, "Incorrect number of arguments! Got 1, should be at least 3"},
        {{s}, "Incorrect number of arguments! Got 2, should be at least 3"},
        {{s, "GET_SETTINGS"}, "Incorrect number of arguments for GET_SETTINGS verb! Got 3, should be 4"},
        {{s, "GET_SETTINGS", "a", "b"}, "Incorrect number of arguments for GET_SETTINGS verb! Got 5, should be 4"},
        {{s, "PROCESS_IMAGE", "true", "a", "b"}, "Incorrect number of arguments for PROCESS_IMAGE verb! Got 6, should be 7"},
        {{s, "PROCESS_IMAGE", "true", "a", "b", "c", "d"},
         "Incorrect number of arguments for PROCESS_IMAGE verb! Got 8, should be 7"},
        {{s, "GET_PRESET_LIST"}, "Incorrect number of arguments for GET_PRESET_LIST verb! Got 3, should be 4"},
        {{s, "GET_PRESET_LIST", "a", "b"}, "Incorrect number of arguments for GET_PRESET_LIST verb! Got 5, should be 4"},
        {{s, "TOUCH_IMAGE"}, "Incorrect number of arguments for TOUCH_IMAGE verb! Got 3, should be 4"},
        {{s, "TOUCH_IMAGE", "a", "b"}, "Incorrect number of arguments for TOUCH_IMAGE verb! Got 5, should be 4"},
        {{s, "get_settings", "a"}, "The verb \"get_settings\" is not valid!"},
        {{s, "NO_SUCH_VERB"}, "The verb \"NO_SUCH_VERB\" is not valid!"},
    };
    // The time has the layout of ctime(), where a one-digit day is padded with a blank.
    const std::regex banner(R"(^============ KVPalette \((Release|Debug)\) Launched \w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}\n)");
    for (const ArgvCase& c : cases) {
        const std::string words = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(RunConduit(c.arguments).status, kStatusArguments) << words;
        const std::string log = Log();
        EXPECT_TRUE(std::regex_search(log, banner)) << words << "\n" << log;
        EXPECT_NE(log.find("KVPalette::main> " + c.logLine + "\n"), std::string::npos) << words << "\n" << log;
    }
}

TEST_F(KVPaletteProgramTest, AnAnswerThatCannotBeWrittenEndsWith234)
{
    const std::string answer = MakeTempDir("answers") + "/missing folder/list.xml";
    EXPECT_EQ(RunConduit({"S1", "GET_PRESET_LIST", answer}).status, kStatusCreateFailed);
    EXPECT_NE(Log().find("Event (1002)"), std::string::npos) << Log();
}

TEST_F(KVPaletteProgramTest, AnAcceptedStartReplacesAFilledLogByTheBanner)
{
    LumakErrors::ClearErrorLog();
    WriteFileText(LumakErrors::LogPath(), std::string(100000, 'x') + "\nan old entry\n");
    // The log is replaced before the command line is checked, so even this start without
    // arguments, which fails, counts as accepted.
    RunConduit({});
    const std::string log = Log();
    EXPECT_EQ(log.rfind("============ KVPalette (", 0), 0u) << log;
    EXPECT_EQ(log.find("an old entry"), std::string::npos);
}

TEST_F(KVPaletteProgramTest, OnlyTheExactTextTrueShowsTheDialog)
{
    FakeCatalogue catalogue;
    for (const auto& [flag, shown] : {std::pair{"TRUE", "false"}, {"1", "false"}, {"true", "true"}, {"", "false"}}) {
        ClearSessionValues();
        // No readable image: nothing is sent to an editor, which does not run here.
        EXPECT_EQ(RunConduit(ProcessImageArguments(flag, image + ".missing")).status, 0) << flag;
        EXPECT_EQ(SessionValue(KVSessionPrefs::kShowPluginUI), shown) << flag;
        EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "3") << flag;
        EXPECT_EQ(LogCount("no readable image file"), 1) << flag;
        EXPECT_GE(LogCount("Event (1005)"), 1) << flag;
    }
}

TEST_F(KVPaletteProgramTest, ASecondStartWhileTheFirstWaitsActivatesTheFirstAndOnlyAddsItsReasonToTheLog)
{
    FakeCatalogue catalogue;
    HangingEditor editor;
    StartedProgram first(ConduitCommand(ProcessImageArguments("true", image)));
    // The second start must come after the first has its lock and registration; a script at the
    // editor shows that it got that far.
    ASSERT_TRUE(editor.WaitForScript());
    const std::optional<plat::RunningApplication> running =
        plat::RunningApplicationWithIdentifier(KVSessionPrefs::kDomain);
    ASSERT_TRUE(running);
    EXPECT_EQ(running->processID, first.pid());
    const std::string logBefore = ReadFileText(LumakErrors::LogPath());

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(RunConduit({"S2", "TOUCH_IMAGE", image}).status, kStatusCancelled);
    // Well below the twenty seconds the first may hang, so the second cannot have waited for it to
    // end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(ReadFileText(LumakErrors::LogPath()),
              logBefore + "KVPalette::main> another conduit is running: it was brought to the front\n");
    // Asks the first conduit, still busy with its script, how often it was brought to the front.
    const std::optional<plat::WorkspaceReply> activations =
        plat::SendRequest(running->requestSocket, {std::string(plat::kActivationsVerb), ""}, std::chrono::seconds(5));
    ASSERT_TRUE(activations);
    EXPECT_EQ(activations->text, "1");

    editor.Release();
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "3");
}

// Without a single-instance lock, or without a registration that other programs reach it by, the
// process has no inter-process connection: 1016 in the log, which it keeps, and status 239.
TEST_F(KVPaletteProgramTest, WithoutALockOrARegistrationTheProgramEndsWith239AndKeepsTheLog)
{
    const std::string notAFolder = MakeTempDir("runtime") + "/file";
    WriteFileText(notAFolder, "the runtime folder's place taken by a file");
    // A lock file fits there, a socket address does not.
    const std::string tooDeepForASocket = MakeTempDir("runtime") + "/" + std::string(100, 'r');
    std::filesystem::create_directories(tooDeepForASocket);
    for (const std::string& runtimeFolder : {notAFolder, tooDeepForASocket}) {
        LumakErrors::ClearErrorLog();
        WriteFileText(LumakErrors::LogPath(), "an old entry\n");
        {
            ScopedEnv runtime("XDG_RUNTIME_DIR", runtimeFolder);
            EXPECT_EQ(RunConduit({"S1", "TOUCH_IMAGE", image}).status, kStatusCancelled) << runtimeFolder;
        }
        const std::string log = Log();
        EXPECT_EQ(log.rfind("an old entry\n", 0), 0u) << log;
        EXPECT_NE(log.find("Event (1016)"), std::string::npos) << log;
        EXPECT_EQ(log.find("Launched"), std::string::npos) << log;
    }
    // The log now belongs to the second folder, where the lock could be made and the registration
    // failed.
    EXPECT_NE(Log().find("The conduit cannot be registered"), std::string::npos) << Log();
}

TEST_F(KVPaletteProgramTest, AKilledConduitsLockBlocksNothing)
{
    FakeCatalogue catalogue;
    {
        HangingEditor editor;
        StartedProgram first(ConduitCommand(ProcessImageArguments("false", image)));
        ASSERT_TRUE(editor.WaitForScript());
        // SIGKILL cannot be caught, so the program gets no chance to give up its lock itself.
        kill(first.pid(), SIGKILL);
        first.Wait();
        editor.Release();
    }
    EXPECT_EQ(RunConduit({"S2", "TOUCH_IMAGE", image}).status, 0);
    EXPECT_EQ(Log().rfind("============ KVPalette (", 0), 0u);
}

TEST(KVPaletteBannerTest, EndsItsLineWhateverTheTime)
{
    // A 64-bit time_t at its largest lies beyond the years a calendar time can hold, so the banner
    // must end its line without a usable date.
    for (time_t launched : {time_t(0), std::time(nullptr), std::numeric_limits<time_t>::max()}) {
        const std::string banner = KVPaletteBanner(launched);
        EXPECT_EQ(banner.rfind("============ KVPalette (", 0), 0u) << banner;
        // The first line break must also be the last character, so the banner is exactly one line.
        EXPECT_EQ(banner.find('\n'), banner.size() - 1) << banner;
    }
}

} // namespace
} // namespace kvtest
