/*
 * Checks the file helpers against real files in temporary folders: the product and system folders,
 * path text, permissions, folder listings, changes to files, whole-file loading and saving, and
 * conversion between UTF-8 and UTF-16. Expected folders are built from environment variables that
 * must be set before the tests start. Many tests preset an output with a marker such as
 * "unchanged" or "stale", to tell a helper that leaves it alone from one that clears it. Some
 * change state of the whole process, such as the main bundle, the file size limit or a signal
 * handler, and put it back before they end.
 */
#include "shared/LumakFileUtils.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "StringTableBundle.h"
#include "platform/FileRef.h"
#include "platform/SpecialFolders.h"
#include "shared/LumakErrors.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using kvtest::ReadFileText;
using kvtest::WriteFileText;
using Names = std::list<std::string>;

// The variable must be set, since a std::string cannot be built from the null pointer that getenv
// gives otherwise.
std::string Env(const char* name) { return std::getenv(name); }

std::string LogText() { return ReadFileText(LumakErrors::LogPath()); }

// The order of calls matters: 0 means the folder was made by this call, another value here that it
// was there already. Making Presets also makes its parents, so the two later calls find theirs.
// The test therefore needs a data folder without Presets at the start.
TEST(LumakFileUtilsTest, ProductFoldersAreMadeBelowTheUsersDataFolder)
{
    std::string presets;
    EXPECT_EQ(GetPresetFolderPath(presets), 0); // made now
    EXPECT_EQ(presets, Env("XDG_DATA_HOME") + "/Lumak Works/Kestrovane 2/Presets");
    // 16 stands for a folder, 7 for read, write and search permission.
    EXPECT_EQ(FileExists(presets), 16 + 7);
    EXPECT_NE(GetPresetFolderPath(presets), 0); // existed
    EXPECT_EQ(presets, Env("XDG_DATA_HOME") + "/Lumak Works/Kestrovane 2/Presets");

    std::string product, base;
    EXPECT_NE(GetApplicationSupportFolderPath(product), 0);
    EXPECT_EQ(product, Env("XDG_DATA_HOME") + "/Lumak Works/Kestrovane 2");
    EXPECT_NE(GetBaseApplicationSupportFolderPath(base), 0);
    EXPECT_EQ(base, Env("XDG_DATA_HOME") + "/Lumak Works");
}

// Without a data folder no path is made up: a relative "Lumak Works" would land in the working
// folder.
TEST(LumakFileUtilsTest, ProductFoldersWithoutADataFolderGiveAnEmptyPath)
{
    // A path below a regular file cannot be created, not even by root, which makes the data folder
    // impossible to provide.
    const std::string blocker = kvtest::MakeTempDir("blocker") + "/file";
    WriteFileText(blocker, "x");
    kvtest::ScopedEnv data("XDG_DATA_HOME", blocker + "/data");
    const std::string workingFolder = fs::current_path();

    for (auto get : {GetBaseApplicationSupportFolderPath, GetApplicationSupportFolderPath,
                     GetPresetFolderPath}) {
        std::string path = "stale";
        EXPECT_EQ(get(path), -1);
        EXPECT_EQ(path, "");
    }
    EXPECT_FALSE(fs::exists(workingFolder + "/Lumak Works"));
}

// The machine-wide data folder, which installation makes.
std::string ShareFolder()
{
    const std::string share = Env("KESTROVANE_SHARE_DIR");
    fs::create_directories(share);
    return share;
}

