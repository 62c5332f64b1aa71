// The applications folder, finding an application in it by name, launching it, and finding the
// running programs by name, identifier and path.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "RequesteeFixture.h"
#include "platform/Workspace.h"
#include "support/TestFiles.h"
#include "support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;

// KESTROVANE_APPLICATIONS_DIR wins over XDG_DATA_HOME, which is used only when the former is
// empty.
TEST(ApplicationsFolderTest, TheVariableElseTheDataFolder)
{
    kvtest::ScopedEnv data("XDG_DATA_HOME", "/somewhere/data");
    {
        kvtest::ScopedEnv unset("KESTROVANE_APPLICATIONS_DIR", "");
        EXPECT_EQ(plat::ApplicationsFolder(), "/somewhere/data/Applications");
        // A relative data folder is passed over, and the path falls back to .local/share below the
        // test root.
        kvtest::ScopedEnv relative("XDG_DATA_HOME", "relative");
        EXPECT_EQ(plat::ApplicationsFolder(), kvtest::TestRoot() + "/.local/share/Applications");
    }
    kvtest::ScopedEnv chosen("KESTROVANE_APPLICATIONS_DIR", "/opt/apps");
    EXPECT_EQ(plat::ApplicationsFolder(), "/opt/apps");
}

class WorkspaceTest : public RequesteeFixture {
protected:
    // Polls until a program of that name is found, because a launched process needs time before it
    // can be. The result is empty if the wait ends first, so callers must check it.
    std::optional<plat::RunningApplication> WaitForRunning(const std::string& name)
    {
        std::optional<plat::RunningApplication> application;
        kvtest::WaitUntil([&] { return (application = plat::RunningApplicationNamed(name)).has_value(); });
        return application;
    }
};

TEST_F(WorkspaceTest, AnApplicationIsAnExecutableOrALinkToOneNamedExactly)
{
    const std::string link = Install("Test Editor");
    const std::string file = folder_ + "/Plain Tool";
    kvtest::WriteFileText(file, "#!/bin/sh\n");
    // The execute bit is what sets this file apart from "Not Executable" below.
    chmod(file.c_str(), 0700);
    kvtest::WriteFileText(folder_ + "/Not Executable", "text");
    std::filesystem::create_directory(folder_ + "/Folder");
    // With mode 0700 the folder has the execute bit too, so a test of permissions alone would
    // accept it.
    chmod((folder_ + "/Folder").c_str(), 0700);
    Install("Dangling", folder_ + "/nothing");
    Install(".Hidden");

    EXPECT_EQ(plat::FullPathForApplication("Test Editor"), link);
    EXPECT_EQ(plat::FullPathForApplication("Plain Tool"), file);
    // Names must match in case and in full, and those with a slash are refused even where the path
    // would lead back to the installed link.
    for (const char* name : {"test editor", "Test", "Not Executable", "Folder", "Dangling", ".Hidden", "",
                             "../Applications/Test Editor", "Sub/Test Editor", "."})
        EXPECT_EQ(plat::FullPathForApplication(name), "") << name;
}

TEST_F(WorkspaceTest, ALaunchedApplicationRunsInItsOwnSessionWithTheEnvironment)
{
    kvtest::ScopedEnv marker("KV_LAUNCH_MARKER", "kept");
    const std::string link = Install("Test Editor");
    std::string error;
    ASSERT_TRUE(plat::LaunchApplication(link, &error)) << error;
    const auto launched = WaitForRunning("Test Editor");
    ASSERT_TRUE(launched.has_value());
    EXPECT_NE(launched->processID, getpid());
    // A process whose session ID equals its own process ID leads that session, so it is detached
    // from the session of the test.
    EXPECT_EQ(getsid(launched->processID), launched->processID);
    // The program is found by the name of its link, yet its path is that of the link's target.
    EXPECT_EQ(launched->executablePath, std::filesystem::canonical(KV_REQUESTEE_PROGRAM).string());
    // The program itself is asked for the variable, which proves that it inherited the environment
    // set above.
    const auto value = plat::SendRequest(launched->requestSocket, {"getenv", "KV_LAUNCH_MARKER"}, kvtest::kPatience);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->text, "kept");

    const auto byIdentifier = plat::RunningApplicationWithIdentifier("com.example.Requestee");
    ASSERT_TRUE(byIdentifier.has_value());
    EXPECT_EQ(byIdentifier->processID, launched->processID);
    // Exactly that program, whatever path leads to it.
    const auto byPath = plat::RunningApplicationWithPath(link);
    ASSERT_TRUE(byPath.has_value());
    EXPECT_EQ(byPath->processID, launched->processID);
    EXPECT_FALSE(plat::RunningApplicationWithPath("/bin/sh").has_value());
    EXPECT_FALSE(plat::RunningApplicationWithPath(folder_ + "/nothing").has_value());
    EXPECT_FALSE(plat::RunningApplicationNamed("Other Editor").has_value());
}

// Failure comes back as false with a message, and the message pointer may be left out, as in the
// last call.
TEST_F(WorkspaceTest, AProgramThatCannotBeStartedIsReported)
{
    std::string error;
    EXPECT_FALSE(plat::LaunchApplication(folder_ + "/nothing", &error));
    EXPECT_NE(error.find("cannot start"), std::string::npos) << error;
    kvtest::WriteFileText(folder_ + "/Not Executable", "text");
    EXPECT_FALSE(plat::LaunchApplication(folder_ + "/Not Executable"));
}

} // namespace
