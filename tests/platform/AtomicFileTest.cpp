/*
 * Checks that WriteFileAtomically either puts the whole new content at a path or leaves the
 * earlier file and its folder as they were. The tests list their temporary folder through Entries,
 * so a leftover temporary file shows up as an extra name. Failures are provoked with unusable
 * paths and with a file-size limit that stops a write midway. The umask, the limit and the signal
 * handler belong to the whole process, so they are put back before the outcome of the write is
 * checked.
 */
#include "platform/AtomicFile.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/TestFiles.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

// Sorted because directory_iterator gives no particular order. Names that start with a dot are
// listed too, so a hidden temporary file cannot go unnoticed.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path)
{
    // Zeroed so that a failed stat, which only records a failure here, yields mode 0 instead of an
    // indeterminate value. The mask drops the file type and keeps the permission, setuid, setgid
    // and sticky bits.
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

bool Write(const std::string& path, const std::string& text, std::string* error = nullptr)
{
    return WriteFileAtomically(path, text.data(), text.size(), error);
}

TEST(AtomicFile, CreatesANewFileWithTheUmaskApplied)
{
    std::string folder = kvtest::MakeTempDir("atomic");
    std::string path = folder + "/new.txt";
    // A fixed umask makes the expected mode independent of the user's own: 0666 without the bits
    // of 027 is 0640.
    mode_t previous = umask(027);
    bool written = Write(path, "fresh");
    umask(previous);
    ASSERT_TRUE(written);
    EXPECT_EQ(kvtest::ReadFileText(path), "fresh");
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"new.txt"});
}

// A name at the file system's limit is legal: its temporary, a dot and six characters longer,
// is shortened at a character boundary rather than refused as too long.
TEST(AtomicFile, ANameOfTheLongestLengthIsWritten)
{
    std::string folder = kvtest::MakeTempDir("atomic");
    std::string name;
    // Stops at 250 bytes, 125 characters, because one more would make 252. With ".txt" the name
    // has 254 bytes, and a temporary name seven longer would have 261, over the usual limit of
    // 255.
    while (name.size() + 2 <= 251)
        name += "\xC3\xA9"; // é, two bytes each
    name += ".txt";
    ASSERT_EQ(name.size(), 254u);
    std::string error;
    ASSERT_TRUE(Write(folder + "/" + name, "long", &error)) << error;
    EXPECT_EQ(kvtest::ReadFileText(folder + "/" + name), "long");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{name});
}

TEST(AtomicFile, ReplacesContentAndKeepsTheMode)
{
    std::string folder = kvtest::MakeTempDir("atomic");
    std::string path = folder + "/prefs.plist";
    kvtest::WriteFileText(path, "old content that is longer than the new one");
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);

    std::string big(3 << 20, 'x'); // several write() calls' worth
    // The odd last byte shows up a loop that writes the start of the buffer again for each chunk;
    // with x alone the result would look right.
    big.back() = 'y';
    ASSERT_TRUE(Write(path, big));
    EXPECT_EQ(kvtest::ReadFileText(path), big);
    // Writing zero bytes must still replace the file and not count as nothing to do.
    ASSERT_TRUE(Write(path, ""));
    EXPECT_EQ(kvtest::ReadFileText(path), "");
    // The 0600 set above has to survive both replacements, although each puts new content in
    // place.
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"prefs.plist"});
}

// One way to make a write fail. The reason is a part of the expected error text, and all rows but
// the last use the C library's own wording for the system error.
struct FailureCase {
    const char* name;
    // Makes the situation inside `folder` and answers the path to write.
    std::function<std::string(const std::string& folder)> prepare;
    const char* reason;
};

TEST(AtomicFile, FailureLeavesEverythingAsItWas)
{
    const FailureCase cases[] = {
        {"folder missing", [](const std::string& folder) { return folder + "/gone/file.txt"; },
         "No such file or directory"},
        {"target is a folder",
         [](const std::string& folder) {
             fs::create_directory(folder + "/target");
             kvtest::WriteFileText(folder + "/target/inside.txt", "inside");
             return folder + "/target";
         },
         "Is a directory"},
        {"folder is a regular file",
         [](const std::string& folder) {
             kvtest::WriteFileText(folder + "/plain", "plain");
             return folder + "/plain/file.txt";
         },
         "Not a directory"},
        {"path ends in a slash", [](const std::string& folder) { return folder + "/"; },
         "does not name a file"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = kvtest::MakeTempDir("atomic");
        kvtest::WriteFileText(folder + "/original.txt", "original bytes");
        std::string path = c.prepare(folder);
        // Taken after prepare, so that what the case itself creates, such as the folder "target",
        // counts as the state to be preserved.
        std::vector<std::string> before = Entries(folder);

        std::string error;
        EXPECT_FALSE(Write(path, "replacement", &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(Entries(folder), before); // no temporary file left behind
        EXPECT_EQ(kvtest::ReadFileText(folder + "/original.txt"), "original bytes");
    }
}

// A write that stops half way (here at the file-size limit) must not reach the original.
TEST(AtomicFile, FailedWriteKeepsTheOriginalByteIdentical)
{
    std::string folder = kvtest::MakeTempDir("atomic");
    std::string path = folder + "/settings.plist";
    // The length keeps the embedded NUL: 8 + 1 + 5 + 1 = 15 bytes.
    const std::string original("original\0bytes\xFF", 15);
    kvtest::WriteFileText(path, original);

    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    // Only the soft limit is lowered; the hard one stays, so the process may raise the soft limit
    // again afterwards. Of the 5000 bytes written below, at most 1000 fit.
    small.rlim_cur = 1000;
    // By default SIGXFSZ ends the process. Once it is ignored, the write past the limit fails with
    // EFBIG, which is the "File too large" expected below.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    bool written = Write(path, std::string(5000, 'n'), &error);
    // Lifted before any expectation runs, since the limit would also cut off other files this
    // process writes, such as a test report.
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot write the temporary file: File too large"), std::string::npos)
        << error;
    EXPECT_EQ(kvtest::ReadFileText(path), original);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"settings.plist"});
}

} // namespace
} // namespace plat
