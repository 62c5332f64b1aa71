// The descriptor codes are one hand-written table: a line copied without changing its letters or
// its type, or put out of place, is a mistake no compiler sees, so the test reads the table itself.

#include "pluginapi/PIDescriptorCodes.h"

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The first character is the highest byte: 's' 0x73, 'l' 0x6C, 'c' 0x63, 't' 0x74.
static_assert(kEventSelect == 0x736C6374);
// Shorter codes are filled up with spaces to four characters.
static_assert(kKeyTo == PI_FOURCC('T', ' ', ' ', ' '));
static_assert(kClassChannel == 0x43686E6C && kEnumTypeChannel == kClassChannel);
static_assert(kFormEnumerated == PI_FOURCC('E', 'n', 'm', 'r'));

struct Declaration {
    std::string type;
    std::string name;
    std::string code;
};

// Collects the declarations in the order of the header, which the check of their order relies on.
std::vector<Declaration> ReadDeclarations()
{
    std::ifstream header(KV_DESCRIPTOR_CODES_HEADER);
    // The whole line must match, so a declaration with anything after its semicolon is skipped
    // unchecked. The raw string needs its own delimiter because the pattern contains a parenthesis
    // followed by a quote.
    const std::regex pattern(R"re(inline constexpr (\w+) (\w+) = PIFourCC\("(.{4})"\);)re");
    std::vector<Declaration> declarations;
    std::smatch match;
    for (std::string line; std::getline(header, line);) {
        if (std::regex_match(line, match, pattern))
            declarations.push_back({match[1], match[2], match[3]});
    }
    return declarations;
}

TEST(PIDescriptorCodes, EachNameHasItsKindsTypeAUniqueCodeAndItsPlaceInOrder)
{
    const std::map<std::string, std::string> kPrefixOfType = {
        {"DescriptorEventID", "kEvent"},       {"DescriptorClassID", "kClass"}, {"DescriptorKeyID", "kKey"},
        {"DescriptorEnumTypeID", "kEnumType"}, {"DescriptorEnumID", "kEnum"},   {"DescriptorFormID", "kForm"},
    };
    const std::vector<Declaration> declarations = ReadDeclarations();
    // If the header cannot be read or its layout changes, the list comes out short or empty, and
    // the loop below would pass without checking anything.
    ASSERT_GT(declarations.size(), 100u) << KV_DESCRIPTOR_CODES_HEADER;

    std::set<std::pair<std::string, std::string>> codesOfType;
    for (size_t i = 0; i < declarations.size(); ++i) {
        const Declaration& d = declarations[i];
        SCOPED_TRACE(d.name);
        ASSERT_TRUE(kPrefixOfType.contains(d.type));
        const std::string& prefix = kPrefixOfType.at(d.type);
        EXPECT_EQ(d.name.rfind(prefix, 0), 0u);
        // "kEnumType" also starts with "kEnum", so the prefix check alone would let such a name
        // through.
        EXPECT_FALSE(d.type == "DescriptorEnumID" && d.name.starts_with("kEnumType"));
        // Codes are unique per type only: kClassChannel and kEnumTypeChannel share one.
        EXPECT_TRUE(codesOfType.insert({d.type, d.code}).second) << "'" << d.code << "' twice";
        // Names are compared only with a neighbour of the same type, so each new type starts its
        // own ascending run.
        if (i > 0 && declarations[i - 1].type == d.type) {
            EXPECT_LT(declarations[i - 1].name, d.name);
        }
    }
}

} // namespace