// Three outcomes are told apart: without the machine-wide folder the path stays untouched; with it
// the path is filled in, but the result is true only once the preset folder itself exists.
TEST(LumakFileUtilsTest, LensPresetFolderIsMachineWideAndNeverMade)
{
    std::string path = "unchanged";
    {
        kvtest::ScopedEnv noShare("KESTROVANE_SHARE_DIR", kvtest::TestRoot() + "/not-installed");
        EXPECT_FALSE(GetLensPresetFolderPath(path));
        EXPECT_EQ(path, "unchanged");
    }

    const std::string expected = ShareFolder() + "/Lumak Works/Kestrovane 2/Lens Presets";
    EXPECT_FALSE(GetLensPresetFolderPath(path));
    EXPECT_EQ(path, expected);
    EXPECT_FALSE(fs::exists(expected));

    fs::create_directories(expected);
    EXPECT_TRUE(GetLensPresetFolderPath(path));
    // Leaves the shared folder as it was found, so a repeated run again starts without the preset
    // folder.
    fs::remove_all(ShareFolder() + "/Lumak Works");
}

TEST(LumakFileUtilsTest, HostSettingsFolderIsNamedAfterTheMajorVersion)
{
    // The major version is the high byte: 0x0C12 gives 12 and so CS5, with the 0x12 below it
    // ignored.
    const std::pair<int, const char*> cases[] = {
        {0x0900, "Adobe Photoshop CS2 Settings"},
        {0x0A00, "Adobe Photoshop CS3 Settings"},
        {0x0C12, "Adobe Photoshop CS5 Settings"},
    };
    for (const auto& [version, name] : cases) {
        std::string path;
        EXPECT_TRUE(GetPhotoshopSettingsFolder(version, path));
        EXPECT_EQ(path, Env("XDG_CONFIG_HOME") + "/" + name);
    }
}

// The last argument asks for a closing slash. An unknown folder code gives false and leaves the
// path alone.
TEST(LumakFileUtilsTest, SpecialFolders)
{
    const std::string share = ShareFolder();
    std::string path;
    EXPECT_TRUE(GetSpecialFolderPath(path, kUserApplicationSupportFolder, false));
    EXPECT_EQ(path, Env("XDG_DATA_HOME"));
    EXPECT_TRUE(GetSpecialFolderPath(path, kUserApplicationSupportFolder, true));
    EXPECT_EQ(path, Env("XDG_DATA_HOME") + "/");
    EXPECT_TRUE(GetSpecialFolderPath(path, plat::kApplicationSupportFolder, false));
    EXPECT_EQ(path, share);
    EXPECT_TRUE(GetSpecialFolderPath(path, plat::kPreferencesFolder, false));
    EXPECT_EQ(path, Env("XDG_CONFIG_HOME"));

    path = "unchanged";
    EXPECT_FALSE(GetSpecialFolderPath(path, 0x7A7A7A7A, true)); // 'zzzz'
    EXPECT_EQ(path, "unchanged");
}

TEST(LumakFileUtilsTest, FileReferencePathsOfAnyLength)
{
    // The single name of 150 characters makes the whole path longer still, so a short fixed buffer
    // would cut it.
    const std::string folder = kvtest::MakeTempDir("ref") + "/" + std::string(150, 'n');
    fs::create_directories(folder);
    plat::FileRef ref;
    ASSERT_EQ(plat::FileRef::Make(folder, ref), plat::kFileRefOK);
    std::string path;
    EXPECT_EQ(FSRefToFilePath(ref, path), 0);
    EXPECT_EQ(path, ref.path());

    path = "unchanged";
    EXPECT_EQ(FSRefToFilePath(plat::FileRef(), path), plat::kFileRefBadArgument);
    EXPECT_EQ(path, "unchanged");
}

// The main bundle is shared by the whole process, so it is cleared at both ends: first to test the
// case without one, at the end so that later tests do not see this bundle.
TEST(LumakFileUtilsTest, PluginFolderHoldsTheMainBundle)
{
    std::string path = "unchanged";
    plat::Bundle::SetMain(nullptr);
    EXPECT_FALSE(GetPluginFolderPath(path));
    EXPECT_EQ(path, "unchanged");

    auto bundle = kvtest::MakeStringTableBundle("test.lumakworks.plugin", {});
    plat::Bundle::SetMain(bundle);
    EXPECT_TRUE(GetPluginFolderPath(path));
    EXPECT_EQ(path, fs::path(bundle->path()).parent_path().string() + "/");
    plat::Bundle::SetMain(nullptr);
}

