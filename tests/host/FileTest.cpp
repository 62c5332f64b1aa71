/*
 * Runs File against real files in temporary folders: open modes, reads and writes at explicit
 * positions, gaps opened and closed inside a file, deletion and identity. Besides return codes,
 * the tests read the file back through its path, so a result that never reached the disk is
 * noticed. ReadFile returns a byte count, so its failures show in the global gFileErr, which
 * GetFileError sorts into host error classes. The mark belongs to the File object and moves even
 * when no fork is open.
 */
#include "host/File.h"

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/HostErrors.h"
#include "host/SystemFileCodes.h"
#include "support/TestFiles.h"

namespace {

constexpr uint32_t kTypeTIFF = 0x54494646;   // 'TIFF'
constexpr uint32_t kCreator = 0x4B566170;    // 'KVap'

std::vector<char> Pattern(size_t size)
{
    std::vector<char> bytes(size);
    // i * 7 alone repeats every 256 bytes; adding i / 251 breaks that up, so data moved by a
    // multiple of 256 still differs. Byte 0 is 0, while byte 256 is 1792 + 1, which truncates to
    // 1.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

std::string Text(const std::vector<char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A file with the given contents, and a file object for it.
class FileTest : public ::testing::Test {
protected:
    std::string MakeFile(const std::string& contents)
    {
        // Each call repoints path_, so Contents() reads the file made last.
        path_ = kvtest::MakeTempDir("file") + "/data.bin";
        kvtest::WriteFileText(path_, contents);
        return path_;
    }

    std::string Contents() const { return kvtest::ReadFileText(path_); }

    std::string path_;
};

TEST_F(FileTest, WritePastTheEndGrowsTheForkAndReadStopsAtItsEnd)
{
    File file(MakeFile("abc").c_str(), 0);
    ASSERT_EQ(file.OpenFile(), 0);
    // Writing two bytes at 5 in a three-byte file leaves bytes 3 and 4 as zeros and puts the mark
    // and the size at 5 + 2 = 7.
    ASSERT_EQ(file.WriteFile("XY", 5, 2), 0);
    EXPECT_EQ(file.GetMark(), 7);
    EXPECT_EQ(file.GetFileSize(), 7);
    EXPECT_EQ(Contents(), std::string("abc\0\0XY", 7));

    char buffer[16] = {};
    // Of the 100 bytes asked for, only 7 - 1 = 6 lie before the end; the short count is not an
    // error.
    EXPECT_EQ(file.ReadFile(buffer, 1, 100), 6);
    EXPECT_EQ(std::string(buffer, 6), std::string("bc\0\0XY", 6));
    EXPECT_EQ(file.GetMark(), 7);

    // Position 7 is exactly the end and 50 is beyond it. Both read nothing, report no error and
    // leave the mark at the end, not at the position asked for.
    for (int64_t position : {7, 50}) {
        EXPECT_EQ(file.ReadFile(buffer, position, 4), 0) << position;
        EXPECT_EQ(file.GetMark(), 7) << position;
        EXPECT_EQ(gFileErr, 0);
    }
    EXPECT_EQ(file.CloseFile(), 0);
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileTest, WithoutAnOpenForkNothingIsTouchedAndOnlyTheMarkMoves)
{
    File file(MakeFile("abc").c_str(), 0);
    char buffer[4] = {};
    // The write reports success although nothing is stored; only the mark advances, to 10 + 3 =
    // 13. The read below then sets it to its own position, 2, as no bytes follow.
    EXPECT_EQ(file.WriteFile("XYZ", 10, 3), 0);
    EXPECT_EQ(file.GetMark(), 13);
    EXPECT_EQ(file.ReadFile(buffer, 2, 1), 0);
    EXPECT_EQ(file.GetMark(), 2);
    EXPECT_EQ(file.GetFileSize(), 0);
    EXPECT_EQ(file.SetFileSize(1), 0);
    EXPECT_EQ(file.AllocateFile(0, 5), 0);
    EXPECT_EQ(file.CloseFile(), 0);
    EXPECT_EQ(Contents(), "abc");
}

TEST_F(FileTest, OpeningAMissingFileGivesNotFoundAndOnlyRegularFilesOpen)
{
    const std::string folder = kvtest::MakeTempDir("open");
    kvtest::WriteFileText(folder + "/regular", "x");
    // The second path goes through a regular file as if it were a folder. The system reports that
    // as ENOTDIR instead of ENOENT, and both must come out as not found.
    const std::string missing[] = {folder + "/missing", folder + "/regular/below"};
    for (const std::string& path : missing) {
        File byPath(path.c_str(), 0);
        EXPECT_EQ(byPath.OpenFile("r"), kHostErrFileNotFound) << path;
        File byReference(plat::FileRef(path), 0);
        EXPECT_EQ(byReference.OpenFile("r"), kHostErrFileNotFound) << path;
        EXPECT_NE(byReference.FileExist(), 0) << path;
    }
    // A pipe would block the host until a writer came.
    const std::string pipe = folder + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {folder, pipe}) {
        File notRegular(path.c_str(), 0);
        EXPECT_EQ(notRegular.OpenFile("r"), kHostErrFileOpen) << path;
        EXPECT_FALSE(notRegular.IsOpen()) << path;
    }
}

TEST_F(FileTest, ASecondOpenKeepsTheOpenFork)
{
    File file(MakeFile("abc").c_str(), 0);
    ASSERT_EQ(file.OpenFile("r"), 0);
    EXPECT_EQ(file.OpenFile("w"), kHostErrFileOpen);
    char buffer[3];
    // The refused second open must not have closed or replaced the first fork, so all three bytes
    // are still readable.
    EXPECT_EQ(file.ReadFile(buffer, 0, 3), 3);
}

TEST_F(FileTest, ForkModesRefuseTheOtherDirection)
{
    File readOnly(MakeFile("abc").c_str(), 0);
    ASSERT_EQ(readOnly.OpenFile("r"), 0);
    // A failed write still moves the mark by the full count, here 2 + 4 = 6, though no byte
    // changes.
    EXPECT_EQ(readOnly.WriteFile("XYZW", 2, 4), kHostErrFileWrite);
    EXPECT_EQ(readOnly.GetMark(), 6);
    EXPECT_EQ(readOnly.WriteFile("X", 0, 1), kHostErrFileWrite);
    EXPECT_NE(gFileErr, 0);
    EXPECT_EQ(readOnly.SetFileSize(1), kHostErrFileWrite);
    EXPECT_EQ(Contents(), "abc");

    File writeOnly(path_.c_str(), 0);
    ASSERT_EQ(writeOnly.OpenFile("w"), 0);
    char buffer[3];
    // The return value 0 looks the same as reading at the end; only gFileErr tells that the fork
    // refused to read.
    ASSERT_EQ(writeOnly.ReadFile(buffer, 0, 1), 0);
    EXPECT_EQ(gFileErr, kHostErrFileRead);
    EXPECT_EQ(writeOnly.GetMark(), 0);
    EXPECT_EQ(writeOnly.WriteFile("Z", 1, 1), 0);
    EXPECT_EQ(Contents(), "aZc");
}

TEST_F(FileTest, BadPositionsAndCountsAreRefusedWithoutTouchingTheFork)
{
    File file(MakeFile("abc").c_str(), 0);
    ASSERT_EQ(file.OpenFile(), 0);
    char buffer[4];
    EXPECT_EQ(file.WriteFile("x", -1, 1), kHostErrFileWrite);
    // INT64_MAX + 1 does not fit in 64 bits, so the end of the write must be checked without
    // computing an overflowing sum.
    EXPECT_EQ(file.WriteFile("x", INT64_MAX, 1), kHostErrFileWrite);
    EXPECT_EQ(file.WriteFile(nullptr, 0, 1), kHostErrFileWrite);
    EXPECT_EQ(file.ReadFile(buffer, 0, -1), 0);
    EXPECT_EQ(gFileErr, kSysBadParameter);
    EXPECT_EQ(file.SetFileSize(-1), kHostErrFileWrite);
    EXPECT_EQ(file.AllocateFile(-1, 1), kSysBadParameter);
    EXPECT_EQ(file.AllocateFile(1, INT64_MAX), kSysBadParameter);
    // INT64_MIN has no positive counterpart, so the amount to remove can't be found by plain
    // negation. The call is valid and removes everything from position 1, which is why "a" remains
    // below.
    EXPECT_EQ(file.AllocateFile(1, INT64_MIN), 0);
    EXPECT_EQ(Contents(), "a");
}

// One edit of a file of `length` bytes: a positive delta inserts that many bytes at `position`, a
// negative one removes up to that many from there.
struct GapCase {
    const char* name;
    size_t length;
    int64_t position;
    int64_t delta;
};

// Each case is checked against the same edit made on a byte vector.
TEST_F(FileTest, AllocateFileOpensAndClosesGapsByMovingTheRest)
{
    // In the first case bytes 100 to 2999 move to 1600 to 4499. Source and target overlap, so
    // copying blocks in the wrong order would overwrite data not yet moved. Closing a gap moves
    // the rest the other way, which needs the opposite order.
    const GapCase cases[] = {
        {"open in the middle, several blocks", 3000, 100, 1500},
        {"open a small gap", 10, 3, 2},
        {"open at the end", 10, 10, 4},
        {"open past the end", 10, 14, 3},
        {"close in the middle, several blocks", 3000, 100, -1100},
        {"close up to the end", 10, 4, -6},
        {"close past the end removes the rest", 2500, 7, -5000},
        {"close at the end changes nothing", 10, 10, -3},
        {"zero delta changes nothing", 10, 3, 0},
    };
    for (const GapCase& c : cases) {
        const std::vector<char> original = Pattern(c.length);
        File file(MakeFile(Text(original)).c_str(), 0);
        ASSERT_EQ(file.OpenFile(), 0) << c.name;
        EXPECT_EQ(file.AllocateFile(c.position, c.delta), 0) << c.name;
        EXPECT_EQ(file.GetMark(), c.position) << c.name;

        // An opened gap may hold anything: compare around it.
        const auto position = size_t(c.position);
        const std::string before = Text(original);
        const std::string actual = Contents();
        if (c.delta > 0) {
            // A position past the end keeps the whole file and moves nothing: length 10, position
            // 14 and delta 3 give kept = 10, a size of 14 + 3 = 17 and an empty tail on both sides
            // of the last comparison.
            const size_t kept = std::min(position, before.size());
            ASSERT_EQ(actual.size(), std::max(before.size(), position) + size_t(c.delta)) << c.name;
            EXPECT_EQ(actual.substr(0, kept), before.substr(0, kept)) << c.name;
            EXPECT_EQ(actual.substr(position + size_t(c.delta)), before.substr(kept)) << c.name;
        } else {
            std::string expected = before;
            // erase throws when the position is past the end, hence the test. The count is capped
            // at what is left: length 2500, position 7 and delta -5000 remove 2493 bytes and keep
            // 7.
            if (position < expected.size())
                expected.erase(position, std::min(size_t(-c.delta), expected.size() - position));
            EXPECT_EQ(actual, expected) << c.name;
        }
    }
}

TEST_F(FileTest, AllocateFileReportsAWriteFailure)
{
    File file(MakeFile(Text(Pattern(100))).c_str(), 0);
    ASSERT_EQ(file.OpenFile("r"), 0);
    // Opening a gap has to write, which a read-only fork refuses. The mark still ends at the
    // position, and the old contents must survive the failure.
    EXPECT_NE(file.AllocateFile(10, 20), 0);
    EXPECT_EQ(file.GetMark(), 10);
    EXPECT_NE(File::GetFileError(), 0);
    EXPECT_EQ(Contents(), Text(Pattern(100)));
}

TEST(FileErrorTest, SystemErrorsAreSortedIntoTheHostClasses)
{
    const struct {
        int error;
        int16_t expected;
    } cases[] = {
        {0, 0},
        {EMFILE, kHostErrTooManyFiles},
        {ENFILE, kHostErrTooManyFiles},
        {ENOSPC, kHostErrDiskFull},
        {EROFS, kHostErrVolumeLocked},
        {EACCES, kHostErrFileLocked},
        {EPERM, kHostErrFileLocked},
        {ETXTBSY, kHostErrFileLocked},
        {ENOENT, kHostErrFileOther},
        {EIO, kHostErrFileOther},
        {EINVAL, kHostErrFileOther},
    };
    for (const auto& c : cases) {
        // GetFileError is static and reads the global, so setting gFileErr is enough to stand for
        // a failed call.
        gFileErr = SystemFileCodeFromErrno(c.error);
        EXPECT_EQ(File::GetFileError(), c.expected) << c.error;
    }
    // These are the host's own codes and not system codes, so they match no specific class and
    // fall into the general one.
    for (int16_t ownCode : {kHostErrFileRead, kHostErrFileOther}) {
        gFileErr = ownCode;
        EXPECT_EQ(File::GetFileError(), kHostErrFileOther);
    }
    EXPECT_TRUE(IsMissingFileCode(SystemFileCodeFromErrno(ENOENT)));
    EXPECT_TRUE(IsMissingFileCode(SystemFileCodeFromErrno(ENOTDIR)));
    EXPECT_FALSE(IsMissingFileCode(SystemFileCodeFromErrno(EACCES)));
}

TEST_F(FileTest, ReferenceQueriesNameExistenceAndIdentity)
{
    const std::string path = MakeFile("abc");
    File file(path.c_str(), kTypeTIFF);
    EXPECT_EQ(file.fileType, kTypeTIFF);
    EXPECT_EQ(file.FileExist(), 0);
    // The preset text shows whether GetFileName wrote to its argument: it is replaced while the
    // file exists and kept once the file is gone.
    std::string name = "kept";
    file.GetFileName(name);
    EXPECT_EQ(name, "data.bin");

    plat::FileRef ref;
    EXPECT_EQ(file.GetFileSpec(ref), 0);
    File same(ref, 0);
    const std::string linkPath = path + ".link";
    ASSERT_EQ(symlink(path.c_str(), linkPath.c_str()), 0);
    File throughLink(linkPath.c_str(), 0);
    File other(MakeFile("abc").c_str(), 0);
    // Equality follows the file and not the spelling of its path: the symbolic link compares
    // equal, while another file with the same name and contents does not. Two empty File objects
    // name nothing and are unequal.
    EXPECT_TRUE(file == same);
    EXPECT_TRUE(file == throughLink);
    EXPECT_FALSE(file == other);
    EXPECT_FALSE(File() == File());

    EXPECT_EQ(file.DeleteFile(), 0);
    EXPECT_EQ(file.FileExist(), kSysFileNotFound);
    name = "kept";
    file.GetFileName(name);
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(file.DeleteFile(), kHostErrFileDelete);
    EXPECT_EQ(File().DeleteFile(), kHostErrFileDelete);
}

TEST_F(FileTest, AnOpenForkCountsAsExistingAndInitClosesIt)
{
    File file(MakeFile("abc").c_str(), kTypeTIFF);
    file.creator = kCreator;
    ASSERT_EQ(file.OpenFile(), 0);
    // Unlinking an open file removes only its name; the data lives until the descriptor closes.
    // FileExist therefore still answers 0 until Init closes the fork, and reports not found
    // afterwards.
    ASSERT_EQ(file.DeleteFile(), 0);
    EXPECT_EQ(file.FileExist(), 0);
    file.Init();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.creator, 0u);
    EXPECT_EQ(file.fileType, 0u);
    EXPECT_EQ(file.FileExist(), kSysFileNotFound);
}

} // namespace
