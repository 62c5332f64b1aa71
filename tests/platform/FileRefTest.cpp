/*
 * Builds path references from files and folders on disk, then copies their text into fixed
 * buffers. Make reports a status code and fills the reference passed to it only on success, while
 * path and copyPath read what is stored. The cases cover relative paths, refused paths and the
 * buffer sizes around the exact fit.
 */
#include "platform/FileRef.h"

#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/TestFiles.h"

namespace {

using plat::FileRef;

TEST(FileRefTest, MakeAnswersAnAbsoluteReferenceToAnExistingFileOrFolder)
{
    std::string folder = kvtest::MakeTempDir("ref");
    kvtest::WriteFileText(folder + "/file.txt", "x");
    for (const std::string& path : {folder, folder + "/file.txt"}) {
        FileRef ref;
        ASSERT_EQ(FileRef::Make(path, ref), plat::kFileRefOK) << path;
        EXPECT_EQ(ref.path(), path);
    }

    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    FileRef relative;
    EXPECT_EQ(FileRef::Make("file.txt", relative), plat::kFileRefOK);
    // The working directory belongs to the whole process, so it is put back before the result is
    // checked.
    std::filesystem::current_path(previous);
    EXPECT_EQ(relative.path(), folder + "/file.txt");
}

TEST(FileRefTest, MakeRefusesMissingPathsAndLeavesTheReferenceAlone)
{
    std::string folder = kvtest::MakeTempDir("ref");
    // Cut at its embedded NUL, the third path would name the existing folder, so the whole string
    // has to count.
    const std::string missing[] = {"", folder + "/missing", folder + std::string("\0/x", 3)};
    for (const std::string& path : missing) {
        FileRef ref("/kept");
        EXPECT_EQ(FileRef::Make(path, ref), plat::kFileRefNoSuchFile) << path;
        EXPECT_EQ(ref.path(), "/kept");
    }
}

TEST(FileRefTest, CopyPathNeedsRoomForTheTerminator)
{
    FileRef ref("/abc");
    char buffer[8];
    struct Case {
        size_t size;
        int result;
        const char* written;
    };
    // "/abc" needs five bytes with its terminator: size 5 just fits, and size 4 must write
    // nothing.
    const Case cases[] = {
        {5, plat::kFileRefOK, "/abc"},
        {8, plat::kFileRefOK, "/abc"},
        {4, plat::kFileRefBufferTooSmall, "untouch"},
        {0, plat::kFileRefBufferTooSmall, "untouch"},
    };
    for (const Case& c : cases) {
        // Seven letters and a terminator fill the buffer, so a partial write would show.
        std::memcpy(buffer, "untouch", 8);
        EXPECT_EQ(ref.copyPath(buffer, c.size), c.result) << c.size;
        EXPECT_STREQ(buffer, c.written) << c.size;
    }
    EXPECT_EQ(ref.copyPath(nullptr, 8), plat::kFileRefBadArgument);
    EXPECT_EQ(FileRef().copyPath(buffer, sizeof buffer), plat::kFileRefBadArgument);
}

} // namespace