TEST(LumakFileUtilsTest, PathComponents)
{
    // A closing slash does not count as a component, and what remains keeps its own slash:
    // "/a/b/c/" gives "/a/b/". A lone name or "/" leaves nothing.
    const std::pair<const char*, const char*> removals[] = {
        {"/a/b/c", "/a/b/"}, {"/a/b/c/", "/a/b/"}, {"/a", "/"}, {"c", ""}, {"/", ""}, {"", ""},
    };
    for (const auto& [path, expected] : removals) {
        std::string text = path;
        RemoveLastPathComponent(text);
        EXPECT_EQ(text, expected) << path;
    }

    // A slash is put in only when the path is not empty and does not already end in one; an empty
    // path must not turn "x" into "/x".
    const std::tuple<const char*, const char*, const char*> appends[] = {
        {"/a/b/", "x", "/a/b/x"},
        {"/a/b", "x", "/a/b/x"},
        {"", "x", "x"},
        {"/", "x", "/x"},
    };
    for (const auto& [path, component, expected] : appends) {
        std::string text = path;
        AppendPathComponent(text, component);
        EXPECT_EQ(text, expected) << path;
    }

    const std::tuple<const char*, char, const char*> names[] = {
        {"/a/b/c.kvp", '/', "c.kvp"},
        {"name", '/', "name"},
        {"/a/b/", '/', ""},
        {"x:y:z", ':', "z"},
    };
    for (const auto& [path, separator, expected] : names) {
        // The old text shows that a path ending in the separator empties the name and does not
        // leave it as it was.
        std::string name = "old";
        GetFileNameFromFullPath(path, name, separator);
        EXPECT_EQ(name, expected) << path;
    }
}

// The result is 8 for a file or 16 for a folder, plus 4, 2 and 1 for read, write and execute; 0
// means not there. A file with mode 0644 owned by the caller gives 8 + 6 = 14.
TEST(LumakFileUtilsTest, FileExistsGivesKindAndTheBitsThatApply)
{
    const std::string folder = kvtest::MakeTempDir("exists");
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(FileExists(folder), 16 + 7);
    const std::string file = folder + "/f";
    WriteFileText(file, "x");
    chmod(file.c_str(), 0644);
    EXPECT_EQ(FileExists(file), 8 + 6);
    EXPECT_EQ(FileExists(folder + "/missing"), 0);
    EXPECT_EQ(FileExists(file + "/below-a-file"), 0);

    // Skipping ends the test at this point, so the checks above have run for any user.
    if (geteuid() != 0)
        GTEST_SKIP() << "changing a file's owner needs root";
    const uid_t otherUser = getuid() + 4321;
    const gid_t otherGroup = getgid() + 4321;
    struct Case {
        uid_t owner;
        gid_t group;
        mode_t mode;
        int expected;
    };
    // Just one set of bits applies: the owner's if the user matches, else the group's, else the
    // others'. With mode 0604 and a matching group that is 0, although others may read. As the
    // test runs as root, a check of actual access would give different numbers.
    const Case cases[] = {
        {otherUser, otherGroup, 0644, 8 + 4}, // the others' bits
        {otherUser, getgid(), 0604, 8 + 0},   // the group's bits, though the others may read
        {otherUser, getgid(), 0650, 8 + 5},
        {getuid(), otherGroup, 0477, 8 + 4}, // the owner's bits
    };
    for (const Case& c : cases) {
        ASSERT_EQ(chown(file.c_str(), c.owner, c.group), 0);
        chmod(file.c_str(), c.mode);
        EXPECT_EQ(FileExists(file), c.expected) << std::oct << c.mode;
    }
}

