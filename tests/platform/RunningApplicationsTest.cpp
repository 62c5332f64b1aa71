// The running-application registry: entries of live processes are listed in start order, those of
// ended ones go, and an unsafe folder is refused.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/RunningApplications.h"
#include "support/TestFiles.h"

namespace {

// A child process that registers under `identifier` and waits to be killed; its registration is
// in place when this returns.
pid_t StartRegisteredChild(const std::string& identifier)
{
    // Declared outside the lambda so that the child's copy stays alive after the lambda returns; a
    // local one would withdraw the entry at once. The parent's copy stays null.
    std::unique_ptr<plat::ApplicationRegistration> registration;
    return kvtest::ForkHolder([&] {
        registration = plat::RegisterRunningApplication({identifier, "Helper", "", 0, ""});
        return registration != nullptr;
    });
}

// SIGKILL lets no destructor run, so the child's entry stays behind for the registry to clear. The
// wait matters as well: until it is reaped, a killed child is a zombie and its process ID still
// exists.
void Kill(pid_t child)
{
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

std::vector<std::string> Identifiers()
{
    std::vector<std::string> identifiers;
    for (const plat::RunningApplication& application : plat::RunningApplications())
        identifiers.push_back(application.bundleIdentifier);
    return identifiers;
}

TEST(RunningApplicationsTest, LiveProgramsAreListedInStartOrderAndEndedOnesGo)
{
    const pid_t first = StartRegisteredChild("com.example.First");
    ASSERT_GT(first, 0);
    const pid_t second = StartRegisteredChild("com.example.Second");
    ASSERT_GT(second, 0);
    // Taken while both children live; the checks on the first entry use this copy, and each later
    // `Identifiers()` call reads the registry anew.
    const auto running = plat::RunningApplications();
    ASSERT_EQ(Identifiers(), (std::vector<std::string>{"com.example.First", "com.example.Second"}));
    EXPECT_EQ(running[0].processID, first);
    EXPECT_EQ(running[0].name, "Helper");
    // The child is forked without starting another program, so its executable is this test's own.
    EXPECT_EQ(running[0].executablePath, std::filesystem::canonical("/proc/self/exe").string());

    Kill(first);
    EXPECT_EQ(Identifiers(), (std::vector<std::string>{"com.example.Second"}));
    Kill(second);
    EXPECT_TRUE(Identifiers().empty());
    // The ended processes' entries were removed.
    EXPECT_TRUE(std::filesystem::is_empty(plat::RunningApplicationsFolder()));
}

TEST(RunningApplicationsTest, ARegistrationLastsAsLongAsItsObject)
{
    {
        // Registers the test process itself. It goes on living after the block, so the entry can
        // only vanish through the object's destruction.
        auto registration = plat::RegisterRunningApplication({"com.example.Self", "Self", "", 0, "/tmp/socket"});
        ASSERT_NE(registration, nullptr);
        const auto running = plat::RunningApplications();
        ASSERT_EQ(running.size(), 1u);
        EXPECT_EQ(running[0].processID, getpid());
        EXPECT_EQ(running[0].requestSocket, "/tmp/socket");
    }
    EXPECT_TRUE(Identifiers().empty());
}

TEST(RunningApplicationsTest, AFolderOthersMayWriteIsRefused)
{
    const std::string runtime = kvtest::MakeTempDir("runtime");
    kvtest::ScopedEnv env("XDG_RUNTIME_DIR", runtime);
    const std::string folder = plat::RunningApplicationsFolder();
    ASSERT_FALSE(folder.empty());
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // Asking for the folder's path has also created it, open to its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Opens the existing folder to everybody. Registering must then fail with a reason, and the
    // listing must come back empty.
    chmod(folder.c_str(), 0777);
    std::string error;
    EXPECT_EQ(plat::RegisterRunningApplication({"com.example.Self", "Self", "", 0, ""}, &error), nullptr);
    EXPECT_NE(error.find("not a private folder"), std::string::npos) << error;
    EXPECT_TRUE(plat::RunningApplications().empty());
}

} // namespace
