/*
 * Checks the error log through the file it leaves behind: when it is created, how entries and
 * banners look, where long text is cut, and what happens when its path holds a link or a FIFO. The
 * tests share the single file at LogPath(), so they cannot run side by side against the same path.
 * The fixture removes the log's folder before each test, and since appending does not bring it
 * back, a test that wants entries first calls ClearErrorLog or ResetErrorLog.
 */
#include "shared/LumakErrors.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/TestFiles.h"

namespace fs = std::filesystem;
using kvtest::ReadFileText;

namespace {

class LumakErrorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts without the log folder.
        fs::remove_all(fs::path(LumakErrors::LogPath()).parent_path());
    }

    static std::string Log() { return ReadFileText(LumakErrors::LogPath()); }
};

// A log without its folder must read as empty: size 0 and a null dump, not an error.
TEST_F(LumakErrorsTest, AppendingNeverCreatesTheFolder)
{
    LumakErrors::LogEntry("lost %d\n", 1);
    LumakErrors::LaunchMessage("no folder", false);
    EXPECT_FALSE(fs::exists(fs::path(LumakErrors::LogPath()).parent_path()));
    EXPECT_EQ(LumakErrors::ErrorLogSize(), 0);
    EXPECT_EQ(LumakErrors::DumpErrorLog(), nullptr);
}

TEST_F(LumakErrorsTest, ClearingCreatesAPrivateFolderAndEmptiesTheLog)
{
    LumakErrors::ClearErrorLog();
    struct stat info;
    ASSERT_EQ(stat(fs::path(LumakErrors::LogPath()).parent_path().c_str(), &info), 0);
    // The mask keeps the permission bits only: the owner has full access, group and others none.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    LumakErrors::LogEntry("something\n");
    LumakErrors::ClearErrorLog();
    EXPECT_EQ(LumakErrors::ErrorLogSize(), 0);
}

// The text given to ResetErrorLog goes in as it is, which the surviving %s proves.
TEST_F(LumakErrorsTest, EntriesHaveTheirFormats)
{
    LumakErrors::ResetErrorLog("start 100%s\n");
    LumakErrors::WriteErrorLogEntry(1002, "/src/a.cpp", 42);
    LUMAK_LOG_ERROR(1005);
    const std::string log = Log();
    // rfind with position 0 can match only at the start, so this tests the beginning of the log.
    EXPECT_EQ(log.rfind("start 100%s\nEvent (1002) on line 42 of /src/a.cpp\n", 0), 0u);
    // The line number is left out on purpose: it is that of the macro call above and moves with
    // edits.
    EXPECT_NE(log.find("Event (1005) on line "), std::string::npos);
    EXPECT_NE(log.find("LumakErrorsTest.cpp\n"), std::string::npos);

    char* dump = LumakErrors::DumpErrorLog();
    ASSERT_NE(dump, nullptr);
    EXPECT_EQ(std::string(dump), log);
    // The dump is a new[] array that belongs to the caller.
    delete[] dump;
}

TEST_F(LumakErrorsTest, BannerIsWrittenUnformatted)
{
    LumakErrors::ClearErrorLog();
    LumakErrors::LaunchMessage("Kestrovane2Filter [Start] 50% %d", true);
    // The day may be padded with a space, hence [ \d]\d. regex_match has to cover the whole log,
    // so the banner must be its only content.
    const std::regex banner(
        R"(===== Kestrovane2Filter \[Start\] 50% %d \(Linux64 \d+\.\d+\.\d+, \w+\) Built )"
        R"(\w{3} [ \d]\d \d{4} \d\d:\d\d:\d\d, Launched \w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}\n)");
    EXPECT_TRUE(std::regex_match(Log(), banner)) << Log();
}

// The log first holds exactly kMaxLogSize bytes, which is not yet above the limit, so the first
// banner is appended. That pushes it over, and the second banner starts afresh.
TEST_F(LumakErrorsTest, BannerClearsOnlyALogAboveTheLimit)
{
    LumakErrors::ClearErrorLog();
    kvtest::WriteFileText(LumakErrors::LogPath(), std::string(LumakErrors::kMaxLogSize, 'x'));
    LumakErrors::LaunchMessage("kept", true);
    EXPECT_GT(LumakErrors::ErrorLogSize(), LumakErrors::kMaxLogSize);

    LumakErrors::LaunchMessage("cleared", true);
    EXPECT_EQ(Log().rfind("===== cleared", 0), 0u);
}

