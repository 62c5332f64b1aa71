/*
 * Checks the strict conversions between UTF-8 and UTF-16 in both directions. Well-formed text must
 * survive the round trip, while ill-formed input must return false and leave the caller's output
 * string as it was.
 */
#include "platform/UnicodeText.h"

#include <gtest/gtest.h>

namespace {

using plat::UTF16ToUTF8Strict;
using plat::UTF8ToUTF16Strict;

TEST(UnicodeTextTest, WellFormedTextRoundTrips)
{
    const std::string texts[] = {"", "plain", "caf\xC3\xA9", "\xE2\x82\xAC 5", "\xF0\x9F\x93\xB7 x"};
    for (const std::string& text : texts) {
        std::u16string units;
        ASSERT_TRUE(UTF8ToUTF16Strict(text, units)) << text;
        std::string back;
        ASSERT_TRUE(UTF16ToUTF8Strict(units, back)) << text;
        EXPECT_EQ(back, text);
    }
    // U+1F4F7 less 0x10000 is 0xF4F7; its upper ten bits, 0x3D, go on 0xD800 and its lower ten,
    // 0xF7, on 0xDC00.
    std::u16string units;
    ASSERT_TRUE(UTF8ToUTF16Strict("\xF0\x9F\x93\xB7", units));
    EXPECT_EQ(units, std::u16string({char16_t{0xD83D}, char16_t{0xDCF7}})) << "a surrogate pair";
}

TEST(UnicodeTextTest, IllFormedUTF8IsRefusedWholeAndLeavesTheOutputAlone)
{
    const std::string bad[] = {
        "a\x80",            // stray continuation byte
        "\xC3",             // cut short
        "\xC3(",            // missing continuation
        "\xC0\xAF",         // overlong '/'
        "\xED\xA0\x80",     // a surrogate
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        "\xFF",             // no lead byte at all
    };
    for (const std::string& text : bad) {
        std::u16string units = u"kept";
        EXPECT_FALSE(UTF8ToUTF16Strict(text, units)) << testing::PrintToString(text);
        EXPECT_EQ(units, u"kept");
    }
}

TEST(UnicodeTextTest, UnpairedSurrogatesAreRefused)
{
    // A high surrogate at the end, a low one with nothing before it, and a high one followed by an
    // ordinary unit.
    const std::u16string bad[] = {{char16_t{0xD800}}, {char16_t{0xDC00}, u'a'}, {u'a', char16_t{0xD83D}, u'b'}};
    for (const std::u16string& units : bad) {
        // The old content shows that no partial result is written.
        std::string text = "kept";
        EXPECT_FALSE(UTF16ToUTF8Strict(units, text));
        EXPECT_EQ(text, "kept");
    }
}

} // namespace
