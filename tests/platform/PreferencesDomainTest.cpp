/*
 * Tests the preferences functions against real files in a temporary configuration folder, checking
 * both what a caller reads back and what reaches the disk. A value set for a domain first waits in
 * a cache shared by the whole process and gets into the domain's file when Synchronize succeeds,
 * which also brings in what others wrote there meanwhile. The tests watch the two sides apart:
 * CopyAppValue shows the cached view, while the fixture parses the file anew. Since the cache
 * outlives a single test, the fixture empties it before and after each one.
 */
#include "platform/PreferencesDomain.h"

#include <filesystem>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/TestFiles.h"

namespace plat::prefs {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDomain = "com.example.tests";

// Each test gets its own configuration folder and starts like a fresh process.
class PreferencesDomain : public ::testing::Test {
protected:
    // Only the parent folder exists after this; "config" itself is just a name. The first
    // Synchronize therefore has to create it, and a test that writes the file by hand must do so
    // too.
    PreferencesDomain()
        : config_(kvtest::MakeTempDir("prefs") + "/config"), env_("XDG_CONFIG_HOME", config_)
    {
        ResetCacheForTesting();
    }
    // The body runs before the members are destroyed, so the cache is emptied while env_ still
    // points at this test's folder.
    ~PreferencesDomain() override { ResetCacheForTesting(); }

    // Put together without DomainFilePath, which gives the test of that function an independent
    // value to compare with.
    std::string filePath() const { return config_ + "/" + kDomain + ".plist"; }

    // The domain as a fresh process would find it on disk.
    Plist readFile() const
    {
        std::string error;
        Plist root = ReadPlistXml(kvtest::ReadFileText(filePath()), &error);
        // EXPECT and not ASSERT, because GoogleTest's fatal checks cannot be used in a function
        // that returns a value. A caller may thus go on with a root that is no dictionary.
        EXPECT_EQ(root.type(), PlistType::Dictionary) << error;
        return root;
    }

    // Goes past the cache straight to the disk, which is how the tests play the part of another
    // process.
    void writeFile(const Plist& root) const
    {
        fs::create_directories(config_);
        kvtest::WriteFileText(filePath(), WritePlistXml(root));
    }

    // Static, so the thread test can call it from a lambda that captures no fixture. A refused
    // value ends the expression before Synchronize is called.
    static bool SetAndSync(const std::string& key, const Plist& value)
    {
        return SetAppValue(key, value, kDomain) && Synchronize(kDomain);
    }

