// The resource compiler: descriptions into resources (the PiPL layout byte for byte, the
// malformed forms tests need), errors with their line, and the tool end to end with the reader.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ResourceDescription.h"
#include "platform/ResourceMap.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr plat::ResType kPipl = plat::MakeResType("PiPL");

// "0102 ff" -> {1, 2, 255}; blanks are ignored.
Bytes Hex(std::string_view digits)
{
    // Digits pair up across blanks, so groups may be spaced freely; a lone last digit would be
    // dropped without an error.
    Bytes bytes;
    std::string pair;
    for (char c : digits) {
        if (c == ' ')
            continue;
        pair += c;
        if (pair.size() == 2) {
            bytes.push_back(static_cast<uint8_t>(std::stoi(pair, nullptr, 16)));
            pair.clear();
        }
    }
    return bytes;
}

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<plat::Resource> Parse(const std::string& text)
{
    std::vector<plat::Resource> resources;
    std::string error;
    // A failed parse is reported here with the parser's message, yet the test goes on with
    // whatever resources came out.
    EXPECT_TRUE(kvrez::ParseResourceDescription(text, resources, error)) << error;
    return resources;
}

// The single resource a description gives.
Bytes DataOf(const std::string& text)
{
    std::vector<plat::Resource> resources = Parse(text);
    // Any count but one gives a lone 0xEE, which no expected value here equals. An empty result
    // would not do, since one case expects empty data.
    return resources.size() == 1 ? resources.front().data : Bytes{0xEE};
}

// Shared by the layout test and the tool test. It ends with a line break so that the tool test can
// append more resources to it.
const char* const kFilterDescription = R"(# the filter
resource PiPL 16000
  kind 8BFM
  name "Kestrovane 2"
  entry FilterPluginMain           # the 'mi64' property
  event class "lmWk" id "KVfl" scope "com.lumakworks.Kestrovane2.Filter"
)";

TEST(KvrezTest, APropertyListIsWrittenInTheBigEndianLayoutWithPadding)
{
    // The list opens with version 0 and a count of 4. A property is vendor, key, id, length and
    // data, zero-padded to a multiple of four; the length leaves the padding out. The name is a
    // length byte and 12 characters, so 13 and three zeros; the entry is 1 + 16 = 17, again with
    // three. The event holds version, class, id, two terminology bytes and the scope's 33
    // characters with a closing zero: 4 + 4 + 4 + 2 + 33 + 1 = 48, or 0x30, which needs no
    // padding.
    const Bytes expected = Cat({
        Hex("00000000 00000004"),
        Cat({Text("8BIMkind"), Hex("00000000 00000004"), Text("8BFM")}),
        Cat({Text("8BIMname"), Hex("00000000 0000000d 0c"), Text("Kestrovane 2"), Hex("000000")}),
        Cat({Text("8BIMmi64"), Hex("00000000 00000011 10"), Text("FilterPluginMain"),
             Hex("000000")}),
        Cat({Text("8BIMhstm"), Hex("00000000 00000030 00000000"), Text("lmWkKVfl"), Hex("0000"),
             Text("com.lumakworks.Kestrovane2.Filter"), Hex("00")}),
    });
    std::vector<plat::Resource> resources = Parse(kFilterDescription);
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources[0].type, kPipl);
    EXPECT_EQ(resources[0].id, 16000);
    EXPECT_EQ(resources[0].name, "");
    EXPECT_EQ(resources[0].data, expected);
}

