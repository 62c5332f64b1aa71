/*
 * Checks the text helpers: conversion of 16-bit units and string objects to UTF-8, replacement,
 * XML escaping, dates and lookup in string tables. Much of it settles what comes back when there
 * is nothing to convert or find, since an unchanged output, an empty text, the key itself, a null
 * object and a thrown code all occur and differ between neighbouring functions. The lookup tests
 * share a bundle built once, and the one for the main bundle depends on the order of its calls
 * because found texts are cached.
 */
#include "shared/LumakStringUtils.h"

#include <cstring>
#include <ctime>
#include <vector>

#include <gtest/gtest.h>

#include "StringTableBundle.h"

namespace {

using plat::Plist;

struct UnitsCase {
    const char* what;
    std::vector<uint16_t> units; // without the terminator
    std::string utf8;
};

// A surrogate outside a valid pair is encoded in three bytes like any other large unit instead of
// being replaced or dropped. A valid pair is joined first: 0xD83D and 0xDE00 make 0x10000 + (0x3D
// << 10) + 0x200 = 0x1F600, which takes four bytes.
const UnitsCase kUnitsCases[] = {
    {"empty", {}, ""},
    {"one, two and three bytes", {0x41, 0xE9, 0x20AC}, "A\xC3\xA9\xE2\x82\xAC"},
    {"edges of the byte counts",
     {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF},
     "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
    {"surrogate pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
    {"highest pair", {0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
    {"lone high surrogate", {0xD800}, "\xED\xA0\x80"},
    {"high surrogate before a letter", {0xD83D, 0x41}, "\xED\xA0\xBD\x41"},
    {"low before high is no pair", {0xDE00, 0xD83D}, "\xED\xB8\x80\xED\xA0\xBD"},
};

TEST(LumakStringUtilsTest, ToStdStringConvertsUnitsUpToTheTerminator)
{
    for (const UnitsCase& c : kUnitsCases) {
        std::vector<uint16_t> units = c.units;
        units.push_back(0);
        units.push_back(0x41); // behind the terminator: never read
        std::string text = "old contents";
        LumakStringUtils::ToStdString(units.data(), text);
        EXPECT_EQ(text, c.utf8) << c.what;
    }
}

TEST(LumakStringUtilsTest, ToStdStringOfNullUnitsClearsTheText)
{
    std::string text = "old";
    // The cast names the overload for 16-bit units. Null clears the text here, whereas the null
    // string object in the next test leaves it alone.
    LumakStringUtils::ToStdString(static_cast<const uint16_t*>(nullptr), text);
    EXPECT_EQ(text, "");
}

TEST(LumakStringUtilsTest, ToStdStringOfAStringObject)
{
    std::string text = "old";
    LumakStringUtils::ToStdString(Plist(), text);
    EXPECT_EQ(text, "old");
    LumakStringUtils::ToStdString(Plist::string("n\xC3\xA9w"), text);
    EXPECT_EQ(text, "n\xC3\xA9w");
}

TEST(LumakStringUtilsTest, ConversionsFromStringObjectsRejectWhatIsNoString)
{
    EXPECT_STREQ(LumakStringUtils::CStringFromCFString(Plist::string("caf\xC3\xA9")),
                 "caf\xC3\xA9");
    EXPECT_EQ(LumakStringUtils::StdStringFromCFString(Plist::string("caf\xC3\xA9")), "caf\xC3\xA9");
    EXPECT_EQ(LumakStringUtils::StdStringFromCFString(Plist()), "");

    auto throwsMinusOne = [](auto convert) {
        try {
            convert();
        } catch (int code) {
            return code == -1;
        }
        return false;
    };
    // A null object is an error for the C string version but an empty text for the std::string
    // version; an integer object is an error for both.
    EXPECT_TRUE(throwsMinusOne([] { LumakStringUtils::CStringFromCFString(Plist()); }));
    EXPECT_TRUE(throwsMinusOne([] { LumakStringUtils::CStringFromCFString(Plist::integer(3)); }));
    EXPECT_TRUE(throwsMinusOne([] { LumakStringUtils::StdStringFromCFString(Plist::integer(3)); }));
}

// A text one byte too long ends in a two-byte character: the cut drops it whole.
TEST(LumakStringUtilsTest, TooLongTextsAreCutAtACharacterBoundary)
{
    // The buffer has to hold the terminator too. With size - 2 letters and two more bytes the text
    // is one byte too long, and keeping the first byte of the character would leave broken UTF-8.
    const std::string shortLead(LumakStringUtils::kCStringBufferSize - 2, 'a');
    const char* cut = LumakStringUtils::CStringFromCFString(Plist::string(shortLead + "\xC3\xA9"));
    EXPECT_EQ(std::string(cut), shortLead);

    // One letter fewer, so text and terminator fill the buffer exactly and nothing is cut.
    const std::string fitting(LumakStringUtils::kCStringBufferSize - 3, 'a');
    EXPECT_EQ(
        std::string(LumakStringUtils::CStringFromCFString(Plist::string(fitting + "\xC3\xA9"))),
        fitting + "\xC3\xA9");

    // Size - 3 letters plus a three-byte character are again one byte too long; here two of its
    // bytes would fit, and both have to go.
    const std::string longLead(LumakStringUtils::kStdStringBufferSize - 3, 'b');
    EXPECT_EQ(LumakStringUtils::StdStringFromCFString(Plist::string(longLead + "\xE2\x82\xAC")),
              longLead);
}

TEST(LumakStringUtilsTest, FindAndReplaceInTexts)
{
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    };
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa"}, // the replacement is not searched again
        {"abcabc", "bc", "", "aa"},
        {"hello", "x", "y", "hello"},
        {"hello", "", "y", "hello"},
        {"", "a", "b", ""},
        {"one two one", "one", "1", "1 two 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LumakStringUtils::FindAndReplace(c.text, c.search, c.replacement), c.expected)
            << c.text << " / " << c.search;
}

TEST(LumakStringUtilsTest, FindAndReplaceInStringObjects)
{
    const Plist original = Plist::string("Last Used 1");
    const Plist replaced =
        LumakStringUtils::FindAndReplace(original, Plist::string("1"), Plist::string("2"));
    EXPECT_EQ(replaced.stringValue(), "Last Used 2");
    EXPECT_FALSE(replaced.sameObject(original));
    EXPECT_EQ(original.stringValue(), "Last Used 1");

    // Without a match the original object itself comes back, not an equal copy. The search is
    // case-sensitive, so "used" does not match "Used", and an empty search text matches nothing.
    for (const char* search : {"x", "used", ""})
        EXPECT_TRUE(
            LumakStringUtils::FindAndReplace(original, Plist::string(search), Plist::string("2"))
                .sameObject(original))
            << search;
}

// Escaping the text &lt; gives &amp;lt;. Restoring that must stop at &lt;, so decoded output may
// not be decoded a second time.
TEST(LumakStringUtilsTest, XmlEscapingRoundTrips)
{
    EXPECT_EQ(LumakStringUtils::MakeStringXMLSafe("a<b & c>"), "a&lt;b &amp; c&gt;");
    EXPECT_EQ(LumakStringUtils::MakeStringXMLSafe("plain"), "plain");
    EXPECT_EQ(LumakStringUtils::RestoreStringFromXMLSafe("a&lt;b &amp; c&gt;"), "a<b & c>");
    // Texts that look like entities themselves must come back as they were.
    for (const char* text : {"&lt;", "&amp;gt;", "<&>", "x &amp;&lt; y"})
        EXPECT_EQ(
            LumakStringUtils::RestoreStringFromXMLSafe(LumakStringUtils::MakeStringXMLSafe(text)),
            text);
}

TEST(LumakStringUtilsTest, FormattedDateFollowsTheStyle)
{
    const std::string shortDate =
        LumakStringUtils::GetFormattedDateString(kLumakDateFormatterShortStyle);
    EXPECT_FALSE(shortDate.empty());
    const std::string fullDate =
        LumakStringUtils::GetFormattedDateString(kLumakDateFormatterFullStyle);
    EXPECT_GT(fullDate.size(), shortDate.size());

    const time_t now = std::time(nullptr);
    char year[8];
    std::strftime(year, sizeof year, "%Y", std::localtime(&now));
    EXPECT_NE(LumakStringUtils::GetFormattedDateString(kLumakDateFormatterLongStyle).find(year),
              std::string::npos);

    EXPECT_EQ(LumakStringUtils::GetFormattedDateString(kLumakDateFormatterNoStyle), "");
    EXPECT_EQ(LumakStringUtils::GetFormattedDateString(static_cast<LumakDateFormatterStyle>(9)),
              "");
    EXPECT_EQ(LumakStringUtils::GetFormattedDateString(static_cast<LumakDateFormatterStyle>(-1)),
              "");
}

class LocalizedLookupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The two letters f are written as \x66 because a hex escape takes in as many hex digits
        // as follow: a plain ff would be read as part of \x96.
        bundle_ = kvtest::MakeStringTableBundle(
            kIdentifier, {{"Menus", {{"OPEN", "\xC3\x96\x66\x66nen"}, {"BLANK", ""}}},
                          {"Localizable", {{"(STR_AUTHOR_COLON)", "Author:"}}}});
    }
    static void TearDownTestSuite() { bundle_.reset(); }

    static constexpr const char* kIdentifier = "test.lumakworks.strings";
    static std::shared_ptr<plat::Bundle> bundle_;
};

std::shared_ptr<plat::Bundle> LocalizedLookupTest::bundle_;

// A missing entry answers the key, but an entry that exists and is blank answers the blank text. A
// null key or an unknown bundle gives null.
TEST_F(LocalizedLookupTest, CopyLocalizedStringFindsTheEntryOrAnswersTheKey)
{
    const Plist id = Plist::string(kIdentifier);
    const Plist menus = Plist::string("Menus");
    EXPECT_EQ(LumakStringUtils::CopyLocalizedString(id, menus, Plist::string("OPEN")).stringValue(),
              "\xC3\x96\x66\x66nen");
    EXPECT_EQ(LumakStringUtils::CopyLocalizedString(id, menus, Plist::string("SAVE")).stringValue(),
              "SAVE");
    EXPECT_EQ(
        LumakStringUtils::CopyLocalizedString(id, menus, Plist::string("BLANK")).stringValue(), "");
    EXPECT_TRUE(LumakStringUtils::CopyLocalizedString(id, menus, Plist()).isNull());
    EXPECT_TRUE(LumakStringUtils::CopyLocalizedString(Plist::string("no.such.bundle"), menus,
                                                      Plist::string("OPEN"))
                    .isNull());

    EXPECT_EQ(LumakStringUtils::GetLocalizedStringUTF8(id, menus, Plist::string("OPEN")),
              "\xC3\x96\x66\x66nen");
    // A std::string cannot be null, so the null key and the unknown bundle both turn into an empty
    // text.
    EXPECT_EQ(LumakStringUtils::GetLocalizedStringUTF8(id, menus, Plist()), "");
    EXPECT_EQ(LumakStringUtils::GetLocalizedStringUTF8(Plist::string("no.such.bundle"), menus,
                                                       Plist::string("OPEN")),
              "");
}

TEST_F(LocalizedLookupTest, GetUTF8ExWrapsTheKeyInParentheses)
{
    EXPECT_EQ(LumakStringUtils::GetUTF8Ex("STR_AUTHOR_COLON", bundle_.get()), "Author:");
    EXPECT_EQ(LumakStringUtils::GetUTF8Ex("STR_NOT_THERE", bundle_.get()), "(STR_NOT_THERE)");
}

TEST_F(LocalizedLookupTest, GetUTF8ExWithoutBundleUsesTheMainBundle)
{
    // A key used by no other test here, since a cached answer outlives the bundle it came from and
    // would show up in later lookups.
    const char* key = "STR_AUTHOR_COLON_MAIN";
    // This miss must not be cached, or the call after SetMain would still answer the key.
    EXPECT_EQ(LumakStringUtils::GetUTF8Ex(key, nullptr), "(STR_AUTHOR_COLON_MAIN)");

    auto main = kvtest::MakeStringTableBundle(
        "test.lumakworks.main", {{"Localizable", {{"(STR_AUTHOR_COLON_MAIN)", "By:"}}}});
    plat::Bundle::SetMain(main);
    EXPECT_EQ(LumakStringUtils::GetUTF8Ex(key, nullptr), "By:");
    // Takes the main bundle away so that the last lookup can be answered by the cache alone; later
    // tests also start without this bundle.
    plat::Bundle::SetMain(nullptr);
    EXPECT_EQ(LumakStringUtils::GetUTF8Ex(key, nullptr), "By:"); // cached per key text
}

} // namespace
