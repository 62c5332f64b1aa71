/*
 * Exercises an object that hands out a buffer on Map, writes it to a cache file at the last Unmap
 * and reads it back at the next Map. The fixture gives each test its own data folder and an empty
 * error log, and checks afterwards that the allocator reports no buffer left over. Tests fill the
 * buffer with a seeded pattern, provoke failures by tampering with the file or its folder between
 * calls, then compare bytes, map count, cache path and logged text. Contents that could not be
 * written have to stay in memory and come back unchanged.
 */
#include "shared/MappedMemObject.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LogExpectations.h"
#include "shared/LumakFileUtils.h"
#include "shared/LumakMemoryAllocator.h"
#include "shared/LumakResultCodes.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;
using kvtest::ErrorEvent;
using kvtest::LogText;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// The log texts expected below spell out 10000 and 5000, so they have to change together with this
// size.
constexpr uint64_t kSize = 10000;

// Byte i is seed + 7i modulo 256: Pattern(3) starts 3, 10, 17, and byte 37 is 262 - 256 = 6. Two
// different seeds differ at every position, so contents left from an earlier write cannot pass for
// the new ones.
std::vector<unsigned char> Pattern(unsigned char seed)
{
    std::vector<unsigned char> bytes(kSize);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 7);
    return bytes;
}

// Reads exactly kSize bytes, so the pointer has to be non-null and the mapping at least that
// large.
std::vector<unsigned char> Contents(const void* data)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    return {bytes, bytes + kSize};
}

// Asks for the base folder on each call instead of keeping it, because the folder follows the
// XDG_DATA_HOME in force at that moment.
std::string CachesFolder()
{
    std::string base;
    GetBaseApplicationSupportFolderPath(base);
    return base + "/Caches/";
}

class MappedMemObjectTest : public ::testing::Test {
protected:
    // The log outlasts a single test, and some tests compare it with the empty string.
    void SetUp() override { LumakErrors::ClearErrorLog(); }

    // Every buffer went back to the allocator.
    void TearDown() override
    {
        // Cleared before Release, so that the text searched afterwards comes from Release alone.
        // The test's local objects are already destroyed by now and should have given their
        // buffers back.
        LumakErrors::ClearErrorLog();
        LumakMemoryAllocator::Release();
        EXPECT_THAT(LogText(), Not(HasSubstr("not released")));
    }

    // An object whose contents were written to its cache file once.
    static void MapWriteUnmap(MappedMemObject& object, const std::vector<unsigned char>& bytes)
    {
        void* data = object.Map();
        ASSERT_NE(data, nullptr);
        std::memcpy(data, bytes.data(), bytes.size());
        object.Unmap();
        ASSERT_FALSE(object.CachePath().empty());
    }

    // A base folder of its own per test, so that each sees only its own cache folders.
    kvtest::ScopedEnv dataHome_{"XDG_DATA_HOME", kvtest::MakeTempDir("data")};
};

TEST_F(MappedMemObjectTest, ContentsSurviveInTheCacheFileWhileUnmapped)
{
    std::string path;
    {
        MappedMemObject object("Tiles");
        // Only the low 32 bits of the owner show up in the file name: of 0x12345678ABCDEF01 the
        // test expects ABCDEF01.
        object.SetOwner(reinterpret_cast<void*>(uintptr_t{0x12345678ABCDEF01}));
        object.SetSize(kSize);
        MapWriteUnmap(object, Pattern(3));
        // Copied, because the check that the file is gone runs after the object has been
        // destroyed.
        path = object.CachePath();
        EXPECT_EQ(object.MapCount(), 0);
        EXPECT_THAT(path, StartsWith(CachesFolder() + "Tiles/PxABCDEF01_Tx"));
        EXPECT_THAT(path, ::testing::EndsWith("_0"));
        EXPECT_EQ(kvtest::ReadFileBytes(path), Pattern(3));

        void* data = object.Map();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(Contents(data), Pattern(3));
        object.Unmap();
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(LogText(), "");
}

TEST_F(MappedMemObjectTest, OnlyTheLastUnmapWritesTheContents)
{
    // Without a size there is nothing to map: Map gives null and must not count as a mapping.
    MappedMemObject empty("Tiles");
    EXPECT_EQ(empty.Map(), nullptr);
    EXPECT_EQ(empty.MapCount(), 0);

    MappedMemObject object("Tiles");
    object.SetSize(kSize);
    void* first = object.Map();
    void* second = object.Map();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(object.MapCount(), 2);
    // Takes the count from 2 to 1, which must not create a file yet; the next Unmap reaches 0 and
    // does.
    object.Unmap();
    EXPECT_TRUE(object.CachePath().empty());
    object.Unmap();
    EXPECT_FALSE(object.CachePath().empty());

    object.Unmap(); // nothing mapped: nothing to do
    EXPECT_EQ(object.MapCount(), 0);
    EXPECT_EQ(LogText(), "");
}

TEST_F(MappedMemObjectTest, AFailedMapLeavesTheCountAsItWas)
{
    MappedMemObject object("Tiles");
    object.SetSize(kSize);
    MapWriteUnmap(object, Pattern(5));
    const std::string path = object.CachePath();

    // After the last Unmap the contents are read from this file again, so removing it makes the
    // next Map fail.
    fs::remove(path);
    EXPECT_EQ(object.Map(), nullptr);
    EXPECT_EQ(object.MapCount(), 0);
    EXPECT_THAT(LogText(), HasSubstr("MappedMemObject::MapData> failed to open file: " + path + "\n"
                                     + ErrorEvent(kLumakErrUnavailable)));

    // A seed other than the one first written proves that Map reads the file anew after a failure.
    const std::vector<unsigned char> restored = Pattern(6);
    kvtest::WriteFileText(path, std::string(restored.begin(), restored.end()));
    void* data = object.Map();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Contents(data), Pattern(6));
    // The object goes out of scope still mapped, so the fixture's final check also covers a buffer
    // that was never unmapped.
    EXPECT_EQ(object.MapCount(), 1);
}