// Builds one tree that the listing tests share in shape: mixed case, hidden names, a file named
// just "kvp" without a dot, nested folders, a folder Pack.kvp laid out as a package, and a link to
// a folder. A fresh copy is made for each test, so tests may change it.
class FolderListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = kvtest::MakeTempDir("listing");
        for (const char* name : {"a.KVP", "b.kvp.bak", ".hidden.kvp", "c", "Z.kvp", "y.kvp", "kvp"})
            WriteFileText(folder_ + "/" + name, name);
        for (const char* name : {"Cat", "apple", ".git"})
            fs::create_directory(folder_ + "/" + name);
        WriteFileText(folder_ + "/Cat/in cat.kvp", "x");
        fs::create_directories(folder_ + "/Cat/Deeper");
        WriteFileText(folder_ + "/Cat/Deeper/deep.kvp", "x");
        fs::create_directories(folder_ + "/Pack.kvp/Contents");
        WriteFileText(folder_ + "/Pack.kvp/Contents/Info.plist", "<plist/>");
        fs::create_directory_symlink(folder_ + "/Cat", folder_ + "/LinkToCat");
    }

    std::string folder_;
};

// Names are added behind what the list already holds, without their extension. The extension
// matches in any case, so a.KVP counts, while "kvp" has no dot and b.kvp.bak ends differently.
// Sorting ignores case, which puts Z after y.
TEST_F(FolderListingTest, ListsFilesWithTheExtensionAndFolders)
{
    Names files{"kept"}, folders;
    EXPECT_TRUE(GetFolderContents(folder_, files, "kvp", &folders));
    EXPECT_EQ(files, (Names{"kept", "a", "y", "Z"}));
    EXPECT_EQ(folders, (Names{"apple", "Cat"})); // no package, no hidden folder
}

// With no extension given, names stay complete, and a null folder list is allowed.
TEST_F(FolderListingTest, ListsEveryVisibleFileWithoutExtension)
{
    Names files;
    EXPECT_TRUE(GetFolderContents(folder_, files, nullptr, nullptr));
    // A link to a folder is listed as what it is, not as the folder.
    EXPECT_EQ(files, (Names{"a.KVP", "b.kvp.bak", "c", "kvp", "LinkToCat", "y.kvp", "Z.kvp"}));
}

// Names equal but for case are ordered by their bytes: B (0x42) comes before b (0x62), and the
// accented capital, C3 89, before C3 A9. Without such a tie-break the order could depend on how
// the folder is read. Needs a file system that tells upper from lower case.
TEST(LumakFileUtilsTest, NamesDifferingOnlyInCaseListInByteOrder)
{
    const std::string folder = kvtest::MakeTempDir("case");
    for (const char* name :
         {"b.txt", "B.txt", "a.txt", "\xC3\xA9t\xC3\xA9.txt", "\xC3\x89T\xC3\x89.txt"})
        WriteFileText(folder + "/" + name, "x");
    Names files;
    EXPECT_TRUE(GetFolderContents(folder, files, "TXT", nullptr));
    EXPECT_EQ(files, (Names{"a", "B", "b", "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"}));
}

// Neither a missing folder nor a plain file can be listed. Both lists must come through a failure
// unchanged.
TEST_F(FolderListingTest, FolderThatCannotBeListedFailsAndIsLogged)
{
    LumakErrors::ClearErrorLog();
    Names files{"kept"};
    Names folders;
    EXPECT_FALSE(GetFolderContents(folder_ + "/missing", files, nullptr, &folders));
    EXPECT_FALSE(GetFolderContents(folder_ + "/c", files, nullptr, &folders)); // a file
    EXPECT_EQ(files, (Names{"kept"}));
    EXPECT_TRUE(folders.empty());
    EXPECT_NE(LogText().find("Event (-1)"), std::string::npos);
}