TEST(KvrezTest, StatementsDescribeEveryFormTheTestsNeed)
{
    struct Case {
        const char* what;
        const char* description;
        Bytes data;
    };
    // Declared values win over real ones: length 1000 is written as 0x3e8 though two bytes follow,
    // and count 9 stands before one property. Truncation cuts the finished bytes: 10 keeps the
    // 8-byte header and the first two bytes of the vendor, 0x38 0x42. The event's length is 4 + 4
    // + 4 + 2 + 3 + 1 = 18, or 0x12, padded by two; its parts are given out of layout order, and
    // terminology -2 is written as 0xfffe.
    const Case cases[] = {
        {"an empty list", "resource PiPL 1", Hex("00000000 00000000")},
        {"list version", "resource PiPL 1\n version 0x10", Hex("00000010 00000000")},
        {"length 5 is padded to 8",
         "resource PiPL 1\nproperty abcd hex 0102030405\nkind 8LIZ",
         Cat({Hex("00000000 00000002"), Text("8BIMabcd"), Hex("00000000 00000005"),
              Hex("0102030405 000000"), Text("8BIMkind"), Hex("00000000 00000004"),
              Text("8LIZ")})},
        {"declared length, vendor and id",
         "resource PiPL 1\nproperty abcd vendor \"ab c\" id 7 length 1000 hex 01 02",
         Cat({Hex("00000000 00000001"), Text("ab cabcd"), Hex("00000007 000003e8 01020000")})},
        {"an empty property", "resource PiPL 1\nproperty \"x  y\"",
         Cat({Hex("00000000 00000001"), Text("8BIMx  y"), Hex("00000000 00000000")})},
        {"count overrides", "resource PiPL 1\ncount 9\nkind 8BFM",
         Cat({Hex("00000000 00000009"), Text("8BIMkind"), Hex("00000000 00000004"),
              Text("8BFM")})},
        {"truncated", "resource PiPL 1\nkind 8BFM\ntruncate 10", Hex("00000000 00000001 3842")},
        {"event terminology, version and escapes",
         "resource PiPL 1\nevent scope \"a\\\"\\x41\" terminology -2 version 3 id abcd class "
         "wxyz",
         Cat({Hex("00000000 00000001"), Text("8BIMhstm"), Hex("00000000 00000012 00000003"),
              Text("wxyzabcd"), Hex("fffe"), Text("a\"A"), Hex("00 0000")})},
        {"raw bytes over lines", "resource STR# -3 hex 00 01 # first\n  hex 0203\n",
         Hex("00010203")},
        {"a raw property list", "resource PiPL 1\nhex 00000000 00000001\ntruncate 6",
         Hex("00000000 0000")},
        {"an empty raw resource", "resource abcd 0", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataOf(c.description), c.data) << c.what;
}

TEST(KvrezTest, ResourcesKeepTheirOrderIdsAndNames)
{
    // The ids are the two ends of the signed 16-bit range, the upper one in hexadecimal; one name
    // is quoted because it holds a blank, the other is bare.
    std::vector<plat::Resource> resources =
        Parse("resource TEXT 0x7fff name \"first one\"\nresource PiPL -32768 name x\n");
    ASSERT_EQ(resources.size(), 2u);
    EXPECT_EQ(resources[0].id, 32767);
    EXPECT_EQ(resources[0].name, "first one");
    EXPECT_EQ(resources[1].type, kPipl);
    EXPECT_EQ(resources[1].id, -32768);
    EXPECT_EQ(resources[1].name, "x");
}

TEST(KvrezTest, DescriptionErrorsNameTheirLine)
{
    struct Case {
        const char* description;
        const char* error;
    };
    // One more than the 255 that a single length byte can count.
    const std::string longName(256, 'n');
    // Kept in a named string because the case stores just a pointer into it, which must stay valid
    // through the loop.
    const std::string longNameLine = "resource PiPL 1\nname " + longName;
    const Case cases[] = {
        {"kind 8BFM", "line 1: \"kind\" comes before the first resource"},
        {"\nresource PiPL 1\nfrobnicate", "line 3: unknown statement \"frobnicate\""},
        {"resource PiP 1", "line 1: resource type must be four characters"},
        {"resource PiPL 40000", "line 1: resource id 40000 is outside -32768 to 32767"},
        {"resource PiPL one", "line 1: resource id must be a number"},
        {"resource PiPL", "line 1: missing resource id"},
        {"resource PiPL 1\n\nresource PiPL 1", "line 3: resource 'PiPL' 1 is already described "
                                               "on line 1"},
        {"resource TEXT 1\nkind 8BFM", "line 2: \"kind\" belongs in a 'PiPL' resource"},
        {"resource PiPL 1\nkind 8BFM\nhex 00", "line 3: \"hex\" in a resource made of properties"},
        {"resource PiPL 1\nhex 00\nentry Main", "line 3: \"entry\" in a resource made of raw"},
        {longNameLine.c_str(), "line 2: name is longer than 255 bytes"},
        {"resource PiPL 1\nevent class abcd id efgh", "line 2: event needs class, id and scope"},
        {"resource PiPL 1\nevent class abcd class abcd id efgh scope s", "line 2: event needs"},
        {"resource PiPL 1\nevent class abcd colour red", "line 2: unexpected \"colour\""},
        {"resource TEXT 1\nhex 0g", "line 2: \"0g\" is not whole hex bytes"},
        {"resource TEXT 1\nhex 123", "line 2: \"123\" is not whole hex bytes"},
        {"resource TEXT 1 name \"open", "line 1: quoted text is not closed"},
        {"resource TEXT 1 name \"\\q\"", "line 1: unknown escape"},
        {"resource TEXT 1\nhex 0102\ntruncate 3\n\n", "line 3: truncate 3 is longer than the "
                                                      "resource (2 bytes)"},
        {"resource TEXT 1\ntruncate 0\ntruncate 0", "line 3: truncate is given twice"},
        {"resource PiPL 1\ncount 1\ncount 2", "line 3: count is given twice"},
        {"resource PiPL 1\nkind 8BFM extra", "line 2: unexpected \"extra\""},
        {"resource PiPL 1\nproperty abcd length -1", "line 2: length -1 is outside"},
        {"resource PiPL 1\n\"kind\" 8BFM", "line 2: unknown statement \"kind\""},
    };
    for (const Case& c : cases) {
        std::vector<plat::Resource> resources;
        std::string error;
        EXPECT_FALSE(kvrez::ParseResourceDescription(c.description, resources, error))
            << c.description;
        // The message must begin with the given text but may go on, so several entries stop short
        // of the whole wording.
        EXPECT_EQ(error.find(c.error), 0u) << c.description << "\n  gave: " << error;
    }
}


// Runs kvrez with these arguments; its standard error is collected.
kvtest::ProgramRun RunKvrez(const std::vector<std::string>& arguments)
{
    std::vector<std::string> words{KV_KVREZ};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return kvtest::RunProgram(std::move(words));
}

TEST(KvrezToolTest, TheMapItWritesReadsBackThroughTheResourceMapCalls)
{
    const std::string folder = kvtest::MakeTempDir("tool");
    const std::string description = folder + "/plugin.r";
    const std::string map = folder + "/Resources.kvrm";
    kvtest::WriteFileText(description, std::string(kFilterDescription) +
                                           "resource PiPL 16001 name \"second\"\n  kind 8LIZ\n"
                                           "resource TEXT 3 hex 616263\n");
    kvtest::ProgramRun run = RunKvrez({description, map});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");

    std::string error;
    const plat::ResourceMapRef ref = plat::OpenResourceMap(map, &error);
    ASSERT_GT(ref, 0) << error;
    // The counting and fetching calls below take no map, so this one is made current first.
    ASSERT_TRUE(plat::UseResourceMap(ref));
    // Expected bytes come from the same parser, run in this process: this test is about writing
    // and reading the map, while the layout itself is pinned by the property-list test.
    const std::vector<plat::Resource> expected = Parse(kvtest::ReadFileText(description));
    EXPECT_EQ(plat::Count1Resources(kPipl), 2);
    EXPECT_EQ(plat::Count1Resources(plat::MakeResType("TEXT")), 1);
    // Indexes start at 1 within the type. Subtracting 1 finds the matching entry in expected
    // because both PiPL resources stand before the TEXT one in the description.
    for (int16_t index : {1, 2}) {
        auto bytes = plat::Get1IndResource(kPipl, index);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(Bytes(bytes->begin(), bytes->end()), expected[index - 1].data) << index;
    }
    EXPECT_TRUE(plat::CloseResourceMap(ref));
}

TEST(KvrezToolTest, ABadDescriptionFailsWithItsFileAndLineAndLeavesTheOldMap)
{
    const std::string folder = kvtest::MakeTempDir("tool");
    const std::string description = folder + "/bad.r";
    const std::string map = folder + "/Resources.kvrm";
    kvtest::WriteFileText(description, "resource PiPL 1\n  kind 8BFM\n  kind\n");
    // Known content in the map shows whether a failed run wrote to it.
    kvtest::WriteFileText(map, "old");

    kvtest::ProgramRun run = RunKvrez({description, map});
    EXPECT_EQ(run.status, 1);
    // The parser's message starts at the line number; the tool puts the file's path before it.
    EXPECT_NE(run.errors.find(description + ": line 3: missing kind"), std::string::npos)
        << run.errors;
    EXPECT_EQ(kvtest::ReadFileText(map), "old");

    run = RunKvrez({folder + "/absent.r", map});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("absent.r"), std::string::npos) << run.errors;

    // With the output path left out, the tool answers with its usage and the same status as for a
    // bad description.
    run = RunKvrez({description});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("usage"), std::string::npos) << run.errors;
}

} // namespace