// An entry holds at most 1023 bytes. With 1022 letters and a two-byte character the text is 1024
// long; a cut at 1023 would leave half a character, so the cut falls at 1022.
TEST_F(LumakErrorsTest, LongEntriesAreCutAtACharacterBoundary)
{
    LumakErrors::ClearErrorLog();
    LumakErrors::LogEntry("%s", std::string(2000, 'a').c_str());
    EXPECT_EQ(Log().size(), 1023u);

    LumakErrors::ClearErrorLog();
    // 1022 ASCII bytes then a two-byte character that no longer fits whole.
    LumakErrors::LogEntry("%s\xC3\xA9", std::string(1022, 'a').c_str());
    EXPECT_EQ(Log(), std::string(1022, 'a'));
}

// The line feed counts towards the 1023 bytes: 1021 letters, the two-byte character and the line
// feed make 1024, so the character goes and the line feed stays. The 40 empty lines must survive
// too.
TEST_F(LumakErrorsTest, TextLoggedAsLinesKeepsEveryLineWholeAndTheNextEntryOnALineOfItsOwn)
{
    LumakErrors::ClearErrorLog();
    // Together far longer than one entry; the last line has no line feed, the first is too long
    // for an entry and ends in a two-byte character that no longer fits whole.
    const std::string longLine = std::string(1021, 'a') + "\xC3\xA9";
    LumakErrors::LogLines(longLine + "\n" + std::string(40, '\n') + std::string(600, 'b') + "\n" +
                          std::string(600, 'c'));
    LumakErrors::LogEntry("next entry\n");
    EXPECT_EQ(Log(), std::string(1021, 'a') + "\n" + std::string(40, '\n') + std::string(600, 'b') + "\n" +
                         std::string(600, 'c') + "\nnext entry\n");
}

// The folder must exist before the link can take the log's place. Both the emptying and the
// appending path are tried, and the size must not be that of the link's target, 8 bytes.
TEST_F(LumakErrorsTest, NeverWritesThroughASymbolicLink)
{
    LumakErrors::ClearErrorLog();
    const std::string victim = kvtest::MakeTempDir("victim") + "/precious.txt";
    kvtest::WriteFileText(victim, "precious");
    fs::remove(LumakErrors::LogPath());
    fs::create_symlink(victim, LumakErrors::LogPath());

    LumakErrors::ClearErrorLog();
    LumakErrors::LogEntry("entry\n");
    EXPECT_EQ(ReadFileText(victim), "precious");
    EXPECT_EQ(LumakErrors::ErrorLogSize(), 0);
}

TEST_F(LumakErrorsTest, AFifoAtTheLogsPathNeitherBlocksNorIsWritten)
{
    LumakErrors::ClearErrorLog();
    fs::remove(LumakErrors::LogPath());
    ASSERT_EQ(mkfifo(LumakErrors::LogPath().c_str(), 0600), 0);

    // Runs on a thread of its own because opening a FIFO for writing normally waits for a reader,
    // which would hang the whole test run.
    auto logged = std::async(std::launch::async, [] {
        LumakErrors::LogEntry("entry\n");
        LumakErrors::ClearErrorLog();
        return LumakErrors::ErrorLogSize();
    });
    const bool returned = logged.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // A reader lets a writer stuck in open go on; what it reads is what was written.
    const int reader = open(LumakErrors::LogPath().c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(returned) << "logging waited for a reader of the FIFO";
    // Must come after the reader is opened, or get() could wait forever on a stuck writer.
    EXPECT_EQ(logged.get(), 0);
    // With a reader waiting, still nothing goes into the FIFO.
    LumakErrors::LogEntry("entry with a reader\n");
    char byte = 0;
    // With nothing written, read gives 0 or fails with -1; a result of 1 means a byte got through.
    EXPECT_LE(read(reader, &byte, 1), 0) << "something was written into the FIFO";
    close(reader);
}

// 4 threads × 50 entries make 200, and an entry is 19 bytes with its line feed. The match count
// finds torn entries, the size finds lost or extra bytes; the order between threads is left open.
TEST_F(LumakErrorsTest, EntriesFromSeveralThreadsStayWhole)
{
    LumakErrors::ClearErrorLog();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                LumakErrors::LogEntry("thread %d entry %03d\n", t, i);
        });
    for (auto& thread : threads)
        thread.join();

    const std::string log = Log();
    const std::regex entry(R"(thread \d entry \d{3}\n)");
    EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), entry),
                            std::sregex_iterator()),
              200);
    EXPECT_EQ(log.size(), 200u * 19u);
}

} // namespace