TEST_F(MappedMemObjectTest, AShortReadFailsTheMap)
{
    MappedMemObject object("Tiles");
    object.SetSize(kSize);
    MapWriteUnmap(object, Pattern(7));
    // The file still opens but yields only 5000 of the 10000 bytes, which must count as a failure
    // and not as partly filled contents.
    fs::resize_file(object.CachePath(), kSize / 2);

    EXPECT_EQ(object.Map(), nullptr);
    EXPECT_EQ(object.MapCount(), 0);
    EXPECT_THAT(LogText(), HasSubstr("MappedMemObject::MapData> bytesAsked:10000, bytesRead:5000\n"
                                     + ErrorEvent(kLumakErrUnavailable)));
}

TEST_F(MappedMemObjectTest, ContentsThatCannotBeWrittenStayInMemory)
{
    MappedMemObject object("Tiles");
    object.SetSize(kSize);
    MapWriteUnmap(object, Pattern(9));
    const std::string path = object.CachePath();

    void* data = object.Map();
    ASSERT_NE(data, nullptr);
    std::memcpy(data, Pattern(10).data(), kSize);
    // Opening /dev/full works, but writing to it fails with ENOSPC, so this reaches the write
    // error and not the open error. The cache file has to go first, since a symlink cannot be
    // created over an existing name.
    fs::remove(path);
    fs::create_symlink("/dev/full", path);
    object.Unmap();
    EXPECT_EQ(object.MapCount(), 0);
    EXPECT_THAT(LogText(), HasSubstr("MappedMemObject::UnmapData> file error:" + std::to_string(ENOSPC)
                                     + ", bytesAsked:10000, bytesWritten:"));

    // The count is 0 while the buffer is still held, and here a surplus Unmap is logged. After a
    // successful write, as in OnlyTheLastUnmapWritesTheContents, it stays silent.
    object.Unmap();
    EXPECT_THAT(LogText(), HasSubstr("MappedMemObject::UnmapData> Bad ref count (already zero)!\n"));

    // With the link gone, the next write can create a regular file under the same name. The equal
    // pointer below shows that the buffer was kept all along, not allocated and filled again.
    fs::remove(path);
    void* again = object.Map();
    EXPECT_EQ(again, data);
    EXPECT_EQ(Contents(again), Pattern(10));
    object.Unmap();
    EXPECT_EQ(kvtest::ReadFileBytes(path), Pattern(10));
}

TEST_F(MappedMemObjectTest, AFirstWriteWithoutAFolderIsRetriedUnderANewName)
{
    // A regular file stands where a folder would be needed, so no folder can be created beneath
    // it.
    const std::string blocker = kvtest::MakeTempDir("cache") + "/file";
    kvtest::WriteFileText(blocker, "a regular file");
    MappedMemObject object("Tiles");
    object.SetSize(kSize);
    void* data = object.Map();
    ASSERT_NE(data, nullptr);
    std::memcpy(data, Pattern(11).data(), kSize);
    {
        // Covers just this Unmap; the later one works under the fixture's folder again.
        kvtest::ScopedEnv dataHome("XDG_DATA_HOME", blocker + "/data");
        object.Unmap();
    }
    // A failed first write leaves no path behind, so the retry picks a fresh one. A failed
    // rewrite, as in the test before, keeps the path it had.
    EXPECT_TRUE(object.CachePath().empty());
    EXPECT_THAT(LogText(), HasSubstr("MappedMemObject::UnmapData> failed to open file: "));
    EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrUnavailable)));

    EXPECT_EQ(Contents(object.Map()), Pattern(11));
    object.Unmap();
    EXPECT_THAT(object.CachePath(), StartsWith(CachesFolder() + "Tiles/"));
    EXPECT_EQ(kvtest::ReadFileBytes(object.CachePath()), Pattern(11));
}

