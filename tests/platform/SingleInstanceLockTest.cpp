// One holder of a name at a time; a killed holder blocks nobody; a folder that cannot be made
// makes the lock unavailable.

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/RunningApplications.h"
#include "platform/SingleInstanceLock.h"
#include "support/TestFiles.h"

namespace {

using Outcome = plat::SingleInstanceLock::Outcome;

std::unique_ptr<plat::SingleInstanceLock> Acquire(std::string_view name, Outcome& outcome)
{
    return plat::SingleInstanceLock::Acquire(name, outcome);
}

// A child process holding the lock of `name` until it is killed; -1 when it could not take it.
pid_t StartHolder(const std::string& name)
{
    // Kept outside the lambda so that the child still holds the lock after the lambda returns,
    // until it is killed. The parent's pointer stays null.
    std::unique_ptr<plat::SingleInstanceLock> lock;
    return kvtest::ForkHolder([&] {
        Outcome outcome;
        lock = Acquire(name, outcome);
        return lock != nullptr;
    });
}

TEST(SingleInstanceLockTest, TheNameIsHeldForTheObjectsLife)
{
    Outcome outcome;
    {
        auto lock = Acquire("KVPalette", outcome);
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(outcome, Outcome::Acquired);
        // Refused even to the process that holds it, so the lock is not merely one between
        // processes.
        EXPECT_EQ(Acquire("KVPalette", outcome), nullptr);
        EXPECT_EQ(outcome, Outcome::HeldElsewhere);
        // Another name is independent. The returned lock is a temporary and is released at the end
        // of this statement.
        EXPECT_NE(Acquire("Other", outcome), nullptr);
        struct stat info {};
        ASSERT_EQ(stat((plat::RunningApplicationsFolder() + "/KVPalette.lock").c_str(), &info), 0);
        // The lock file can be read and written by its owner only.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // The first lock went with its block, so the name can be taken again.
    EXPECT_NE(Acquire("KVPalette", outcome), nullptr);
    EXPECT_EQ(outcome, Outcome::Acquired);
}

TEST(SingleInstanceLockTest, AKilledHolderBlocksNobody)
{
    const pid_t holder = StartHolder("KVPalette");
    ASSERT_GT(holder, 0);
    Outcome outcome;
    EXPECT_EQ(Acquire("KVPalette", outcome), nullptr);
    EXPECT_EQ(outcome, Outcome::HeldElsewhere);
    kill(holder, SIGKILL);
    // `kill` only sends the signal; waiting makes sure the holder has really ended before the next
    // attempt.
    waitpid(holder, nullptr, 0);
    EXPECT_NE(Acquire("KVPalette", outcome), nullptr);
    EXPECT_EQ(outcome, Outcome::Acquired);
}

TEST(SingleInstanceLockTest, AFolderOrFileThatCannotBeMadeIsUnavailable)
{
    // Preset to the opposite, so that `Unavailable` must have been written by the call.
    Outcome outcome = Outcome::Acquired;
    std::string error;
    {
        const std::string notAFolder = kvtest::MakeTempDir("runtime") + "/file";
        // A regular file where the runtime folder should be, so no folder can be made below it.
        kvtest::WriteFileText(notAFolder, "");
        kvtest::ScopedEnv runtime("XDG_RUNTIME_DIR", notAFolder);
        EXPECT_EQ(plat::SingleInstanceLock::Acquire("KVPalette", outcome, &error), nullptr);
        EXPECT_EQ(outcome, Outcome::Unavailable);
        EXPECT_FALSE(error.empty());
    }
    // A folder already has the lock file's name, so "Blocked" can't be opened as a file. The other
    // three are refused for the name itself: "../KVPalette", for one, would lead out of the
    // folder.
    ASSERT_EQ(mkdir((plat::RunningApplicationsFolder() + "/Blocked.lock").c_str(), 0700), 0);
    for (const char* name : {"Blocked", "", "../KVPalette", ".hidden"}) {
        outcome = Outcome::Acquired;
        EXPECT_EQ(plat::SingleInstanceLock::Acquire(name, outcome, &error), nullptr) << name;
        EXPECT_EQ(outcome, Outcome::Unavailable) << name;
    }
}

} // namespace
