/*
 * Checks the binary form of resource maps and the process-wide table of open ones. Sample
 * resources are encoded and decoded back, or the encoded bytes are damaged at fixed offsets first,
 * to see them refused with a given reason. Encoded bytes also go into files, which are opened by
 * reference; the counts and indexed lookups read the one map that is current. The guard tests use
 * bundle folders to check which map is current inside a guard and after it. A test that makes a
 * map current must leave none behind, since the fixture checks that at the end.
 */
#include "platform/ResourceMap.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using plat::Resource;
using Bytes = std::vector<uint8_t>;

constexpr plat::ResType kPipl = plat::MakeResType("PiPL");
constexpr plat::ResType kText = plat::MakeResType("TEXT");

// Where the fields of the first index entry lie in a map file.
constexpr size_t kFirstEntry = 12;
// 4 bytes of type, 2 of id, 2 of name length, then 4 each for name offset, data offset and data
// length.
constexpr size_t kEntrySize = 20;
constexpr size_t kNameLength = 6;
constexpr size_t kNameOffset = 8;
constexpr size_t kDataOffset = 12;
constexpr size_t kDataLength = 16;
constexpr size_t kSecondEntry = kFirstEntry + kEntrySize;

// The damage cases rely on this order and these sizes: the first entry has a 6-letter name and 8
// bytes of data, the second no name. The two types alternate, so an index counted within one type
// differs from the position in the map: `TEXT` number 2 is the fourth resource.
const std::vector<Resource>& SampleResources()
{
    static const std::vector<Resource> resources{
        {kPipl, 16000, "Filter", {0, 0, 0, 0, 0, 0, 0, 0}},
        {kText, -5, "", {'h', 'i'}},
        {kPipl, 16001, "", {}},
        {kText, 7, "notes", {1, 2, 3}},
    };
    return resources;
}

Bytes Encode(const std::vector<Resource>& resources)
{
    Bytes bytes;
    std::string error;
    // EXPECT and not ASSERT, which works only in functions returning void.
    EXPECT_TRUE(plat::EncodeResourceMap(resources, bytes, &error)) << error;
    return bytes;
}