TEST_F(MappedMemObjectTest, ASubfolderNameThatLeadsOutIsNeverWritten)
{
    // A step to the parent, a nested path and a leading dot. Each is refused at Unmap, yet the
    // contents must survive in memory for the second Map.
    for (const char* subfolder : {"../Escaped", "a/b", ".hidden"}) {
        SCOPED_TRACE(subfolder);
        MappedMemObject object(subfolder);
        object.SetSize(kSize);
        void* data = object.Map();
        ASSERT_NE(data, nullptr);
        std::memcpy(data, Pattern(12).data(), kSize);
        object.Unmap();
        EXPECT_TRUE(object.CachePath().empty());
        EXPECT_EQ(Contents(object.Map()), Pattern(12));
        object.Unmap();
    }
    std::string base;
    GetBaseApplicationSupportFolderPath(base);
    // Joined to the caches folder, "../Escaped" would resolve to this sibling of Caches.
    EXPECT_FALSE(fs::exists(base + "/Escaped"));
    EXPECT_EQ(MappedMemObject::DeleteCacheSubfolder("../Escaped"), kLumakErrBadParameter);
}

TEST_F(MappedMemObjectTest, TheSizeCannotChangeUnderMappedContents)
{
    MappedMemObject object("Tiles");
    object.SetSize(kSize);
    ASSERT_NE(object.Map(), nullptr);
    // Refused while mapped: the size stays 10000 and a bad-parameter error is logged. Once
    // unmapped, the change to 5000 is accepted even though contents had been stored.
    object.SetSize(2 * kSize);
    EXPECT_EQ(object.Size(), kSize);
    EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrBadParameter)));
    object.Unmap();

    object.SetSize(kSize / 2);
    EXPECT_EQ(object.Size(), kSize / 2);
}

TEST_F(MappedMemObjectTest, DeletingASubfolderKeepsTheOthers)
{
    MappedMemObject kept("Kept");
    kept.SetSize(kSize);
    MapWriteUnmap(kept, Pattern(13));
    {
        // Destroyed before the deletion, so its file is already gone while the folder remains to
        // be deleted.
        MappedMemObject gone("Gone");
        gone.SetSize(kSize);
        MapWriteUnmap(gone, Pattern(14));
    }

    EXPECT_EQ(MappedMemObject::DeleteCacheSubfolder("Gone"), kLumakNoErr);
    EXPECT_FALSE(fs::exists(CachesFolder() + "Gone"));
    EXPECT_EQ(Contents(kept.Map()), Pattern(13));
    kept.Unmap();

    // Removing the last subfolder also removes the Caches folder itself. A second attempt then
    // finds nothing and reports unavailable, whereas an empty name is a bad parameter.
    EXPECT_EQ(MappedMemObject::DeleteCacheSubfolder("Kept"), kLumakNoErr);
    EXPECT_FALSE(fs::exists(CachesFolder()));
    EXPECT_EQ(MappedMemObject::DeleteCacheSubfolder("Kept"), kLumakErrUnavailable);
    EXPECT_EQ(MappedMemObject::DeleteCacheSubfolder(""), kLumakErrBadParameter);
    const std::string log = LogText();
    EXPECT_THAT(log, HasSubstr(ErrorEvent(kLumakErrUnavailable)));
    EXPECT_THAT(log, HasSubstr(ErrorEvent(kLumakErrBadParameter)));
}

TEST_F(MappedMemObjectTest, TheLastReleasedReferenceDeletesTheObjectAndItsFile)
{
    // Created with new because the last Release deletes it. It starts with one reference, so
    // AddReference makes two, one for each pointer below.
    auto* object = new MappedMemObject("Tiles");
    object->SetSize(kSize);
    MapWriteUnmap(*object, Pattern(15));
    const std::string path = object->CachePath();

    object->AddReference();
    LumakMemoryObject* first = object;
    LumakMemoryObject* second = object;
    // Release nulls the pointer passed to it, but the object lives on through the other reference
    // and may still be used.
    LumakMemoryObject::Release(first);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(object->ReferenceCount(), 1);
    EXPECT_TRUE(fs::exists(path));

    LumakMemoryObject::Release(second);
    EXPECT_EQ(second, nullptr);
    EXPECT_FALSE(fs::exists(path));
    // The pointer is null by now, so this checks that a repeated Release is harmless.
    LumakMemoryObject::Release(second);
}

} // namespace