// Full paths name real files: the extension that the listing leaves out is kept.
TEST_F(FolderListingTest, FullPathsNameTheFilesAndRecurse)
{
    Names paths;
    EXPECT_TRUE(GetFolderContentsFullPaths(folder_, paths, true, "kvp"));
    // The files of a folder come before those of its subfolders. Following LinkToCat would list
    // the files of Cat twice, and Pack.kvp is neither listed nor entered.
    EXPECT_EQ(paths, (Names{folder_ + "/a.KVP", folder_ + "/y.kvp", folder_ + "/Z.kvp",
                            folder_ + "/Cat/in cat.kvp", folder_ + "/Cat/Deeper/deep.kvp"}));
    for (const std::string& path : paths)
        EXPECT_TRUE(fs::is_regular_file(path)) << path;

    Names flat;
    EXPECT_TRUE(GetFolderContentsFullPaths(folder_, flat, false, "kvp"));
    EXPECT_EQ(flat.size(), 3u);
    EXPECT_FALSE(GetFolderContentsFullPaths(folder_ + "/missing", flat, true, nullptr));
}

TEST_F(FolderListingTest, ContentsModTimeIsTheLatestInTheTree)
{
    auto setTime = [](const std::string& path, time_t seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        // AT_SYMLINK_NOFOLLOW sets the time of a link itself; otherwise LinkToCat would pass its
        // time on to Cat.
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    };
    for (const auto& entry : fs::recursive_directory_iterator(folder_))
        setTime(entry.path().string(), 1000);
    // The iterator gives only what lies inside the folder, so the folder needs its own call.
    setTime(folder_, 1000);
    setTime(folder_ + "/Cat/Deeper/deep.kvp", 5000);
    setTime(folder_ + "/.hidden.kvp", 9000); // not listed, so not counted

    // The newest listed time wins: 5000 from two levels down beats the 1000 elsewhere. For a plain
    // file the answer is its own time, and a missing file has time 0.
    EXPECT_EQ(GetContentsModTime(folder_), 5000);
    EXPECT_EQ(GetFileModTime(folder_), 1000);
    EXPECT_EQ(GetFileModTime(folder_ + "/Cat/Deeper/deep.kvp"), 5000);
    EXPECT_EQ(GetFileModTime(folder_ + "/missing"), 0);
    EXPECT_EQ(GetContentsModTime(folder_ + "/c"), 1000);
}

// Making a folder that exists fails with -1, but renaming onto an existing file replaces it.
// Repeating a rename or removal fails because the source has gone.
TEST(LumakFileUtilsTest, CreateRenameAndRemove)
{
    const std::string folder = kvtest::MakeTempDir("changes");
    EXPECT_EQ(CreateFolder(folder + "/new"), 0);
    EXPECT_EQ(CreateFolder(folder + "/new"), -1);
    EXPECT_EQ(FileExists(folder + "/new"), 16 + 7);

    WriteFileText(folder + "/from", "from");
    WriteFileText(folder + "/to", "to");
    EXPECT_EQ(RenameFile(folder + "/from", folder + "/to"), 0);
    EXPECT_EQ(ReadFileText(folder + "/to"), "from");
    EXPECT_EQ(RenameFile(folder + "/from", folder + "/to"), -1);

    EXPECT_EQ(RemoveFile(folder + "/to"), 0);
    EXPECT_EQ(RemoveFile(folder + "/to"), -1);
}

// With a closing slash a path to a link normally means the folder behind it, so the slash has to
// be dropped before the delete, or the contents of the outside folder would go.
TEST(LumakFileUtilsTest, DeleteFolderRemovesTheTreeButNoLinkedTarget)
{
    const std::string outside = kvtest::MakeTempDir("outside");
    WriteFileText(outside + "/keep", "keep");
    const std::string tree = kvtest::MakeTempDir("tree");
    fs::create_directories(tree + "/sub/deeper");
    WriteFileText(tree + "/sub/deeper/file", "x");
    fs::create_directory_symlink(outside, tree + "/sub/link");
    const std::string topLink = kvtest::MakeTempDir("links") + "/link";
    fs::create_directory_symlink(outside, topLink);

    EXPECT_TRUE(DeleteFolder(tree + "/"));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_TRUE(DeleteFolder(topLink + "/")); // the link, not the folder it names
    // symlink_status looks at the link itself; plain exists would follow it and could not tell a
    // removed link from a dangling one.
    EXPECT_FALSE(fs::exists(fs::symlink_status(topLink)));
    EXPECT_EQ(ReadFileText(outside + "/keep"), "keep");

    const std::string file = outside + "/single";
    WriteFileText(file, "x");
    EXPECT_TRUE(DeleteFolder(file));
    EXPECT_FALSE(DeleteFolder(file));
}

