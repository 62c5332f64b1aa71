/*
 * Builds PiPL resources byte by byte, well-formed and damaged, and feeds them to
 * PSPlugin::ParsePiPL without any bundle on disk. The PiPL builder produces the bytes, Parse hands
 * them over and returns the first entry the plug-in then owns, or null if it has none. Entries
 * land in a static list and disappear with their PSPlugin, so the tests use local plug-ins to stay
 * independent of each other.
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/PSEntryPoint.h"
#include "host/PSPlugin.h"
#include "platform/BigEndian.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// One length byte and then the text, without a NUL: "Main" becomes 5 bytes. The length is cast to
// 8 bits, so text must not exceed 255 characters.
std::vector<uint8_t> Pascal(const std::string& text)
{
    std::vector<uint8_t> bytes{uint8_t(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// The data of an 'hstm' property: version, class, event, terminology, then the scope as given.
std::vector<uint8_t> Event(const std::string& scope)
{
    // The 14 bytes before the scope stay zero, as the tests look only at the scope. No NUL is
    // added; a case that wants one puts it in the string.
    std::vector<uint8_t> bytes(14, 0);
    bytes.insert(bytes.end(), scope.begin(), scope.end());
    return bytes;
}

// A PiPL resource built property by property, in the big-endian layout of the resource.
class PiPL {
public:
    // The count is written as given and never adjusted by Add, so a test can announce more or
    // fewer properties than it supplies.
    explicit PiPL(uint32_t count)
    {
        plat::AppendBigEndian32(bytes_, 0);
        plat::AppendBigEndian32(bytes_, count);
    }

    // `declared` replaces the length written in the header (the data stays as given).
    PiPL& Add(const char (&key)[5], const std::vector<uint8_t>& data, int64_t declared = -1)
    {
        plat::AppendBigEndian32(bytes_, PIFourCC("8BIM"));
        plat::AppendBigEndian32(bytes_, PIFourCC(key));
        plat::AppendBigEndian32(bytes_, 0);
        plat::AppendBigEndian32(bytes_, declared < 0 ? uint32_t(data.size()) : uint32_t(declared));
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        // Data is filled up to a multiple of 4, and the length field does not include the filling.
        // 0xEE instead of 0 makes it visible when padding is read as part of a name or scope.
        while (bytes_.size() % 4 != 0)
            bytes_.push_back(0xEE);
        return *this;
    }

    // Cuts the finished bytes at any point, including inside a header; lengths and counts already
    // written keep their values.
    PiPL& Truncate(size_t size)
    {
        bytes_.resize(size);
        return *this;
    }

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// The list header, 'kind' and 'mi64' take 52 bytes.
PiPL Filter(uint32_t count)
{
    // The count covers these two properties and whatever the caller adds. The size is 8 for the
    // list header, 16 + 4 for the kind, and 16 + 5 + 3 padding for the name, 52 in total.
    PiPL pipl(count);
    pipl.Add("kind", Bytes("8BFM")).Add("mi64", Pascal("Main"));
    return pipl;
}

// Parses from a heap block of exactly the resource's size, so that the sanitizer build catches
// any read past it.
PSEntryPoint* Parse(PSPlugin& plugin, const std::vector<uint8_t>& bytes)
{
    // The block is freed when this function returns, so an entry has to hold its own copies of its
    // strings. An empty vector may have a null data pointer, hence the check before memcpy.
    auto exact = std::make_unique<uint8_t[]>(bytes.size());
    if (!bytes.empty())
        std::memcpy(exact.get(), bytes.data(), bytes.size());
    plugin.ParsePiPL(exact.get(), bytes.size());
    return PSEntryPoint::FindFirst([&plugin](const PSEntryPoint& entry) { return entry.plugin == &plugin; });
}

struct ParseCase {
    const char* what;
    PiPL pipl;
    // When false, no entry may remain, and the name and scope below are not looked at.
    bool kept;
    std::string name;
    std::string scope;
};

TEST(PiPLParserTest, ReadsEveryFieldAndStaysInsideEachPropertyAndTheResource)
{
    // Truncations count from the 52 bytes of Filter: 52 + 16 + 2 keeps two data bytes of a third
    // property, 52 + 10 ends inside its header, and 52 + 16 + 5 drops only its padding. Where a
    // property repeats, the later one counts, so a short second kind turns a good filter into no
    // entry. A name length of 200 with 3 bytes left yields those 3.
    const ParseCase cases[] = {
        {"a whole filter; a 5-byte name is followed by the next property after its padding",
         PiPL(4)
             .Add("kind", Bytes("8BFM"))
             .Add("name", Pascal("Prob"))
             .Add("mi64", Pascal("Main"))
             .Add("hstm", Event(std::string("a.scope\0", 8))),
         true, "Prob", "a.scope"},
        {"an automation entry", PiPL(2).Add("kind", Bytes("8LIZ")).Add("mi64", Pascal("Auto")),
         true, "", ""},
        {"a selection module",
         PiPL(2).Add("kind", Bytes("8BSM")).Add("mi64", Pascal("Select")), true, "", ""},
        {"a filter without an entry name",
         PiPL(2).Add("kind", Bytes("8BFM")).Add("name", Pascal("x")), false, "", ""},
        {"an empty entry name", PiPL(2).Add("kind", Bytes("8BFM")).Add("mi64", {}), false, "", ""},
        {"another kind", PiPL(2).Add("kind", Bytes("8BIF")).Add("mi64", Pascal("Main")), false, "",
         ""},
        {"a kind shorter than 4 bytes gives 0",
         Filter(3).Add("kind", Bytes("8B")).Truncate(52 + 16 + 2), false, "", ""},
        {"a name's length byte beyond its property", Filter(3).Add("name", {200, 'a', 'b', 'c'}),
         true, "abc", ""},
        {"a name without a length byte", Filter(3).Add("name", {}), true, "", ""},
        {"unknown properties are stepped over", Filter(3).Add("cmpt", Bytes("12345")), true, "",
         ""},
        {"an event head shorter than 14 bytes",
         Filter(3).Add("hstm", std::vector<uint8_t>(13, 'x')), true, "", ""},
        {"a scope without NUL ends with its property, not its padding",
         Filter(3).Add("hstm", Event("abc")), true, "", "abc"},
        {"a scope ends at its NUL", Filter(3).Add("hstm", Event(std::string("ab\0cd", 5))), true,
         "", "ab"},
        {"a property running past the resource ends parsing and keeps nothing of it",
         Filter(4).Add("name", Pascal("Long name"), 400).Add("hstm", Event("never")), true, "", ""},
        {"an entry name running past the resource is not kept",
         PiPL(2).Add("kind", Bytes("8BFM")).Add("mi64", Pascal("Main"), 64), false, "", ""},
        {"a count beyond the properties stops at the resource's end", Filter(1000), true, "", ""},
        {"a count short of the properties ignores the rest",
         Filter(2).Add("name", Pascal("unread")), true, "", ""},
        {"a resource ending inside a property header",
         Filter(3).Add("name", Pascal("n")).Truncate(52 + 10), true, "", ""},
        {"a last property without its padding",
         Filter(3).Add("name", Pascal("Prob")).Truncate(52 + 16 + 5), true, "Prob", ""},
        {"a resource shorter than its header", PiPL(1).Truncate(7), false, "", ""},
        {"an empty resource", PiPL(0).Truncate(0), false, "", ""},
    };
    for (const ParseCase& c : cases) {
        // A new plug-in for each case: the previous one has taken its entry with it, so Parse can
        // only find the entry of this case.
        PSPlugin plugin;
        const uint32_t typeID = PSEntryPoint::sNextTypeID + 1;
        PSEntryPoint* entry = Parse(plugin, c.pipl.bytes());
        // Exactly one type ID is spent per resource, even for an empty or unusable one.
        EXPECT_EQ(PSEntryPoint::sNextTypeID, typeID) << c.what;
        ASSERT_EQ(entry != nullptr, c.kept) << c.what;
        if (!entry)
            continue;
        EXPECT_EQ(entry->plugin, &plugin) << c.what;
        EXPECT_EQ(entry->typeID, typeID) << c.what;
        EXPECT_EQ(entry->name, c.name) << c.what;
        EXPECT_EQ(entry->scope, c.scope) << c.what;
        EXPECT_FALSE(entry->entryName.empty()) << c.what;
    }
    EXPECT_TRUE(PSEntryPoint::sEntryPointList.empty());
}

TEST(PiPLParserTest, KeepsTheKindOfEachEntry)
{
    // The same resource with three different kind codes; only the stored kind should differ.
    const std::pair<const char*, int64_t> kinds[] = {
        {"8BFM", kPSFilterKind}, {"8LIZ", kPSAutomationKind}, {"8BSM", kPSSelectionKind}};
    for (const auto& [text, kind] : kinds) {
        PSPlugin plugin;
        PSEntryPoint* entry =
            Parse(plugin, PiPL(2).Add("kind", Bytes(text)).Add("mi64", Pascal("Main")).bytes());
        ASSERT_NE(entry, nullptr) << text;
        EXPECT_EQ(entry->kind, kind) << text;
    }
}

TEST(PiPLParserTest, EachResourceGivesOneEntryAndLookupsTakeTheFirst)
{
    // Three resources go to one plug-in, and two of the entries are named "First". Lookups by kind
    // and by name both return the earliest match, here the filter and not the automation entry.
    PSPlugin plugin;
    Parse(plugin, Filter(3).Add("name", Pascal("First")).bytes());
    Parse(plugin, Filter(3).Add("name", Pascal("Second")).bytes());
    Parse(plugin, PiPL(3)
                      .Add("kind", Bytes("8LIZ"))
                      .Add("mi64", Pascal("A"))
                      .Add("name", Pascal("First"))
                      .bytes());
    ASSERT_EQ(PSEntryPoint::sEntryPointList.size(), 3u);
    EXPECT_EQ(plugin.GetEntryPoint(kPSFilterKind)->name, "First");
    EXPECT_EQ(plugin.GetEntryPoint(std::string("Second"))->kind, kPSFilterKind);
    EXPECT_EQ(plugin.GetEntryPoint(std::string("First"))->kind, kPSFilterKind);
    EXPECT_EQ(plugin.GetEntryPoint(kPSAutomationKind)->entryName, "A");
    EXPECT_EQ(plugin.GetEntryPoint(std::string("Third")), nullptr);
    EXPECT_EQ(plugin.GetEntryPoint(int64_t{0}), nullptr);

    // A plug-in sees only its own entries, although the static list still holds three belonging to
    // the other one.
    PSPlugin other;
    EXPECT_EQ(other.GetEntryPoint(kPSFilterKind), nullptr);
}

} // namespace
