// `kveditor serve` and `kveditor install` as the catalogue conduit meets them: the editor found by
// its application name, scripts sent over its request socket, its end on SIGTERM, and its install
// as the conduit's editor flavour 4.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "conduit/KVPaletteModel.h"
#include "conduit/KVPhotoshopFlavors.h"
#include "editor/EditorInstall.h"
#include "platform/RunningApplications.h"
#include "platform/ScriptRunner.h"
#include "platform/Workspace.h"
#include "support/TestFiles.h"
#include "support/WaitUntil.h"

namespace {

const std::string kFlavorName = KVPhotoshopFlavors::ApplicationName(4);

// The editor started by path with the words given, in this process's environment; not waited for.
pid_t Start(const std::string& path, std::vector<std::string> words = {})
{
    // The path goes in front as argv[0]. The pointers collected below lead into the strings of
    // this vector, so it must not change between that loop and the spawn.
    words.insert(words.begin(), path);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    EXPECT_EQ(posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    return child;
}

// The running application of that name once it takes requests (bounded wait).
std::optional<plat::RunningApplication> WaitForServer(const std::string& name)
{
    std::optional<plat::RunningApplication> running;
    kvtest::WaitUntil([&] {
        running = plat::RunningApplicationNamed(name);
        return running && !running->requestSocket.empty();
    });
    // The wait can run out, so the last state seen is tested again: an application that is
    // registered but has no socket yet counts as not found.
    return running && !running->requestSocket.empty() ? running : std::nullopt;
}

// This works only for a child of this process, as waitpid reaps no other, and the wait has no time
// limit. A result of 0 means that the editor caught the signal and exited by itself; one that the
// signal killed gives -1.
int StopAndWait(pid_t child, int signal = SIGTERM)
{
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

plat::WorkspaceReply Script(const plat::RunningApplication& editor, const std::string& javascript)
{
    const std::optional<plat::WorkspaceReply> reply =
        plat::SendRequest(editor.requestSocket, {std::string(plat::kJavaScriptVerb), javascript}, std::chrono::seconds(20));
    // A missing reply fails the test without ending it: the caller gets a failed reply with the
    // text "no reply" and can still go on to stop the editor.
    EXPECT_TRUE(reply.has_value());
    return reply.value_or(plat::WorkspaceReply{false, "no reply"});
}

class KveditorServeTest : public ::testing::Test {
protected:
    // The folder is new for each test and nothing is put into it, so the editor is started without
    // the plug-ins that the run tests link into theirs.
    void SetUp() override { setenv("KVEDITOR_PLUGINS", kvtest::MakeTempDir("no-plugins").c_str(), 1); }
};

TEST_F(KveditorServeTest, ServesScriptsUnderItsNameUntilSigterm)
{
    const pid_t editor = Start(KV_EDITOR_PROGRAM, {"serve"});
    const std::optional<plat::RunningApplication> running = WaitForServer("kveditor");
    ASSERT_TRUE(running.has_value());
    // This shows that the name belongs to the editor started here and not to another one
    // registered under it.
    EXPECT_EQ(running->processID, editor);

    // No document is open, so the answer is 0 + 40, which shows that the expression was worked out
    // and not just accepted.
    const plat::WorkspaceReply reply = Script(*running, "app.documents.length + 40");
    EXPECT_TRUE(reply.succeeded) << reply.text;
    EXPECT_EQ(reply.text, "40");
    const plat::WorkspaceReply refused = Script(*running, "open(File('http://example.org/a.png'))");
    EXPECT_FALSE(refused.succeeded);
    EXPECT_NE(refused.text.find("file://"), std::string::npos) << refused.text;
    EXPECT_TRUE(plat::ActivateApplication(*running));

    EXPECT_EQ(StopAndWait(editor), 0);
    EXPECT_FALSE(plat::RunningApplicationNamed("kveditor").has_value());
    EXPECT_FALSE(std::filesystem::exists(running->requestSocket));
}

TEST_F(KveditorServeTest, SigtermEndsItWhileAScriptHangs)
{
    // The switch has to be set before the start, because the editor receives the environment as it
    // is at the spawn.
    const kvtest::ScopedEnv hang("KVEDITOR_TEST_HANG_SECONDS", "600");
    const pid_t editor = Start(KV_EDITOR_PROGRAM, {"serve"});
    const std::optional<plat::RunningApplication> running = WaitForServer("kveditor");
    ASSERT_TRUE(running.has_value());
    // The request waits on a thread of its own, which leaves this one free to send the signal. Its
    // limit of 20 seconds keeps the later get() from waiting forever if no answer comes.
    std::future<std::optional<plat::WorkspaceReply>> reply = std::async(std::launch::async, [&] {
        return plat::SendRequest(running->requestSocket, {std::string(plat::kJavaScriptVerb), "1"}, std::chrono::seconds(20));
    });
    EXPECT_EQ(reply.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << "the script hangs";
    EXPECT_EQ(StopAndWait(editor), 0);
    // No reply and a failed reply both pass; only a success would be wrong, as the script was
    // still hanging when the signal was sent.
    const std::optional<plat::WorkspaceReply> answered = reply.get();
    EXPECT_FALSE(answered && answered->succeeded);
    EXPECT_FALSE(plat::RunningApplicationNamed("kveditor").has_value());
}

TEST_F(KveditorServeTest, InstalledItIsFoundAndLaunchedAsTheFlavoursApplication)
{
    const kvtest::ProgramRun install = kvtest::RunProgram({KV_EDITOR_PROGRAM, "install"});
    ASSERT_EQ(install.status, 0) << install.errors;
    const std::string link = plat::FullPathForApplication(kFlavorName);
    ASSERT_EQ(link, plat::ApplicationsFolder() + "/" + kFlavorName);
    // Both sides are resolved, so the link is judged by the file it leads to, and the program's
    // own path may go through links as well.
    EXPECT_EQ(std::filesystem::canonical(link), std::filesystem::canonical(KV_EDITOR_PROGRAM));
    EXPECT_EQ(kvtest::ReadFileText(KVPhotoshopFlavors::PathsFile(4)), link + "\n");
    // Installed again, the link and the file are replaced, not doubled.
    ASSERT_EQ(kvtest::RunProgram({KV_EDITOR_PROGRAM, "install"}).status, 0);
    EXPECT_EQ(kvtest::ReadFileText(KVPhotoshopFlavors::PathsFile(4)), link + "\n");

    // The conduit's script runner launches it through the link, with no arguments, and it serves
    // under the application's name.
    const std::optional<std::string> count = plat::ScriptRunner().Run(
        "tell application \"" + kFlavorName + "\"\nactivate\ndo javascript \"app.documents.length\"\nend tell\n");
    EXPECT_EQ(count, "0");
    const std::optional<plat::RunningApplication> launched = plat::RunningApplicationNamed(kFlavorName);
    ASSERT_TRUE(launched.has_value());
    kill(launched->processID, SIGTERM);
    // Not a child of this process: its registration going is what tells that it ended.
    kvtest::WaitUntil([&] { return !plat::RunningApplicationNamed(kFlavorName); });
    EXPECT_FALSE(plat::RunningApplicationNamed(kFlavorName).has_value());

    // The test switches reach it through the environment.
    const kvtest::ScopedEnv fail("KVEDITOR_TEST_FAIL_SCRIPTS", "1");
    // Nothing but the path is given here, so the editor has to take both the decision to serve and
    // the name to serve under from how it was started.
    const pid_t editor = Start(link);
    const std::optional<plat::RunningApplication> running = WaitForServer(kFlavorName);
    ASSERT_TRUE(running.has_value());
    const plat::WorkspaceReply reply = Script(*running, "1");
    EXPECT_FALSE(reply.succeeded);
    EXPECT_EQ(StopAndWait(editor, SIGINT), 0);
    EXPECT_FALSE(plat::RunningApplicationNamed(kFlavorName).has_value());
}

TEST_F(KveditorServeTest, EachFlavourThatCanBeDrivenIsInstalledAsTheConduitReadsIt)
{
    // Flavour 3 is left out here and appears among the refused values below.
    for (const int flavour : {0, 1, 2, 4}) {
        SCOPED_TRACE(flavour);
        const kvtest::ProgramRun install =
            kvtest::RunProgram({KV_EDITOR_PROGRAM, "install", "--flavor", std::to_string(flavour)});
        ASSERT_EQ(install.status, 0) << install.errors;
        const std::string link = plat::ApplicationsFolder() + "/" + KVPhotoshopFlavors::ApplicationName(flavour);
        EXPECT_EQ(std::filesystem::canonical(link), std::filesystem::canonical(KV_EDITOR_PROGRAM));
        EXPECT_EQ(kvtest::ReadFileText(KVPhotoshopFlavors::PathsFile(flavour)),
                  kveditor::EditorInstall::PathsFileText(flavour, link));
        EXPECT_TRUE(KVPaletteModel::PhotoshopFlavorExists(flavour)) << "the conduit finds it";
    }
    const std::string header = kveditor::EditorInstall::PathsFileText(1, "/x");
    // The path "/x" and its newline take three bytes, which leaves 140 for the rest of the text.
    // The newline is first found at 142, the last of the 143 bytes, so the whole text is a single
    // line.
    EXPECT_EQ(header.size(), 140u + 3u);
    EXPECT_EQ(header.find('\n'), 142u);
    // The cases are a value between the accepted ones, one above them, a missing value, a misspelt
    // option, and 12, which must not be read as 1 or 2. Each has to be answered with the list of
    // accepted values.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"--flavor", "3"}, {"--flavor", "5"}, {"--flavor"}, {"--flavour", "4"}, {"--flavor", "12"}}) {
        std::vector<std::string> command{KV_EDITOR_PROGRAM, "install"};
        command.insert(command.end(), words.begin(), words.end());
        const kvtest::ProgramRun refused = kvtest::RunProgram(command);
        EXPECT_NE(refused.status, 0) << words.back();
        EXPECT_NE(refused.errors.find("0, 1, 2 or 4"), std::string::npos) << refused.errors;
    }
}

TEST_F(KveditorServeTest, AnInstallThatCannotWriteSaysWhyAndFails)
{
    // A plain file stands where a folder is needed, so the folder beneath it cannot be made,
    // whatever rights the user has. The error text has to contain this path.
    const std::string blocker = kvtest::MakeTempDir("blocked") + "/file";
    kvtest::WriteFileText(blocker, "not a folder");
    const kvtest::ScopedEnv folder("KESTROVANE_APPLICATIONS_DIR", blocker + "/Applications");
    const kvtest::ProgramRun install = kvtest::RunProgram({KV_EDITOR_PROGRAM, "install"});
    EXPECT_NE(install.status, 0);
    EXPECT_NE(install.errors.find(blocker), std::string::npos) << install.errors;
}

} // namespace
