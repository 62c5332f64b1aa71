// Runs the tests of one binary with HOME and every XDG_* folder inside a temporary folder of its
// own, so that no test writes outside it and two binaries can run at once.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "support/TestFiles.h"
#include "support/TestMain.h"

namespace kvtest {
namespace {

std::string& RootStorage()
{
    static std::string root;
    return root;
}

bool& SkippedWithoutDisplay()
{
    static bool skipped = false;
    return skipped;
}

class TemporaryHome : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/kvtest-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make the temporary home folder");
        RootStorage() = pattern;
        setenv("HOME", pattern.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
        setenv("XDG_STATE_HOME", (pattern + "/state").c_str(), 1);
        setenv("XDG_CACHE_HOME", (pattern + "/cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (pattern + "/runtime").c_str(), 1);
        setenv("KESTROVANE_SHARE_DIR", (pattern + "/share").c_str(), 1);
        std::filesystem::create_directories(pattern + "/runtime");
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(RootStorage(), ignored);
    }
};

} // namespace

const std::string& TestRoot() { return RootStorage(); }

void NoteSkippedWithoutDisplay() { SkippedWithoutDisplay() = true; }

} // namespace kvtest

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new kvtest::TemporaryHome);
    const int result = RUN_ALL_TESTS();
    return result == 0 && kvtest::SkippedWithoutDisplay() ? kvtest::kSkippedStatus : result;
}