TEST(LumakFileUtilsTest, SaveAndLoadWholeFiles)
{
    const std::string folder = kvtest::MakeTempDir("save");
    const std::string path = folder + "/data.bin";
    // The length is given because the data starts with a zero byte, at which a plain literal would
    // end. The 0xFF and the line feed check that nothing is converted as text.
    const std::string bytes("\x00\x01\xFFtext\n", 8);
    ASSERT_TRUE(SaveToFile(path, bytes.data(), bytes.size()));

    char* buffer = nullptr;
    size_t size = 0;
    ASSERT_TRUE(LoadFromFile(path, buffer, size));
    // LoadFromFile hands over a new[] array, and the caller frees it.
    const std::unique_ptr<char[]> owner(buffer);
    EXPECT_EQ(std::string(buffer, size), bytes);

    ASSERT_TRUE(SaveToFile(path, "", 0));
    char* empty = nullptr;
    size = 99;
    EXPECT_TRUE(LoadFromFile(path, empty, size));
    // Correct whether an empty file gives a null pointer or an empty array, so the test leaves
    // that open.
    delete[] empty;
    EXPECT_EQ(size, 0u);
}

TEST(LumakFileUtilsTest, LoadFailuresGiveNoBuffer)
{
    const std::string folder = kvtest::MakeTempDir("load");
    // Opening a FIFO for reading normally waits for a writer, so a loader that did so would hang
    // here.
    const std::string fifo = folder + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {folder + "/missing", folder, fifo}) {
        // A non-null marker that is never dereferenced; it shows that a failed load resets the
        // pointer.
        char* buffer = reinterpret_cast<char*>(1);
        size_t size = 7;
        EXPECT_FALSE(LoadFromFile(path, buffer, size)) << path;
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(size, 0u);
    }
}

// The new contents are larger than the process may write: the old file must survive unchanged.
TEST(LumakFileUtilsTest, FailedSaveLeavesTheOldFileIdentical)
{
    const std::string folder = kvtest::MakeTempDir("failsave");
    const std::string path = folder + "/preset.kvp";
    const std::string old = "old contents";
    WriteFileText(path, old);
    LumakErrors::ClearErrorLog();

    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Once ignored, the
    // write fails with an error that SaveToFile can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, since an ordinary process cannot raise its hard limit again.
    // 64 bytes are enough for the old contents but not for the 4096 new ones.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string large(4096, 'n');
    const bool saved64 = SaveToFile(path, large.data(), large.size());
    // Restored before any check, so that the limit does not affect what the checks or the test
    // output write.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved64);
    EXPECT_FALSE(SaveToFile(path, nullptr, 5));
    EXPECT_FALSE(SaveToFile(folder + "/missing/x.kvp", "x", 1));
    EXPECT_EQ(ReadFileText(path), old);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_NE(LogText().find("Cannot save " + path), std::string::npos);
}

// Four ways to fail give -1: no source, no target folder, a target that is a folder, and a folder
// as source.
TEST(LumakFileUtilsTest, CopyFileReplacesTheDestination)
{
    const std::string folder = kvtest::MakeTempDir("copy");
    WriteFileText(folder + "/source", "new");
    WriteFileText(folder + "/target", "old");
    EXPECT_EQ(CopyFile(folder + "/source", folder + "/target"), 0);
    EXPECT_EQ(ReadFileText(folder + "/target"), "new");
    EXPECT_EQ(ReadFileText(folder + "/source"), "new");

    EXPECT_EQ(CopyFile(folder + "/missing", folder + "/other"), -1);
    EXPECT_EQ(CopyFile(folder + "/source", folder + "/no/folder"), -1);
    EXPECT_EQ(CopyFile(folder + "/source", folder + "/"), -1);
    EXPECT_EQ(CopyFile(folder, folder + "/copy-of-folder"), -1);
}

