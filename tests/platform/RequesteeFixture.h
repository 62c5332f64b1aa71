#pragma once
// A test with an applications folder of its own, into which the requestee program (or any other)
// is put under a name; every program launched from it is killed and reaped at the end.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/RunningApplications.h"
#include "support/TestFiles.h"

class RequesteeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = kvtest::MakeTempDir("Applications");
        applications_ = std::make_unique<kvtest::ScopedEnv>("KESTROVANE_APPLICATIONS_DIR", folder_);
    }

    void TearDown() override
    {
        for (const plat::RunningApplication& application : plat::RunningApplications())
            if (application.processID != getpid()) {
                kill(application.processID, SIGKILL);
                waitpid(application.processID, nullptr, 0);
            }
    }

    // A link named `name` in the folder to `target` (the requestee when not given); its path.
    std::string Install(const std::string& name, const std::string& target = KV_REQUESTEE_PROGRAM)
    {
        const std::string path = folder_ + "/" + name;
        std::filesystem::create_symlink(target, path);
        return path;
    }

    std::string folder_;
    std::unique_ptr<kvtest::ScopedEnv> applications_;
};
