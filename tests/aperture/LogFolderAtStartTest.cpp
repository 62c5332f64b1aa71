// In an empty home, each program's start makes the log folder, so that the log its error lines
// name exists: what the program and later appends log is there.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/LumakErrors.h"
#include "support/TestFiles.h"

namespace {

struct Program {
    std::vector<std::string> words;
    const char* logs; // what the start itself logs; null for a start that logs nothing
};

TEST(LogFolderAtStart, EachProgramMakesItAndLaterAppendsWriteThere)
{
    const Program programs[] = {
        {{KV_EDIT_PROGRAM, "--help"}, nullptr},
        {{KV_EDITOR_PROGRAM, "open"}, "kveditor> unknown command"},
        {{KV_CATALOGUE_PROGRAM}, nullptr},
        {{KV_PALETTE_PROGRAM}, "Incorrect number of arguments"},
    };
    for (const Program& program : programs) {
        SCOPED_TRACE(program.words.front());
        const std::string state = kvtest::MakeTempDir("state");
        kvtest::ScopedEnv emptyHome("XDG_STATE_HOME", state);
        kvtest::RunProgram(program.words);
        EXPECT_TRUE(std::filesystem::is_directory(state + "/LumakWorks"));
        LumakErrors::LogEntry("a later entry\n");
        const std::string log = kvtest::ReadFileText(LumakErrors::LogPath());
        EXPECT_EQ(LumakErrors::LogPath(), state + "/LumakWorks/LumakLog.txt");
        EXPECT_NE(log.find("a later entry"), std::string::npos) << log;
        if (program.logs) {
            EXPECT_NE(log.find(program.logs), std::string::npos) << log;
        }
    }
}

} // namespace
