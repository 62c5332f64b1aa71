/*
 * Checks how URLs and files reach the desktop's opener without starting a real one. The fixture
 * puts a script named xdg-open first in PATH; it records its arguments in a log directory, and
 * argumentsOfOnlyCall waits for that record and splits it. The opener runs on its own, so a test
 * must wait before it looks.
 */
#include "platform/OpenWithDefaultApp.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestFiles.h"
#include "support/WaitUntil.h"

namespace {

namespace fs = std::filesystem;

// A stand-in opener first in PATH: each call leaves one file with its arguments, NUL-separated.
class OpenWithDefaultAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string script = bin_ + "/xdg-open";
        // Writing to a .tmp name and renaming it afterwards means that a visible call file is
        // complete. The shell's process id keeps the files of several calls apart.
        kvtest::WriteFileText(script, "#!/bin/sh\n"
                                      "printf '%s\\0' \"$@\" > \"$KV_OPENER_LOG/call.$$.tmp\"\n"
                                      "mv \"$KV_OPENER_LOG/call.$$.tmp\" \"$KV_OPENER_LOG/call.$$\"\n");
        fs::permissions(script, fs::perms::owner_all);
    }

    std::vector<fs::path> calls() const
    {
        std::vector<fs::path> done;
        for (const auto& entry : fs::directory_iterator(log_))
            if (entry.path().extension() != ".tmp")
                done.push_back(entry.path());
        return done;
    }

    // The arguments of the only call, once it has finished.
    std::vector<std::string> argumentsOfOnlyCall() const
    {
        // A wait that ends without a call is caught by the size check below.
        kvtest::WaitUntil([&] { return !calls().empty(); });
        std::vector<fs::path> done = calls();
        EXPECT_EQ(done.size(), 1u);
        if (done.size() != 1)
            return {};
        std::string text = kvtest::ReadFileText(done.front().string());
        std::vector<std::string> arguments;
        // Each argument ends with a NUL, so empty arguments and ones with spaces or newlines
        // survive, and text after the last NUL is not counted.
        for (size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos;
             start = end + 1)
            arguments.push_back(text.substr(start, end - start));
        return arguments;
    }

    // The directories must be declared before the two environment entries, because members are
    // initialised in this order and the entries use their paths.
    std::string bin_ = kvtest::MakeTempDir("bin");
    std::string log_ = kvtest::MakeTempDir("log");
    kvtest::ScopedEnv path_{"PATH", bin_ + ":" + std::getenv("PATH")};
    kvtest::ScopedEnv logEnv_{"KV_OPENER_LOG", log_};
};

TEST_F(OpenWithDefaultAppTest, UrlArrivesAsOneUnchangedArgument)
{
    // Holds quotes, a substitution, backquotes and a glob, any of which a shell would change or
    // split if the URL went through one.
    const std::string url = "https://example.org/a b?q='x' \"y\" $(echo injected); `id` * ~";
    ASSERT_TRUE(plat::OpenURL(url));
    EXPECT_EQ(argumentsOfOnlyCall(), std::vector<std::string>{url});
}

TEST_F(OpenWithDefaultAppTest, FileArrivesAsOneArgument)
{
    std::string file = kvtest::MakeTempDir("files") + "/it's a \"file\"; $(x).txt";
    kvtest::WriteFileText(file, "x");
    ASSERT_TRUE(plat::OpenFile(file));
    EXPECT_EQ(argumentsOfOnlyCall(), std::vector<std::string>{file});
}

TEST_F(OpenWithDefaultAppTest, FileStartingWithDashCannotPassForAnOption)
{
    fs::path previous = fs::current_path();
    fs::current_path(kvtest::MakeTempDir("cwd"));
    kvtest::WriteFileText("-x", "x");
    bool opened = plat::OpenFile("-x");
    // Restored before the assertion, since a failing ASSERT_TRUE leaves the test at once and later
    // tests would run in the wrong directory.
    fs::current_path(previous);
    ASSERT_TRUE(opened);
    EXPECT_EQ(argumentsOfOnlyCall(), std::vector<std::string>{"./-x"});
}

TEST_F(OpenWithDefaultAppTest, NonUrlsAndMissingFilesAreRefusedWithoutStartingTheOpener)
{
    // The explicit length 25 keeps the NUL and the tail after it; without it the string would end
    // at the NUL and be a valid URL.
    const std::string notUrls[] = {"",
                                   "no colon",
                                   ":nothing-before",
                                   "1http://digit.first",
                                   "ht tp://space.in.scheme",
                                   "mailto:",
                                   "-x:option",
                                   "https://example.org/\nsecond line",
                                   std::string("https://example.org/\0tail", 25),
                                   "https://example.org/\x7f"};
    for (const std::string& text : notUrls)
        EXPECT_FALSE(plat::OpenURL(text)) << text;
    EXPECT_FALSE(plat::OpenFile(log_ + "/missing"));
    EXPECT_FALSE(plat::OpenFile(""));

    // Only the call below may reach the opener.
    ASSERT_TRUE(plat::OpenURL("x-custom+scheme.v2:ok"));
    // A refused text that had started the opener could show up here as a second call. The scheme
    // also shows that digits, '-', '+' and '.' are allowed after the first letter.
    EXPECT_EQ(argumentsOfOnlyCall(), std::vector<std::string>{"x-custom+scheme.v2:ok"});
}

TEST_F(OpenWithDefaultAppTest, MissingOpenerAnswersFalseAndSaysWhy)
{
    kvtest::ScopedEnv emptyPath("PATH", kvtest::MakeTempDir("empty-bin"));
    // Cleared so that ENOENT can only come from the call below.
    errno = 0;
    EXPECT_FALSE(plat::OpenURL("https://example.org/"));
    EXPECT_EQ(errno, ENOENT);
    // The directory exists, so the refusal is due to the opener and not to a missing file.
    EXPECT_FALSE(plat::OpenFile(log_));
}

// Escaping works on bytes: é is two bytes in UTF-8 and becomes %C3%A9. Slashes stay as they are,
// while a literal % becomes %25 so that decoding gives the path back.
TEST(FileURLTest, EscapesEveryByteAPathMayHoldAndDecodesBack)
{
    struct Case {
        std::string path;
        std::string url;
    };
    const Case cases[] = {
        {"/a/b.html", "file:///a/b.html"},
        {"/Lumak Works/Kestrovane 2/Help/Tutorials.html", "file:///Lumak%20Works/Kestrovane%202/Help/Tutorials.html"},
        {"/50%/#1?x", "file:///50%25/%231%3Fx"},
        {"/é", "file:///%C3%A9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::FileURL(c.path), c.url);
        EXPECT_EQ(plat::PercentDecoded(c.url), "file://" + c.path);
    }
    // "%4a" is the one complete escape, and its lower-case digits give 0x4A, which is J.
    EXPECT_EQ(plat::PercentDecoded("100% %4 %zz %4a"), "100% %4 %zz J") << "a % without two hex digits stays";
}

} // namespace
