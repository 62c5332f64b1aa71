/*
 * Checks alias records kept in platform handles: NewAliasMinimal builds one from a folder and a
 * UTF-16 name, AliasRecordPath reads the stored path back, and ResolveAlias turns the record into
 * a FileRef once the file exists. One test follows a record from missing file to resolved file and
 * another looks at its raw bytes; the rest feed in unusable names, folders and records. The
 * handles are owned by OwnedAlias, so an ASSERT that returns early still releases them.
 */
#include "platform/Alias.h"

#include <cstring>

#include <gtest/gtest.h>

#include "support/TestFiles.h"

namespace {

using namespace plat;

struct OwnedAlias {
    ~OwnedAlias() { DisposeHandle(handle); }
    PIHandleRecord* handle = nullptr;
};

FileRef FolderRef(const std::string& path)
{
    FileRef folder;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_EQ(FileRef::Make(path, folder), kFileRefOK) << path;
    return folder;
}

TEST(AliasTest, AnAliasResolvesToItsFileOnceTheFileExists)
{
    const std::string folder = kvtest::MakeTempDir("alias");
    OwnedAlias alias;
    EXPECT_EQ(NewAliasMinimal(FolderRef(folder), u"caf\u00E9.txt", alias.handle), kFileRefNoSuchFile)
        << "a missing file is answered but the alias is made";
    ASSERT_NE(alias.handle, nullptr);

    FileRef target;
    EXPECT_EQ(ResolveAlias(alias.handle, target), kFileRefNoSuchFile);
    std::string toBeWritten;
    ASSERT_EQ(AliasRecordPath(alias.handle, toBeWritten), kFileRefOK);
    // U+00E9 comes back as its two UTF-8 bytes, C3 A9. The path can be read while the file is
    // still missing.
    EXPECT_EQ(toBeWritten, folder + "/caf\xC3\xA9.txt");
    kvtest::WriteFileText(folder + "/caf\xC3\xA9.txt", "x");
    // The handle is the one that failed above, so the lookup has to happen at each resolve and not
    // once at creation.
    ASSERT_EQ(ResolveAlias(alias.handle, target), kFileRefOK);
    EXPECT_EQ(target.path(), folder + "/caf\xC3\xA9.txt");

    // A second owner is needed: reusing the first would overwrite the only pointer to its record.
    OwnedAlias again;
    EXPECT_EQ(NewAliasMinimal(FolderRef(folder), u"caf\u00E9.txt", again.handle), kFileRefOK);
}

TEST(AliasTest, ANameRightBelowTheRootHasOneSlash)
{
    OwnedAlias alias;
    ASSERT_EQ(NewAliasMinimal(FolderRef("/"), u"kv-no-such-file", alias.handle), kFileRefNoSuchFile);
    // The record's path is its tail; the handle holds nothing else after the 8-byte header.
    const auto* bytes = static_cast<const char*>(LockHandle(alias.handle));
    // The path has no terminating NUL, so its length is taken from the handle: 24 bytes less 8
    // leaves the 16 of "/kv-no-such-file".
    EXPECT_EQ(std::string(bytes + 8, static_cast<size_t>(HandleSize(alias.handle)) - 8), "/kv-no-such-file");
    UnlockHandle(alias.handle);
}

TEST(AliasTest, BadNamesAndFoldersMakeNoHandle)
{
    const std::string folder = kvtest::MakeTempDir("alias");
    kvtest::WriteFileText(folder + "/file", "x");
    struct Case {
        const char* what;
        FileRef folder;
        std::u16string name;
        int expected;
    };
    // The NUL case passes its length, 3, since the literal alone would end at "a". In the last row
    // FolderRef succeeds because the path exists; only NewAliasMinimal notices that it is no
    // folder, hence the different code.
    const Case cases[] = {
        {"empty name", FolderRef(folder), u"", kFileRefBadArgument},
        {"dot", FolderRef(folder), u".", kFileRefBadArgument},
        {"dot dot", FolderRef(folder), u"..", kFileRefBadArgument},
        {"slash in name", FolderRef(folder), u"a/b", kFileRefBadArgument},
        {"NUL in name", FolderRef(folder), std::u16string(u"a\0b", 3), kFileRefBadArgument},
        {"lone surrogate", FolderRef(folder), std::u16string(1, char16_t{0xD800}), kFileRefBadArgument},
        {"no folder", FileRef(), u"a", kFileRefBadArgument},
        {"folder is a file", FolderRef(folder + "/file"), u"a", kAliasFolderNotFound},
    };
    for (const Case& c : cases) {
        OwnedAlias alias;
        EXPECT_EQ(NewAliasMinimal(c.folder, c.name, alias.handle), c.expected) << c.what;
        EXPECT_EQ(alias.handle, nullptr) << c.what;
    }
}

TEST(AliasTest, WhatIsNoAliasRecordIsRefused)
{
    FileRef target;
    EXPECT_EQ(ResolveAlias(nullptr, target), kFileRefBadArgument);

    const auto withBytes = [](const std::string& bytes) {
        PIHandleRecord* handle = NewHandle(static_cast<int64_t>(bytes.size()));
        std::memcpy(LockHandle(handle), bytes.data(), bytes.size());
        UnlockHandle(handle);
        return handle;
    };
    // Lengths are explicit because the records contain zero bytes. The header is four magic
    // characters and a four-byte length, highest byte first: "/tmp" needs 4, so 9 claims five
    // bytes too many and 2 leaves two over.
    const std::string records[] = {
        std::string("KVa", 3),                         // shorter than the header
        std::string("XXXX\0\0\0\x04/tmp", 12),         // wrong magic
        std::string("KVal\0\0\0\x09/tmp", 12),         // length beyond the bytes
        std::string("KVal\0\0\0\x02/tmp", 12),         // length short of the bytes
        std::string("KVal\0\0\0\0", 8),                // empty path
    };
    for (const std::string& record : records) {
        OwnedAlias alias{withBytes(record)};
        EXPECT_EQ(ResolveAlias(alias.handle, target), kFileRefBadArgument) << testing::PrintToString(record);
        std::string path;
        EXPECT_EQ(AliasRecordPath(alias.handle, path), kFileRefBadArgument);
        // withBytes unlocks the handle before handing it over, so a lock seen here would have been
        // left by one of the two calls above.
        EXPECT_FALSE(IsHandleLocked(alias.handle)) << "the lock state is kept";
    }
}

} // namespace
