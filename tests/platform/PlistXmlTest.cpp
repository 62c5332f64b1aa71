/*
 * Checks that property lists survive writing and reading as XML, and that both directions refuse
 * what they cannot represent. RoundTrip writes a value, reads the text back and returns the result
 * for comparison, while Document wraps a hand-written body so that the reader can be tested alone.
 * A failed write gives an empty string and a failed read gives a null Plist, each with a message
 * in error. The layout, locale, depth and size tests fix details that a round trip alone would not
 * show.
 */
#include "platform/PropertyList.h"

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale>

#include <gtest/gtest.h>

namespace plat {
namespace {

constexpr const char* kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";

// Also serves as expected output in the layout test, so the line breaks here must match the
// writer's exactly.
std::string Document(const std::string& body)
{
    return kHeader + body + "\n</plist>\n";
}

// Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function that
// returns a Plist. After a failed write the empty text fails to read as well.
Plist RoundTrip(const Plist& value)
{
    std::string error;
    std::string text = WritePlistXml(value, &error);
    EXPECT_FALSE(text.empty()) << error;
    Plist back = ReadPlistXml(text, &error);
    EXPECT_FALSE(back.isNull()) << error << "\n" << text;
    return back;
}

// Comparing bits tells -0.0 from 0.0, which == treats as equal.
uint64_t Bits(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(PlistXml, EveryTypeRoundTrips)
{
    std::vector<uint8_t> allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.push_back(static_cast<uint8_t>(i)); // long enough to span several lines

    Plist nested = Plist::array();
    nested.append(Plist::dictionary());
    nested.append(Plist::array());
    Plist inner = Plist::dictionary();
    inner.set("deeper", Plist::array());
    // Changes the array already stored in inner, so get must give access to that array and not to
    // a separate one.
    inner.get("deeper").append(Plist::boolean(false));
    nested.append(inner);

    Plist root = Plist::dictionary();
    root.set("true", Plist::boolean(true));
    root.set("false", Plist::boolean(false));
    root.set("int.min", Plist::integer(std::numeric_limits<int64_t>::min()));
    root.set("int.max", Plist::integer(std::numeric_limits<int64_t>::max()));
    root.set("int.zero", Plist::integer(0));
    root.set("empty", Plist::string(""));
    // The literal is split after \x9F because a hex escape takes every hex digit that follows, and
    // the e would become part of it.
    root.set("non-ascii \xC3\xBC", Plist::string("Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93 \xF0\x9D\x84\x9E"));
    // XML forbids a plain "]]>" in text, so the writer has to escape more than < and &.
    root.set("markup", Plist::string("a < b && c > d ]]> \"q\" 'a'"));
    // An XML reader turns a plain carriage return into a newline, so the writer must carry it in
    // another form for this to come back unchanged.
    root.set("whitespace", Plist::string("  \ttab\r\nline\rcr  "));
    root.set("<&>", Plist::string("key needs escaping too"));
    root.set("data.empty", Plist::data({}));
    root.set("data.all", Plist::data(allBytes));
    root.set("data.short", Plist::data({0xFF}));
    root.set("date.epoch", Plist::date(0));
    // One second before a day boundary: 1969-12-30T23:59:59Z. Rounding towards zero when splitting
    // days from seconds would give the wrong day.
    root.set("date.before", Plist::date(-86401));
    root.set("date.later", Plist::date(978307200));
    root.set("nested", nested);

    EXPECT_EQ(RoundTrip(root), root);
}

TEST(PlistXml, RealsReadBackBitIdentical)
{
    // The values need up to 17 significant digits and reach both ends of the range, where a
    // shorter format or a reader without subnormals would lose bits.
    const double values[] = {0.1,
                             -0.0,
                             1.0 / 3.0,
                             3.141592653589793,
                             1e-310, // subnormal
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             123456789012345678.0,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (double value : values) {
        double back = 0;
        ASSERT_TRUE(RoundTrip(Plist::real(value)).getReal(back)) << value;
        EXPECT_EQ(Bits(back), Bits(value)) << value;
    }
    // NaN is tested apart from the list because its bits need not survive; it only has to remain a
    // NaN.
    double back = 0;
    ASSERT_TRUE(RoundTrip(Plist::real(std::nan(""))).getReal(back));
    EXPECT_TRUE(std::isnan(back));
    // An integral real stays a real.
    EXPECT_EQ(RoundTrip(Plist::real(2)).type(), PlistType::Real);
}

TEST(PlistXml, WritesTheUsualLayout)
{
    Plist root = Plist::dictionary();
    root.set("when", Plist::date(978307200.75)); // the fraction of a second is dropped
    root.set("list", Plist::array());
    // "list" comes first although it was set second, so the output does not follow the order of
    // insertion.
    EXPECT_EQ(WritePlistXml(root), Document("<dict>\n"
                                            "\t<key>list</key>\n"
                                            "\t<array/>\n"
                                            "\t<key>when</key>\n"
                                            "\t<date>2001-01-01T00:00:00Z</date>\n"
                                            "</dict>"));
}

// A locale whose decimal separator is a comma, if this machine has one.
const char* CommaLocale()
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE",
                             "nl_NL.UTF-8", "ru_RU.UTF-8"}) {
        if (std::setlocale(LC_ALL, name)) {
            bool comma = std::strcmp(std::localeconv()->decimal_point, ",") == 0;
            std::setlocale(LC_ALL, "C");
            if (comma)
                return name;
        }
    }
    return nullptr;
}

TEST(PlistXml, NumbersIgnoreTheUserLocale)
{
    const char* name = CommaLocale();
    if (!name)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // Setting a named global locale also sets the C locale, so both streams and functions such as
    // strtod would use the comma. Thousands separators could otherwise turn up in 1234567 too.
    std::locale::global(std::locale(name));
    Plist root = Plist::array();
    root.append(Plist::real(1234.5));
    root.append(Plist::integer(1234567));
    std::string text = WritePlistXml(root);
    Plist back = ReadPlistXml(Document("<array><real>0.25</real></array>"));
    // Restored before the checks, so that they and later tests run in the classic locale even on
    // failure.
    std::locale::global(std::locale::classic());
    EXPECT_NE(text.find("<real>1234.5</real>"), std::string::npos) << text;
    EXPECT_NE(text.find("<integer>1234567</integer>"), std::string::npos) << text;
    EXPECT_EQ(back.at(0), Plist::real(0.25));
}

TEST(PlistXml, ReadsFilesWrittenByOthers)
{
    // Mixes things this project's writer need not produce: a byte order mark, CRLF line ends, a
    // DOCTYPE, a comment, CDATA and spaces around numbers. The DOCTYPE is accepted because it only
    // names a DTD and declares no entities of its own.
    const std::string text =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<!DOCTYPE plist PUBLIC \"-//Example//DTD PLIST 1.0//EN\" \"http://example.com/p.dtd\">\r\n"
        "<plist version=\"1.0\">\r\n"
        "<!-- written by hand -->\r\n"
        "<dict>\r\n"
        "  <key>zeta</key><integer> +42 </integer>\r\n"
        "  <key>alpha</key>\r\n"
        "  <real>3</real>\r\n"
        "  <key>blob</key>\r\n"
        "  <data>\r\n"
        "    AAEC\r\n"
        "    Aw QF\tBg==\r\n"
        "  </data>\r\n"
        "  <key>empty</key><string/>\r\n"
        "  <key>escaped</key><string>&lt;&amp;&gt;&quot;&apos;&#65;&#x42;&#x1F600;</string>\r\n"
        "  <key>cdata</key><string><![CDATA[<raw & kept>]]> tail</string>\r\n"
        "  <key>lines</key><string>one\r\ntwo</string>\r\n"
        "  <key>when</key><date>2024-02-29T23:59:59Z</date>\r\n"
        "  <key>nothing</key><dict></dict>\r\n"
        "</dict>\r\n"
        "</plist>\r\n";
    std::string error;
    Plist root = ReadPlistXml(text, &error);
    ASSERT_EQ(root.type(), PlistType::Dictionary) << error;
    EXPECT_EQ(root.get("zeta"), Plist::integer(42));
    EXPECT_EQ(root.get("alpha"), Plist::real(3)); // the type stays as written
    // White space inside base64 is skipped: "AAEC" gives 0, 1, 2 and "AwQFBg==" gives 3, 4, 5, 6.
    EXPECT_EQ(root.get("blob"), Plist::data({0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(root.get("empty"), Plist::string(""));
    EXPECT_EQ(root.get("escaped"), Plist::string("<&>\"'AB\xF0\x9F\x98\x80"));
    EXPECT_EQ(root.get("cdata"), Plist::string("<raw & kept> tail"));
    // The CRLF inside the string is read as a single newline.
    EXPECT_EQ(root.get("lines"), Plist::string("one\ntwo"));
    // The last second of a leap day; 1709251200 is the start of 1 March 2024.
    EXPECT_EQ(root.get("when"), Plist::date(1709251199));
    EXPECT_EQ(root.get("nothing"), Plist::dictionary());
    EXPECT_EQ(root.count(), 9u);
}

// `arrays` arrays inside each other, the innermost holding an integer.
Plist Chain(int arrays)
{
    Plist outer = Plist::array();
    // The loop depends on a copied Plist referring to the same array: appending to cursor must
    // extend the chain that outer holds.
    Plist cursor = outer;
    for (int i = 1; i < arrays; ++i) {
        Plist next = Plist::array();
        cursor.append(next);
        cursor = next;
    }
    cursor.append(Plist::integer(1));
    return outer;
}

// The limit counts values, not only containers. With a limit of 256, 255 arrays put the integer at
// level 256, which passes, and one more array puts it at 257.
TEST(PlistXml, WriterAndReaderAgreeOnTheDepthLimit)
{
    const int limit = PlistReadLimits{}.maxDepth;
    Plist deepest = Chain(limit - 1); // the integer sits at the limit
    EXPECT_EQ(RoundTrip(deepest), deepest);
    std::string error;
    EXPECT_EQ(WritePlistXml(Chain(limit), &error), "");
    EXPECT_NE(error.find("deeper than 256"), std::string::npos) << error;
}

TEST(PlistXml, WriterRefusesWhatAFileCannotCarry)
{
    Plist badKey = Plist::dictionary();
    badKey.set("bell\a", Plist::integer(1));

    // The two outer dates are each one second beyond the range, as 0000-01-01T00:00:00Z is
    // -62167219200 and 9999 ends at 253402300799. The \xE9 begins a three-byte sequence that never
    // continues, and \xEF\xBF\xBE is U+FFFE, valid UTF-8 but not an XML character.
    const std::pair<const char*, Plist> cases[] = {
        {"null", Plist()},
        {"control character", Plist::string("a\x01z")},
        {"invalid UTF-8", Plist::string("caf\xE9")},
        {"character XML forbids", Plist::string("\xEF\xBF\xBE")},
        {"key with control character", badKey},
        {"date before year 0", Plist::date(-62167219201.0)},
        {"date after year 9999", Plist::date(253402300800.0)},
        {"date NaN", Plist::date(std::nan(""))},
        {"too deep", Chain(PlistReadLimits{}.maxDepth)},
    };
    for (const auto& [name, value] : cases) {
        std::string error;
        EXPECT_EQ(WritePlistXml(value, &error), "") << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

struct BadDocument {
    const char* name;
    // A std::string and not a char pointer, because one case contains a NUL.
    std::string text;
    const char* message; // a part of the error
};

// The innermost array is empty, so the depth equals levels and no other fault can cause the
// refusal.
std::string Nested(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<array>";
    for (int i = 0; i < levels; ++i)
        text += "</array>";
    return text;
}

TEST(PlistXml, RefusesMalformedAndHostileDocuments)
{
    // lol3 expands to 7 times 8 copies of "lol". That is small, so the refusal must come from the
    // declarations and not from a limit on the expanded size.
    const std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [\n"
                               " <!ENTITY lol \"lol\">\n"
                               " <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
                               " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
                               "]>\n<plist version=\"1.0\"><string>&lol3;</string></plist>";
    // Each message names the particular fault, so a document refused for another reason fails the
    // test. 9223372036854775808 is one above the largest int64_t, \xC0\xAF is an overlong "/", and
    // \xED\xA0\x80 is the surrogate U+D800. The 200000 nested arrays need a reader that stops at
    // the limit, since one that recursed to the bottom could run out of stack. The NUL case passes
    // its length of 20 because the literal would otherwise end early.
    const BadDocument cases[] = {
        {"billion laughs", laughs, "declares its own entities"},
        {"external entity",
         "<!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><plist><string>&x;</string>"
         "</plist>",
         "declares its own entities"},
        {"undeclared entity", Document("<string>&lol;</string>"), "&lol"},
        {"reference to a forbidden character", Document("<string>&#1;</string>"), "&#1"},
        {"reference beyond Unicode", Document("<string>&#x110000;</string>"), "&#x110000"},
        {"too deep", Document(Nested(300)), "deeper than 256"},
        {"far too deep", Document(Nested(200000)), "deeper than 256"},
        {"bad base64 length", Document("<data>AAE</data>"), "malformed base64"},
        {"bad base64 character", Document("<data>AA*=</data>"), "malformed base64"},
        {"base64 padding inside", Document("<data>A=AA</data>"), "malformed base64"},
        {"integer with letters", Document("<integer>12abc</integer>"), "malformed integer"},
        {"integer with fraction", Document("<integer>1.5</integer>"), "malformed integer"},
        {"integer empty", Document("<integer/>"), "malformed integer"},
        {"integer hexadecimal", Document("<integer>0x10</integer>"), "malformed integer"},
        {"integer overflow", Document("<integer>9223372036854775808</integer>"),
         "malformed integer"},
        {"integer two signs", Document("<integer>+-1</integer>"), "malformed integer"},
        {"real with comma", Document("<real>1,5</real>"), "malformed real"},
        {"real out of range", Document("<real>1e400</real>"), "malformed real"},
        {"date not in a calendar", Document("<date>2023-02-29T00:00:00Z</date>"), "malformed date"},
        {"date without zone", Document("<date>2023-01-01T00:00:00</date>"), "malformed date"},
        {"date hour 24", Document("<date>2023-01-01T24:00:00Z</date>"), "malformed date"},
        {"unknown element", Document("<set><integer>1</integer></set>"), "unknown element <set>"},
        {"truncated", std::string(kHeader) + "<dict><key>a</key><string>b", "malformed XML"},
        {"not XML", "plain text", "malformed XML"},
        {"empty", "", "malformed XML"},
        {"root not plist", "<dict><key>a</key><true/></dict>", "not <plist>"},
        {"plist without value", Document(""), "holds no value"},
        {"plist with two values", Document("<true/><false/>"), "more than one value"},
        {"duplicate key", Document("<dict><key>a</key><true/><key>a</key><false/></dict>"),
         "duplicate key \"a\""},
        {"key without value", Document("<dict><key>a</key><true/><key>lonely</key></dict>"),
         "\"lonely\" has no value"},
        {"two keys in a row", Document("<dict><key>a</key><key>b</key><true/></dict>"),
         "\"a\" has no value"},
        {"value without key", Document("<dict><true/></dict>"), "has no <key>"},
        {"key outside a dict", Document("<array><key>a</key></array>"), "outside a <dict>"},
        {"text in an array", Document("<array>loose<true/></array>"), "unexpected text"},
        {"element inside a string", Document("<string>a<b/>c</string>"), "unexpected element"},
        {"text inside true", Document("<true>yes</true>"), "holds text"},
        {"invalid UTF-8", Document("<string>caf\xE9</string>"), "invalid UTF-8"},
        {"overlong UTF-8", Document("<string>\xC0\xAF</string>"), "invalid UTF-8"},
        {"UTF-8 surrogate", Document("<string>\xED\xA0\x80</string>"), "invalid UTF-8"},
        {"control character", Document("<string>\x01</string>"), "does not allow"},
        {"NUL byte", Document(std::string("<string>a\0b</string>", 20)), "does not allow"},
        {"other encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><true/></plist>",
         "not UTF-8"},
    };
    for (const BadDocument& c : cases) {
        std::string error;
        EXPECT_TRUE(ReadPlistXml(c.text, &error).isNull()) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

TEST(PlistXml, LimitsAreTheCallersToChoose)
{
    const std::string text = Document("<array><array><true/></array></array>");
    std::string error;
    // The limits are the size in bytes and then the depth. Two arrays and the boolean make three
    // levels, and the plist element is not counted.
    EXPECT_FALSE(ReadPlistXml(text, &error, {1024, 3}).isNull()) << error;
    EXPECT_TRUE(ReadPlistXml(text, &error, {1024, 2}).isNull());
    EXPECT_NE(error.find("deeper than 2"), std::string::npos) << error;
    // One byte less than the document needs, with ample depth, so only the size can cause the
    // refusal.
    EXPECT_TRUE(ReadPlistXml(text, &error, {text.size() - 1, 256}).isNull());
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

} // namespace
} // namespace plat
