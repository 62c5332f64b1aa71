/*
 * Checks how folder types are turned into paths, and which folders are created on the way. The
 * user's folders are tested once per type with a temporary HOME: the type's XDG variable wins if
 * it is an absolute path, otherwise a default below HOME is taken. The local support folder comes
 * from an environment variable and must exist already. A program's share folder is worked out from
 * where its executable lies. A failed lookup must leave the caller's path as it was, which is why
 * paths often start as "untouched".
 */
#include "platform/SpecialFolders.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "support/TestFiles.h"

namespace {

using plat::FindFolder;
using plat::FolderDomain;

// The mask keeps the set-ID and sticky bits too, so a result of 0700 also says that none of them
// is set. If `stat` fails, the zeroed struct gives 0.
mode_t PermissionsOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// `defaultBelowHome` begins with a slash and is appended directly to the home path.
struct XdgCase {
    uint32_t type;
    const char* variable;
    const char* defaultBelowHome;
};

class UserFolderTest : public ::testing::TestWithParam<XdgCase> {
protected:
    // Must stay declared before `homeEnv_`, whose initialiser reads it.
    std::string home_ = kvtest::MakeTempDir("home");
    kvtest::ScopedEnv homeEnv_{"HOME", home_};
};

TEST_P(UserFolderTest, AbsoluteVariableIsTakenWithoutTrailingSlashesAndCreatedPrivate)
{
    std::string wanted = home_ + "/custom/nested";
    kvtest::ScopedEnv env(GetParam().variable, wanted + "//");
    std::string path;
    ASSERT_TRUE(FindFolder(FolderDomain::User, GetParam().type, path));
    EXPECT_EQ(path, wanted);
    // The folder in between didn't exist either and must be just as private as the last one.
    EXPECT_EQ(PermissionsOf(home_ + "/custom"), 0700u);
    EXPECT_EQ(PermissionsOf(wanted), 0700u);
}

TEST_P(UserFolderTest, UnsetEmptyOrRelativeVariableFallsBackBelowHome)
{
    // From the second value on, the default folder exists already, which must be no obstacle.
    for (const char* value : {"", "relative/folder", "./x"}) {
        kvtest::ScopedEnv env(GetParam().variable, value);
        std::string path;
        ASSERT_TRUE(FindFolder(FolderDomain::User, GetParam().type, path)) << value;
        EXPECT_EQ(path, home_ + GetParam().defaultBelowHome) << value;
        EXPECT_EQ(PermissionsOf(path), 0700u);
    }
}

TEST_P(UserFolderTest, FolderThatCannotBeMadeAnswersFalse)
{
    std::string file = home_ + "/plain-file";
    kvtest::WriteFileText(file, "x");
    // The path leads through a regular file, so the folder can't be created.
    kvtest::ScopedEnv env(GetParam().variable, file + "/below");
    std::string path = "untouched";
    EXPECT_FALSE(FindFolder(FolderDomain::User, GetParam().type, path));
    EXPECT_EQ(path, "untouched");
}

INSTANTIATE_TEST_SUITE_P(
    Xdg, UserFolderTest,
    ::testing::Values(XdgCase{plat::kApplicationSupportFolder, "XDG_DATA_HOME", "/.local/share"},
                      XdgCase{plat::kPreferencesFolder, "XDG_CONFIG_HOME", "/.config"},
                      XdgCase{plat::kCachesFolder, "XDG_CACHE_HOME", "/.cache"},
                      XdgCase{plat::kLogsFolder, "XDG_STATE_HOME", "/.local/state"}));

TEST(SpecialFoldersTest, UnknownTypeAnswersFalseForBothDomains)
{
    std::string path = "untouched";
    EXPECT_FALSE(FindFolder(FolderDomain::User, 0x74727368 /* 'trsh' */, path));
    // The preferences type is known for the user but not for the local domain.
    EXPECT_FALSE(FindFolder(FolderDomain::Local, plat::kPreferencesFolder, path));
    EXPECT_EQ(path, "untouched");
}

TEST(SpecialFoldersTest, LocalSupportFolderComesFromTheEnvironmentAndIsNeverCreated)
{
    std::string share = kvtest::MakeTempDir("share");
    std::string path;
    {
        kvtest::ScopedEnv env("KESTROVANE_SHARE_DIR", share);
        ASSERT_TRUE(FindFolder(FolderDomain::Local, plat::kApplicationSupportFolder, path));
        EXPECT_EQ(path, share);
    }
    std::string missing = share + "/missing";
    kvtest::ScopedEnv env("KESTROVANE_SHARE_DIR", missing);
    path = "untouched";
    EXPECT_FALSE(FindFolder(FolderDomain::Local, plat::kApplicationSupportFolder, path));
    EXPECT_EQ(path, "untouched");
    struct stat info {};
    // The failed lookup must not have created the folder, unlike a lookup for the user.
    EXPECT_NE(stat(missing.c_str(), &info), 0);
}

TEST(SpecialFoldersTest, AProgramFindsTheShareFolderOfItsBuildTreeOrItsPrefix)
{
    const std::string root = kvtest::MakeTempDir("layouts");
    // Only folders are made. The executables don't exist, and neither does build/editor, so the
    // answer must come from the path and the folders around it.
    for (const char* folder : {"build/stage/share", "build/bin", "prefix/share", "prefix/bin", "bare/bin"})
        std::filesystem::create_directories(root + "/" + folder);
    struct Case {
        const char* executable;
        // From build/bin the share folder is build/stage/share, from prefix/bin it is
        // prefix/share. A program inside NAME.app/Contents/Linux counts as lying where the bundle
        // lies. Without the .app folder, Contents/Linux gets no such treatment, and bare/bin has
        // no share folder near it.
        const char* share; // null: none
    } cases[] = {
        {"build/bin/kv2-edit", "build/stage/share"},
        {"build/editor/kveditor", "build/stage/share"},
        {"build/bin/KVPalette.app/Contents/Linux/KVPalette", "build/stage/share"},
        {"prefix/bin/kv2-edit", "prefix/share"},
        {"prefix/bin/KVPalette.app/Contents/Linux/KVPalette", "prefix/share"},
        {"bare/bin/kv2-edit", nullptr},
        {"build/bin/Contents/Linux/kv2-edit", nullptr}, // not a bundle
    };
    for (const Case& c : cases) {
        std::string path = "untouched";
        EXPECT_EQ(plat::ShareFolderOfProgram(root + "/" + c.executable, path), c.share != nullptr) << c.executable;
        EXPECT_EQ(path, c.share ? root + "/" + c.share : "untouched") << c.executable;
    }
}

} // namespace