// Overwrites four bytes, highest first: 1000 (0x3E8) becomes 00 00 03 E8. Nothing is checked or
// grown, so `offset + 4` must lie within `bytes`.
void PutBigEndian32(Bytes& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

std::string WriteMapFile(const Bytes& bytes)
{
    std::string path = kvtest::MakeTempDir("maps") + "/Resources.kvrm";
    // Built from a range and not from a C string, so zero bytes don't end the text early.
    kvtest::WriteFileText(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

// A copy that can be compared with ==, which std::span doesn't have.
Bytes ToBytes(std::span<const uint8_t> view) { return Bytes(view.begin(), view.end()); }

// A bundle folder whose resource map holds `resources` (no map at all when null).
std::shared_ptr<plat::Bundle> MakeBundle(const std::string& name,
                                         const std::vector<Resource>* resources)
{
    // Returns what `Bundle::Open` gave, so callers check for null. The map is written only after
    // opening, because its path is asked of the open bundle.
    std::string path = kvtest::MakeTempDir("bundles") + "/" + name + ".plugin";
    fs::create_directories(path + "/Contents/Resources");
    plat::Plist info = plat::Plist::dictionary();
    info.set("CFBundleIdentifier", plat::Plist::string("test.maps." + name));
    kvtest::WriteFileText(path + "/Contents/Info.plist", plat::WritePlistXml(info));
    auto bundle = plat::Bundle::Open(path);
    if (bundle && resources) {
        EXPECT_TRUE(plat::WriteResourceMapFile(plat::BundleResourceMapPath(*bundle), *resources));
    }
    return bundle;
}

// Every test starts and must end without a current map; the maps are process-wide.
class ResourceMapTest : public ::testing::Test {
protected:
    // Clears what a failed test may have left current, so that one failure doesn't spread to the
    // next test.
    void SetUp() override { plat::UseResourceMap(plat::kNoResourceMap); }
    void TearDown() override { EXPECT_EQ(plat::CurrentResourceMap(), plat::kNoResourceMap); }
};

TEST_F(ResourceMapTest, EncodedMapsDecodeToTheSameResourcesInOrder)
{
    const Bytes bytes = Encode(SampleResources());
    std::vector<Resource> decoded;
    std::string error;
    ASSERT_TRUE(plat::DecodeResourceMap(bytes, decoded, &error)) << error;
    EXPECT_EQ(decoded, SampleResources());

    ASSERT_TRUE(plat::DecodeResourceMap(Encode({}), decoded, &error)) << error;
    EXPECT_TRUE(decoded.empty());
}

TEST_F(ResourceMapTest, MalformedMapsAreRefusedWithAReason)
{
    // `damage` is a plain function pointer, so the lambdas in the table can't capture anything;
    // they work from the bytes and the offsets above alone.
    struct Case {
        const char* what;
        void (*damage)(Bytes&);
        const char* reason;
    };
    // The header holds the version's low byte at 5 and the count at 8. Each case alters bytes of a
    // good map so that a particular check trips. In the wrapping case 0xFFFFFFF0 + 0x20 is 0x10 in
    // 32 bits, which would seem to lie inside the file. The name moved to two bytes before the end
    // still claims six. 0x7F in the high byte of a name length makes it at least 32512. Copying 6
    // bytes repeats just the type and the id.
    const Case cases[] = {
        {"shorter than the header", [](Bytes& b) { b.resize(7); }, "too short"},
        {"bad magic", [](Bytes& b) { b[0] = 'X'; }, "magic"},
        {"unknown version", [](Bytes& b) { b[5] = 9; }, "version 9"},
        {"count past the end", [](Bytes& b) { PutBigEndian32(b, 8, 1000); }, "index of 1000"},
        {"count above the limit", [](Bytes& b) { PutBigEndian32(b, 8, 0xFFFFFFFF); }, "limit"},
        {"truncated index", [](Bytes& b) { b.resize(kSecondEntry + 10); }, "index"},
        {"data offset past the end",
         [](Bytes& b) { PutBigEndian32(b, kFirstEntry + kDataOffset, 100000); },
         "data (offset 100000, length 8) runs past the end"},
        {"data length past the end",
         [](Bytes& b) { PutBigEndian32(b, kFirstEntry + kDataLength, 5000); }, "past the end"},
        {"offset and length wrapping around",
         [](Bytes& b) {
             PutBigEndian32(b, kFirstEntry + kDataOffset, 0xFFFFFFF0);
             PutBigEndian32(b, kFirstEntry + kDataLength, 0x20);
         },
         "past the end"},
        {"name past the end",
         [](Bytes& b) { PutBigEndian32(b, kFirstEntry + kNameOffset, uint32_t(b.size()) - 2); },
         "name (offset"},
        {"name length past the end", [](Bytes& b) { b[kSecondEntry + kNameLength] = 0x7F; },
         "resource 2 ('TEXT' -5): name"},
        {"data over the header", [](Bytes& b) { PutBigEndian32(b, kFirstEntry + kDataOffset, 4); },
         "overlaps the header"},
        {"same type and id twice",
         [](Bytes& b) { std::copy_n(b.begin() + kFirstEntry, 6, b.begin() + kSecondEntry); },
         "comes earlier"},
    };
    const Bytes good = Encode(SampleResources());
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.damage(bytes);
        // Starts with one element, so that finding it empty shows that a failed decode clears its
        // output.
        std::vector<Resource> decoded{Resource{}};
        std::string error;
        EXPECT_FALSE(plat::DecodeResourceMap(bytes, decoded, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(decoded.empty()) << c.what;

        // The same bytes as a file: opening must fail too, with an error that begins with the
        // path.
        const std::string path = WriteMapFile(bytes);
        EXPECT_EQ(plat::OpenResourceMap(path, &error), plat::kResourceMapFailed) << c.what;
        EXPECT_EQ(error.find(path), 0u) << c.what << ": " << error;
    }
}

TEST_F(ResourceMapTest, WhatTheFormatCannotCarryIsNotEncoded)
{
    struct Case {
        const char* what;
        std::vector<Resource> resources;
        const char* reason;
    };
    // The repeated resource isn't next to its twin, and errors count resources from 1. 65536
    // letters are one more than a 16-bit length can hold. The 32768 default resources are also
    // duplicates of each other, yet the expected reason is their number.
    const Case cases[] = {
        {"same type and id twice", {{kText, 1, "", {}}, {kPipl, 1, "", {}}, {kText, 1, "", {}}},
         "resource 3 ('TEXT' 1)"},
        {"name too long", {{kText, 1, std::string(65536, 'n'), {}}}, "65535"},
        {"too many resources", std::vector<Resource>(32768), "at most 32767"},
    };
    for (const Case& c : cases) {
        Bytes bytes{1, 2};
        std::string error;
        EXPECT_FALSE(plat::EncodeResourceMap(c.resources, bytes, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        // Unlike a failed decode, a failed encode leaves the output as it was.
        EXPECT_EQ(bytes, (Bytes{1, 2})) << c.what;
    }
}

TEST_F(ResourceMapTest, LookupsSearchTheCurrentMapAloneByTypeAndIndex)
{
    const std::string path = WriteMapFile(Encode(SampleResources()));
    std::string error;
    const plat::ResourceMapRef map = plat::OpenResourceMap(path, &error);
    ASSERT_GT(map, 0) << error;
    const plat::ResourceMapRef other =
        plat::OpenResourceMap(WriteMapFile(Encode({{kPipl, 1, "", {9}}})));
    ASSERT_GT(other, 0);
    EXPECT_NE(map, other);
    // Opening a map doesn't make it current; without a current one, counts are 0 and lookups find
    // nothing.
    EXPECT_EQ(plat::CurrentResourceMap(), plat::kNoResourceMap);
    EXPECT_EQ(plat::Count1Resources(kPipl), 0);
    EXPECT_FALSE(plat::Get1IndResource(kPipl, 1));

    ASSERT_TRUE(plat::UseResourceMap(map));
    EXPECT_EQ(plat::Count1Resources(kPipl), 2);
    EXPECT_EQ(plat::Count1Resources(kText), 2);
    EXPECT_EQ(plat::Count1Resources(plat::MakeResType("none")), 0);
    EXPECT_EQ(ToBytes(*plat::Get1IndResource(kPipl, 1)), SampleResources()[0].data);
    ASSERT_TRUE(plat::Get1IndResource(kPipl, 2));
    // A resource without data is found and empty, which differs from not being found.
    EXPECT_TRUE(plat::Get1IndResource(kPipl, 2)->empty());
    EXPECT_EQ(ToBytes(*plat::Get1IndResource(kText, 2)), (Bytes{1, 2, 3}));
    // Indexes run from 1 to the count, here 2, so 0 and 3 are the nearest misses.
    for (int16_t index : {0, -1, 3})
        EXPECT_FALSE(plat::Get1IndResource(kPipl, index)) << index;

    ASSERT_TRUE(plat::UseResourceMap(other));
    EXPECT_EQ(plat::Count1Resources(kPipl), 1);
    EXPECT_EQ(plat::Count1Resources(kText), 0);

    // Closing the current map leaves none current, even though `map` is still open. The closed
    // reference can then be neither closed again nor used.
    EXPECT_TRUE(plat::CloseResourceMap(other));
    EXPECT_EQ(plat::CurrentResourceMap(), plat::kNoResourceMap);
    EXPECT_FALSE(plat::CloseResourceMap(other));
    EXPECT_FALSE(plat::UseResourceMap(other));
    EXPECT_TRUE(plat::CloseResourceMap(map));
}

TEST_F(ResourceMapTest, AMapThatCannotBeOpenedLeavesTheCurrentMapAlone)
{
    const plat::ResourceMapRef map = plat::OpenResourceMap(WriteMapFile(Encode(SampleResources())));
    ASSERT_GT(map, 0);
    ASSERT_TRUE(plat::UseResourceMap(map));
    const std::string missing = kvtest::TestRoot() + "/no-such.kvrm";
    std::string error;
    EXPECT_EQ(plat::OpenResourceMap(missing, &error), plat::kResourceMapFailed);
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_EQ(plat::CurrentResourceMap(), map);
    EXPECT_TRUE(plat::CloseResourceMap(map));
}

// Stands for an entry call: the guard is left on an early return as on the normal one.
int16_t CountInsideGuard(const plat::Bundle& bundle, bool returnEarly)
{
    plat::ScopedResourceMap guard(bundle);
    if (returnEarly)
        return -1;
    // The count is taken before the guard's destructor runs, so it is that of the bundle's map.
    return plat::Count1Resources(kPipl);
}

TEST_F(ResourceMapTest, TheGuardMakesTheBundleMapCurrentAndRestoresThePreviousOne)
{
    // Three `PiPL` resources against the two in the host's map, so the count tells which map was
    // read.
    const std::vector<Resource> inner{{kPipl, 1, "", {}}, {kPipl, 2, "", {}}, {kPipl, 3, "", {}}};
    auto bundle = MakeBundle("Guarded", &inner);
    ASSERT_NE(bundle, nullptr);
    const plat::ResourceMapRef host =
        plat::OpenResourceMap(WriteMapFile(Encode(SampleResources())));
    ASSERT_TRUE(plat::UseResourceMap(host));

    EXPECT_EQ(CountInsideGuard(*bundle, false), 3);
    EXPECT_EQ(plat::CurrentResourceMap(), host);
    EXPECT_EQ(CountInsideGuard(*bundle, true), -1);
    EXPECT_EQ(plat::CurrentResourceMap(), host);
    {
        plat::ScopedResourceMap outer(*bundle);
        ASSERT_TRUE(outer.isOpen()) << outer.error();
        // A guard inside another on the same bundle hands back the outer guard's reference, not
        // the host's.
        EXPECT_EQ(CountInsideGuard(*bundle, false), 3);
        EXPECT_EQ(plat::CurrentResourceMap(), outer.ref());
    }
    EXPECT_EQ(plat::CurrentResourceMap(), host);

    // The remembered map closed meanwhile: none is current afterwards.
    {
        plat::ScopedResourceMap guard(*bundle);
        EXPECT_TRUE(plat::CloseResourceMap(host));
    }
    EXPECT_EQ(plat::CurrentResourceMap(), plat::kNoResourceMap);
}

TEST_F(ResourceMapTest, TheGuardOfABundleWithoutAMapChangesNothing)
{
    auto bundle = MakeBundle("Bare", nullptr);
    ASSERT_NE(bundle, nullptr);
    const plat::ResourceMapRef host =
        plat::OpenResourceMap(WriteMapFile(Encode(SampleResources())));
    ASSERT_TRUE(plat::UseResourceMap(host));
    {
        // With no map to open, the guard leaves the host's map current, both during its life and
        // after it.
        plat::ScopedResourceMap guard(*bundle);
        EXPECT_FALSE(guard.isOpen());
        EXPECT_NE(guard.error().find("Resources.kvrm"), std::string::npos) << guard.error();
        EXPECT_EQ(plat::CurrentResourceMap(), host);
    }
    EXPECT_EQ(plat::CurrentResourceMap(), host);
    EXPECT_TRUE(plat::CloseResourceMap(host));
}

TEST_F(ResourceMapTest, WritingOverAMapThatCannotBeEncodedKeepsTheOldFile)
{
    const std::string path = WriteMapFile(Encode(SampleResources()));
    // The encoding fails on the repeated type and id, and the file must still hold its earlier
    // bytes.
    const std::vector<Resource> duplicates{{kText, 1, "", {}}, {kText, 1, "", {}}};
    std::string error;
    EXPECT_FALSE(plat::WriteResourceMapFile(path, duplicates, &error));
    EXPECT_EQ(kvtest::ReadFileBytes(path), Encode(SampleResources()));
    // The parent in this path is a regular file, so nothing can be created below it.
    EXPECT_FALSE(plat::WriteResourceMapFile(path + "/below-a-file", SampleResources(), &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