    std::string config_;
    kvtest::ScopedEnv env_;
};

TEST_F(PreferencesDomain, DomainNamesBecomeFileNames)
{
    // Each entry point has to refuse the same names by itself: no path, no stored value, null on
    // reading and an error text from Synchronize. A slash would lead out of the configuration
    // folder.
    for (const char* bad : {"", ".hidden", "a/b", "/abs"}) {
        EXPECT_FALSE(IsValidDomainName(bad)) << bad;
        EXPECT_EQ(DomainFilePath(bad), "") << bad;
        EXPECT_FALSE(SetAppValue("k", Plist::integer(1), bad)) << bad;
        EXPECT_TRUE(CopyAppValue("k", bad).isNull()) << bad;
        std::string error;
        EXPECT_FALSE(Synchronize(bad, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(DomainFilePath(kDomain), filePath());
    {
        kvtest::ScopedEnv relative("XDG_CONFIG_HOME", "relative/config"); // ignored by the rules
        // With the relative setting ignored, the path falls back to .config in the home folder,
        // which the expectation takes to be the test root.
        EXPECT_EQ(DomainFilePath("d"), kvtest::TestRoot() + "/.config/d.plist");
    }
}

TEST_F(PreferencesDomain, SetCopyRemoveAndSynchronize)
{
    Plist list = Plist::array();
    list.append(Plist::string("one"));
    ASSERT_TRUE(SetAppValue("list", list, kDomain));
    list.append(Plist::string("changed after set")); // the domain holds its own copy
    Plist copy = CopyAppValue("list", kDomain);
    // Plain copies of a Plist array share their elements, so a count of 1 shows that the later
    // append did not reach the domain. The next two lines check the same for the array handed out.
    ASSERT_EQ(copy.count(), 1u);
    copy.append(Plist::string("changed after copy"));
    EXPECT_EQ(CopyAppValue("list", kDomain).count(), 1u);

    EXPECT_FALSE(fs::exists(filePath())); // pending until synchronize
    ASSERT_TRUE(SetAppValue("number", Plist::integer(5), kDomain));
    std::string error;
    ASSERT_TRUE(Synchronize(kDomain, &error)) << error;
    EXPECT_EQ(readFile().get("number"), Plist::integer(5));
    EXPECT_EQ(readFile().get("list").count(), 1u);
    // Synchronize created this folder, so the mode is its choice: 0700, with nothing for group or
    // others.
    EXPECT_EQ(fs::status(config_).permissions() & fs::perms::all, fs::perms::owner_all);

    // A null value stands for removal. It waits like a new value does and takes the key out of the
    // file at the next Synchronize.
    ASSERT_TRUE(SetAppValue("number", Plist(), kDomain));
    EXPECT_TRUE(CopyAppValue("number", kDomain).isNull()); // a pending removal hides the value
    ASSERT_TRUE(Synchronize(kDomain));
    EXPECT_FALSE(readFile().contains("number"));

    // From here the reads must come from the file, which shows that the list and the removal were
    // really written and not just remembered.
    ResetCacheForTesting();
    EXPECT_EQ(CopyAppValue("list", kDomain).count(), 1u);
    EXPECT_TRUE(CopyAppValue("number", kDomain).isNull());
}

TEST_F(PreferencesDomain, RefusesValuesAFileCannotCarry)
{
    EXPECT_FALSE(SetAppValue("", Plist::integer(1), kDomain));
    // XML 1.0 has no way to write control characters such as 0x07, not even as a reference. The
    // same holds for 0x01 in the key below.
    EXPECT_FALSE(SetAppValue("text", Plist::string("bell\a"), kDomain));
    EXPECT_FALSE(SetAppValue("key\x01", Plist::integer(1), kDomain));
    EXPECT_TRUE(CopyAppValue("text", kDomain).isNull());
    // The refused values must not be left pending, or this would fail on them.
    EXPECT_TRUE(Synchronize(kDomain));
}

TEST_F(PreferencesDomain, CacheKeepsDiskValuesUntilSynchronizeAndPendingWins)
{
    Plist onDisk = Plist::dictionary();
    onDisk.set("shared", Plist::integer(1));
    onDisk.set("mine", Plist::string("disk"));
    writeFile(onDisk);

    EXPECT_EQ(CopyAppValue("shared", kDomain), Plist::integer(1)); // loads the domain
    ASSERT_TRUE(SetAppValue("mine", Plist::string("pending"), kDomain));

    onDisk.set("shared", Plist::integer(2)); // another process writes meanwhile
    onDisk.set("theirs", Plist::boolean(true));
    onDisk.set("mine", Plist::string("theirs"));
    writeFile(onDisk);
    // The file now says 2, but the domain was loaded when it said 1, and reads do not go back to
    // the disk.
    EXPECT_EQ(CopyAppValue("shared", kDomain), Plist::integer(1));
    EXPECT_TRUE(CopyAppValue("theirs", kDomain).isNull());
    EXPECT_EQ(CopyAppValue("mine", kDomain), Plist::string("pending"));

    // Merges key by key: "shared" goes from 1 to 2 and "theirs" appears, while "mine" keeps the
    // pending value over the one on disk. Writing the whole cached domain instead would put
    // "shared" back to 1 and lose "theirs".
    ASSERT_TRUE(Synchronize(kDomain));
    EXPECT_EQ(CopyAppValue("shared", kDomain), Plist::integer(2));
    EXPECT_EQ(CopyAppValue("theirs", kDomain), Plist::boolean(true));
    Plist file = readFile();
    EXPECT_EQ(file.get("mine"), Plist::string("pending"));
    EXPECT_EQ(file.get("theirs"), Plist::boolean(true));
}

TEST_F(PreferencesDomain, CacheFollowsTheConfigurationFolder)
{
    ASSERT_TRUE(SetAndSync("where", Plist::string("first")));
    std::string other = kvtest::MakeTempDir("prefs-other");
    kvtest::ScopedEnv moved("XDG_CONFIG_HOME", other);
    // No reset is needed: the cached domain belongs to the folder it was loaded from, so the same
    // name in another folder starts empty.
    EXPECT_TRUE(CopyAppValue("where", kDomain).isNull());
    ASSERT_TRUE(SetAndSync("where", Plist::string("second")));
    // filePath() still uses config_, so this looks at the first folder, which the second write
    // must leave alone.
    EXPECT_EQ(readFile().get("where"), Plist::string("first"));
}

TEST_F(PreferencesDomain, TwoProcessesWritingDifferentKeysKeepBoth)
{
    constexpr int kProcesses = 3;
    constexpr int kRounds = 20;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        // Each child gets its own copy of the still empty cache, so the children can only agree
        // through the file.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool ok = true;
            for (int round = 0; round < kRounds; ++round) {
                std::string key = "p" + std::to_string(p) + ".r" + std::to_string(round);
                // The call stands before "&& ok", so the remaining rounds still run after a
                // failure. The result travels in the exit status, because a check failing in a
                // child would not be counted by the parent.
                ok = SetAndSync(key, Plist::integer(round)) && ok;
            }
            _exit(ok ? 0 : 1); // never back into the test runner
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Plist file = readFile();
    // 3 processes with 20 keys each make 60. A child that read the file, then wrote it back over
    // another's change would leave fewer.
    EXPECT_EQ(file.count(), static_cast<size_t>(kProcesses * kRounds));
    for (int p = 0; p < kProcesses; ++p)
        for (int round = 0; round < kRounds; ++round)
            EXPECT_EQ(file.get("p" + std::to_string(p) + ".r" + std::to_string(round)),
                      Plist::integer(round));
}

TEST_F(PreferencesDomain, ThreadsOfOneProcessShareTheCache)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int round = 0; round < 10; ++round) {
                std::string key = "t" + std::to_string(t) + "." + std::to_string(round);
                EXPECT_TRUE(SetAndSync(key, Plist::integer(round)));
                // Another thread's Synchronize may already have written this key, since pending
                // values are shared too. The value must be readable either way.
                EXPECT_EQ(CopyAppValue(key, kDomain), Plist::integer(round));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(readFile().count(), 40u);
}

TEST_F(PreferencesDomain, CorruptFileIsMovedAsideAndNewSettingsAreKept)
{
    // In turn: XML cut off in the middle, a readable list whose root is an array instead of a
    // dictionary, and an empty file.
    const char* contents[] = {"<plist><dict><key>half", "<plist version=\"1.0\"><array/></plist>",
                              ""};
    for (const char* corrupt : contents) {
        SCOPED_TRACE(corrupt);
        ResetCacheForTesting();
        // Clears the last round's copy, so the check below sees this round's. In the first round
        // there is none, which remove reports without throwing.
        fs::remove(config_ + "/" + kDomain + ".plist.corrupt");
        fs::create_directories(config_);
        kvtest::WriteFileText(filePath(), corrupt);

        EXPECT_TRUE(CopyAppValue("anything", kDomain).isNull());
        EXPECT_TRUE(Synchronize(kDomain)); // nothing to write: the file is left alone
        EXPECT_EQ(kvtest::ReadFileText(filePath()), corrupt);

        std::string error;
        // A pending key is what makes the difference: now the file must be rewritten, so its old
        // content is first kept, unchanged, under the ".corrupt" name.
        ASSERT_TRUE(SetAppValue("fresh", Plist::boolean(true), kDomain));
        ASSERT_TRUE(Synchronize(kDomain, &error)) << error;
        EXPECT_EQ(kvtest::ReadFileText(filePath() + ".corrupt"), corrupt);
        EXPECT_EQ(readFile().get("fresh"), Plist::boolean(true));
    }
}

// One way to make writing fail and the step that undoes it. Both functions get the configuration
// folder and the domain file's path.
struct WriteFailure {
    const char* name;
    std::function<void(const std::string& config, const std::string& file)> break_;
    std::function<void(const std::string& config, const std::string& file)> mend;
};

TEST_F(PreferencesDomain, FailedSynchronizeKeepsKeysPending)
{
    const WriteFailure cases[] = {
        {"folder below a regular file",
         [](const std::string& config, const std::string&) {
             fs::create_directories(fs::path(config).parent_path());
             kvtest::WriteFileText(config, "a regular file");
         },
         [](const std::string& config, const std::string&) { fs::remove(config); }},
        {"domain file is a folder",
         [](const std::string&, const std::string& file) { fs::create_directories(file); },
         [](const std::string&, const std::string& file) { fs::remove(file); }},
    };
    for (const WriteFailure& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCacheForTesting();
        std::string config = kvtest::MakeTempDir("failing") + "/config";
        kvtest::ScopedEnv env("XDG_CONFIG_HOME", config);
        // Asked for after the variable is set, so the path lies in this round's folder and not in
        // the fixture's.
        std::string file = DomainFilePath(kDomain);
        c.break_(config, file);

        ASSERT_TRUE(SetAppValue("kept", Plist::integer(7), kDomain));
        std::string error;
        EXPECT_FALSE(Synchronize(kDomain, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(CopyAppValue("kept", kDomain), Plist::integer(7));

        c.mend(config, file);
        // Nothing is set again after the mending, so the 7 in the file can only come from the key
        // that stayed pending.
        ASSERT_TRUE(Synchronize(kDomain, &error)) << error;
        EXPECT_EQ(ReadPlistXml(kvtest::ReadFileText(file)).get("kept"), Plist::integer(7));
    }
}

// A stored value with the result and the validity expected from each of the two getters. Where a
// read is not valid, the expected result is false or 0.
struct ReadCase {
    const char* name;
    Plist value;
    bool boolValid;
    bool boolValue;
    bool intValid;
    int64_t intValue;
};

TEST_F(PreferencesDomain, BooleanAndIntegerReadsConvert)
{
    // Numbers are true when not zero, so 0.5 is true although it truncates to the integer 0, and
    // 1e30 is true but fits no 64-bit integer. A string must match as a whole: "42" is an integer
    // but no boolean, "42abc" is neither.
    const ReadCase cases[] = {
        {"missing", Plist(), false, false, false, 0},
        {"true", Plist::boolean(true), true, true, false, 0},
        {"false", Plist::boolean(false), true, false, false, 0},
        {"integer 0", Plist::integer(0), true, false, true, 0},
        {"integer -3", Plist::integer(-3), true, true, true, -3},
        {"integer max", Plist::integer(INT64_MAX), true, true, true, INT64_MAX},
        {"real 0.5", Plist::real(0.5), true, true, true, 0},
        {"real -2.9", Plist::real(-2.9), true, true, true, -2},
        {"real 0", Plist::real(0.0), true, false, true, 0},
        {"real too large", Plist::real(1e30), true, true, false, 0},
        {"string YES", Plist::string("YES"), true, true, false, 0},
        {"string True", Plist::string("True"), true, true, false, 0},
        {"string no", Plist::string("no"), true, false, false, 0},
        {"string FALSE", Plist::string("FALSE"), true, false, false, 0},
        {"string 42", Plist::string("42"), false, false, true, 42},
        {"string -17", Plist::string("-17"), false, false, true, -17},
        {"string 1.5", Plist::string("1.5"), false, false, false, 0},
        {"string 42abc", Plist::string("42abc"), false, false, false, 0},
        {"string empty", Plist::string(""), false, false, false, 0},
        {"string yess", Plist::string("yess"), false, false, false, 0},
        {"data", Plist::data({1}), false, false, false, 0},
        {"date", Plist::date(1), false, false, false, 0},
        {"array", Plist::array(), false, false, false, 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The null in the first row leaves "k" without a value. Later rows replace one another in
        // the cache, so no Synchronize is needed.
        ASSERT_TRUE(SetAppValue("k", c.value, kDomain));
        // Starts as the opposite of what is expected, so a getter that never sets it fails the
        // check.
        bool valid = !c.boolValid;
        EXPECT_EQ(GetAppBooleanValue("k", kDomain, &valid), c.boolValue);
        EXPECT_EQ(valid, c.boolValid);
        valid = !c.intValid;
        EXPECT_EQ(GetAppIntegerValue("k", kDomain, &valid), c.intValue);
        EXPECT_EQ(valid, c.intValid);
    }
    EXPECT_FALSE(GetAppBooleanValue("k", kDomain, nullptr)); // no `valid` wanted
}

} // namespace
} // namespace plat::prefs