struct UTF8Case {
    const char* what;
    std::string utf8;
    std::vector<uint16_t> units;
};

// The pair for F0 9F 98 80 comes from U+1F600: less 0x10000 that is 0xF600, whose upper ten bits
// 0x3D give D83D and lower ten 0x200 give DE00. F4 90 80 80 would be 0x110000, one past the last
// code point. After a bad lead, decoding goes on at the next byte, so the 0x41 behind C3 is kept.
const UTF8Case kUTF8Cases[] = {
    {"one to three bytes", "A\xC3\xA9\xE2\x82\xAC", {0x41, 0xE9, 0x20AC}},
    {"four bytes become a pair", "\xF0\x9F\x98\x80!", {0xD83D, 0xDE00, 0x21}},
    {"highest code point", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
    {"encoded surrogate stays one unit", "\xED\xA0\x80", {0xD800}},
    {"stray continuation skipped", "A\x80\xBF\x42", {0x41, 0x42}},
    {"lead bytes F5 and up skipped", "A\xF5\xF8\xFF\x42", {0x41, 0x42}},
    {"four bytes below the plane skipped", "\xF0\x80\x80\x80\x42", {0x42}},
    {"four bytes above the range skipped", "\xF4\x90\x80\x80\x42", {0x42}},
    {"lead without continuation drops only the lead", "\xC3\x41\xE2\x82\x42", {0x41, 0x42}},
    {"two bytes cut short ends", "A\xC3", {0x41}},
    {"three bytes cut short ends", "A\xE2\x82", {0x41}},
    {"four bytes cut short ends", "A\xF0\x9F\x98", {0x41}},
    {"empty", "", {}},
};

TEST(LumakFileUtilsTest, UTF8to16)
{
    for (const UTF8Case& c : kUTF8Cases) {
        // No byte yields more than one unit, four bytes giving two, so the byte count plus one for
        // the closing zero is enough. The fill of 0xEEEE makes a missing zero visible.
        std::vector<uint16_t> units(c.utf8.size() + 1, 0xEEEE);
        EXPECT_EQ(UTF8to16(units.data(), c.utf8.c_str()), c.units.size()) << c.what;
        EXPECT_EQ(std::vector<uint16_t>(units.begin(), units.begin() + c.units.size()), c.units)
            << c.what;
        EXPECT_EQ(units[c.units.size()], 0) << c.what;
    }
}

// The text starts as ">" to show that the function appends. It stops at the count or at a zero
// unit, whichever comes first, so 0x43 is not reached even with a count of 6.
TEST(LumakFileUtilsTest, UTF16to8AppendsAtMostCountUnits)
{
    const uint16_t units[] = {0x41, 0xD83D, 0xDE00, 0x42, 0, 0x43};
    struct Case {
        size_t count;
        std::string expected;
    };
    const Case cases[] = {
        {0, ""},
        {1, "A"},
        {2, "A\xED\xA0\xBD"}, // the pair is cut by the count: a lone surrogate
        {3, "A\xF0\x9F\x98\x80"},
        {6, "A\xF0\x9F\x98\x80\x42"}, // stops at the zero unit
    };
    for (const Case& c : cases) {
        std::string text = ">";
        UTF16to8(text, units, c.count);
        EXPECT_EQ(text, ">" + c.expected) << c.count;
    }

    // Well-formed text must come back byte for byte after both conversions, including the highest
    // code point, which needs a pair.
    for (const char* valid : {"A\xC3\xA9\xE2\x82\xAC", "\xF0\x9F\x98\x80!", "\xF4\x8F\xBF\xBF"}) {
        std::vector<uint16_t> decoded(std::strlen(valid) + 1);
        const size_t count = UTF8to16(decoded.data(), valid);
        std::string text;
        UTF16to8(text, decoded.data(), count);
        EXPECT_EQ(text, valid);
    }
}

} // namespace
