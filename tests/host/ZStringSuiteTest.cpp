/*
 * Exercises the string suite through its global instance: making strings from C and Pascal text,
 * counting references, and copying text out into caller buffers as C, Pascal and UTF-16 strings. A
 * successful make or copy hands the caller a reference that must be given back with Release, which
 * ZText does by scope. The tests also read text and refCount straight from the string object.
 * Buffers are filled with a marker before most copies, so a write past the expected end shows up.
 */
#include "host/ZStringSuite.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pluginapi/PIResultCodes.h"

namespace {

const ASZStringSuite& kZ = gASZStringSuite;

// Releases the string at the end of the test.
struct ZText {
    // The member z is already null when this body runs, so a failed make leaves it null and the
    // destructor's Release merely answers an error. An empty text passes length 0, which means "up
    // to the NUL" and still gives an empty string. EXPECT is used because gtest's ASSERT macros
    // cannot return from a constructor.
    explicit ZText(const std::string& text) { EXPECT_EQ(kZ.MakeFromCString(text.data(), text.size(), &z), 0); }
    ~ZText() { kZ.Release(z); }
    ASZString z = nullptr;
};

TEST(ZStringSuiteTest, MakingFromCAndPascalStrings)
{
    ASZString z = nullptr;
    ASSERT_EQ(kZ.MakeFromCString("abcdef", 0, &z), 0);
    EXPECT_EQ(z->text, "abcdef") << "length 0 takes the whole text";
    kZ.Release(z);
    ASSERT_EQ(kZ.MakeFromCString("abcdef", 3, &z), 0);
    EXPECT_EQ(z->text, "abc");
    kZ.Release(z);

    // There is no NUL after the characters, so the length byte alone has to end the text.
    const uint8_t pascal[] = {5, 'h', 'e', 'l', 'l', 'o'};
    struct Case {
        size_t maximum;
        const char* expected;
    };
    // The maximum caps the length byte: min(5, 10) gives 5 characters and min(5, 2) gives 2. Zero
    // means no characters here, whereas MakeFromCString takes 0 as the whole text.
    for (const Case& c : {Case{10, "hello"}, Case{2, "he"}, Case{0, ""}}) {
        ASSERT_EQ(kZ.MakeFromPascalString(pascal, c.maximum, &z), 0);
        EXPECT_EQ(z->text, c.expected) << c.maximum;
        kZ.Release(z);
    }
    // The 'x' behind a zero length byte must not be picked up.
    const uint8_t empty[] = {0, 'x'};
    ASSERT_EQ(kZ.MakeFromPascalString(empty, 10, &z), 0);
    EXPECT_TRUE(kZ.IsEmpty(z));
    kZ.Release(z);

    // The released pointer is cleared so that the check after the next call can tell that a
    // refused make stores nothing.
    z = nullptr;
    // The length must be refused before the text is read, because "a" has just two bytes behind
    // it.
    EXPECT_EQ(kZ.MakeFromCString("a", size_t{INT32_MAX} + 1, &z), kSPBadParameterError)
        << "lengths are answered in 32 bits";
    EXPECT_EQ(z, nullptr);
    EXPECT_EQ(kZ.MakeFromCString(nullptr, 0, &z), kSPBadParameterError);
    EXPECT_EQ(kZ.MakeFromCString("a", 0, nullptr), kSPBadParameterError);
    EXPECT_EQ(kZ.MakeFromPascalString(nullptr, 4, &z), kSPBadParameterError);
}

TEST(ZStringSuiteTest, ReferencesKeepAStringAliveUntilTheLastRelease)
{
    ASZString z = kZ.GetEmpty();
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(kZ.IsEmpty(z));
    // GetEmpty hands over one reference; AddRef makes two and Release brings it back to one, so z
    // may still be read below.
    EXPECT_EQ(kZ.AddRef(z), 0);
    EXPECT_EQ(kZ.Release(z), 0);
    EXPECT_EQ(z->refCount, 1) << "still alive after one of two releases";

    ASZString copy = nullptr;
    ZText source("text");
    ASSERT_EQ(kZ.Copy(source.z, &copy), 0);
    // A copy is an object of its own with its own reference, so releasing it leaves the source
    // usable.
    EXPECT_NE(copy, source.z);
    EXPECT_EQ(copy->text, "text");
    EXPECT_EQ(kZ.Release(copy), 0);
    EXPECT_EQ(kZ.Release(z), 0); // the last reference: the sanitizer build sees a leak otherwise

    EXPECT_EQ(kZ.Copy(nullptr, &copy), kSPBadParameterError);
    EXPECT_EQ(kZ.AddRef(nullptr), kSPBadParameterError);
    EXPECT_EQ(kZ.Release(nullptr), kSPBadParameterError);
    // Null counts as empty here, while the calls that would have to change or copy a string refuse
    // it.
    EXPECT_TRUE(kZ.IsEmpty(nullptr));
    EXPECT_FALSE(kZ.IsAllWhiteSpace(source.z));
    EXPECT_FALSE(kZ.WillReplace(source.z, 0));
}

TEST(ZStringSuiteTest, CStringCopiesStopAtTheBufferSize)
{
    ZText abc("abc");
    // The NUL is not counted, so a full copy needs one byte more than this. The Pascal and Unicode
    // lengths below do include their length byte or terminator.
    EXPECT_EQ(kZ.LengthAsCString(abc.z), 3u);
    EXPECT_EQ(kZ.LengthAsCString(nullptr), 0u);

    struct Case {
        uint32_t size;
        PIBoolean checkSize;
        std::string expected; // what the buffer holds up to and with the NUL
    };
    // With the check on, size - 1 characters and a NUL are written: size 2 gives "a". With it off
    // the size is ignored and 4 bytes are written even for size 1. The explicit lengths keep the
    // NUL inside the std::string.
    const Case cases[] = {
        {2, true, std::string("a\0", 2)},
        {4, true, std::string("abc\0", 4)},
        {1, true, std::string("\0", 1)},
        {1, false, std::string("abc\0", 4)},
    };
    for (const Case& c : cases) {
        char buffer[8];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        EXPECT_EQ(kZ.AsCString(abc.z, buffer, c.size, c.checkSize), 0);
        EXPECT_EQ(std::string(buffer, c.expected.size()), c.expected) << c.size << "/" << int(c.checkSize);
        EXPECT_EQ(buffer[c.expected.size()], '#') << "nothing written past the NUL";
    }
    char buffer[4] = "##";
    EXPECT_EQ(kZ.AsCString(abc.z, buffer, 0, true), 0);
    EXPECT_EQ(buffer[0], '#') << "a zero-size buffer takes nothing";
    EXPECT_EQ(kZ.AsCString(nullptr, buffer, 4, true), kSPBadParameterError);
    EXPECT_EQ(kZ.AsCString(abc.z, nullptr, 4, true), kSPBadParameterError);
}

TEST(ZStringSuiteTest, PascalCopiesCountTheirCharactersInTheFirstByte)
{
    ZText abc("abc");
    uint8_t buffer[8] = {};
    EXPECT_EQ(kZ.AsPascalString(abc.z, buffer, 0, false), 0);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), (std::vector<uint8_t>{3, 'a', 'b', 'c'}));
    EXPECT_EQ(kZ.LengthAsPascalString(abc.z), 4u);

    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    // The size includes the length byte, so 3 leaves room for two characters and the count becomes
    // 2. The fourth byte keeps its marker.
    EXPECT_EQ(kZ.AsPascalString(abc.z, buffer, 3, true), 0);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), (std::vector<uint8_t>{2, 'a', 'b', 0xEE}));
    EXPECT_EQ(kZ.AsPascalString(abc.z, buffer, 0, true), 0);
    EXPECT_EQ(buffer[0], 2) << "a zero-size buffer takes nothing";
    EXPECT_EQ(kZ.AsPascalString(nullptr, buffer, 8, true), kSPBadParameterError);
    EXPECT_EQ(kZ.AsPascalString(abc.z, nullptr, 8, true), kSPBadParameterError);
}

TEST(ZStringSuiteTest, PascalCopiesOfLongTextsStopAt255Characters)
{
    ZText longText(std::string(300, 'x'));
    EXPECT_EQ(kZ.LengthAsPascalString(longText.z), 256u);
    // The buffer is larger than the 301 bytes an uncapped copy would need, so an overrun would
    // land inside it and show at index 256. A wrapped length byte would read 300 - 256 = 44.
    std::vector<uint8_t> buffer(512, 0xEE);
    EXPECT_EQ(kZ.AsPascalString(longText.z, buffer.data(), 0, false), 0);
    EXPECT_EQ(buffer[0], 255) << "the length byte must not wrap";
    EXPECT_EQ(buffer[255], 'x');
    EXPECT_EQ(buffer[256], 0xEE) << "no character beyond the 255 counted";
}

TEST(ZStringSuiteTest, UnicodeCopiesOfWellFormedText)
{
    ZText text("a\xC3\xA9\xF0\x9F\x98\x80"); // a, e acute, one character beyond the BMP
    // Seven UTF-8 bytes become four units: one for 'a', one for U+00E9, and a surrogate pair for
    // U+1F600.
    EXPECT_EQ(kZ.LengthAsUnicodeCString(text.z), 5u) << "four units and the terminator";

    uint16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), 0xEEEE);
    EXPECT_EQ(kZ.AsUnicodeCString(text.z, buffer, 8, true), 0);
    EXPECT_EQ(std::vector<uint16_t>(buffer, buffer + 6),
              (std::vector<uint16_t>{'a', 0xE9, 0xD83D, 0xDE00, 0, 0xEEEE}));

    std::fill(std::begin(buffer), std::end(buffer), 0xEEEE);
    // The size counts 16-bit units, not bytes: 3 leaves room for two units and the terminator.
    EXPECT_EQ(kZ.AsUnicodeCString(text.z, buffer, 3, true), 0);
    EXPECT_EQ(std::vector<uint16_t>(buffer, buffer + 4), (std::vector<uint16_t>{'a', 0xE9, 0, 0xEEEE}));

    ZText empty("");
    // An empty string still needs its terminator, so 0 is left to mean null or undecodable text.
    EXPECT_EQ(kZ.LengthAsUnicodeCString(empty.z), 1u);
    EXPECT_EQ(kZ.LengthAsUnicodeCString(nullptr), 0u);
    EXPECT_EQ(kZ.AsUnicodeCString(nullptr, buffer, 8, true), kSPBadParameterError);
}

TEST(ZStringSuiteTest, UndecodableTextHasNoUnicodeFormAndIsNeverHalfCopied)
{
    const char* const undecodable[] = {
        "ab\xC3(",          // a lead byte without its continuation
        "\xC0\xAF",         // an overlong form of '/'
        "\xED\xA0\x80",     // an encoded surrogate
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        "abc\xE2\x82",      // cut short at the end
        "\xFF",
    };
    for (const char* bytes : undecodable) {
        ZText text(bytes);
        EXPECT_EQ(kZ.LengthAsUnicodeCString(text.z), 0u) << bytes;
        uint16_t buffer[8];
        std::fill(std::begin(buffer), std::end(buffer), 0xEEEE);
        // The buffer is large enough for these texts, so the refusal comes from the bytes alone.
        // The whole text must be decoded before the first unit is stored: "abc" in front of the
        // cut-off character would otherwise already be in the buffer.
        EXPECT_EQ(kZ.AsUnicodeCString(text.z, buffer, 8, true), kSPBadParameterError) << bytes;
        EXPECT_EQ(kZ.AsUnicodeCString(text.z, buffer, 0, false), kSPBadParameterError) << bytes;
        EXPECT_EQ(buffer[0], 0xEEEE) << "nothing written for " << bytes;
    }
}

TEST(ZStringSuiteTest, OperationsTheHostDoesNotOfferMakeNothing)
{
    ASZString untouched = nullptr;
    const uint16_t units[] = {'a', 0};
    EXPECT_EQ(kZ.MakeFromUnicode(units, 1, &untouched), kSPUnimplementedError);
    EXPECT_EQ(kZ.MakeRomanizationOfInteger(7, &untouched), kSPUnimplementedError);
    EXPECT_EQ(kZ.MakeRomanizationOfFixed(1 << 16, 2, true, true, &untouched), kSPUnimplementedError);
    EXPECT_EQ(kZ.MakeRomanizationOfDouble(1.5, &untouched), kSPUnimplementedError);
    EXPECT_EQ(untouched, nullptr);

    // The blanks and dots give the trimming calls something to remove, so the unchanged text at
    // the end shows that they did nothing.
    ZText text(" a... ");
    EXPECT_EQ(kZ.Replace(text.z, 0, text.z), kSPUnimplementedError);
    EXPECT_EQ(kZ.TrimEllipsis(text.z), kSPUnimplementedError);
    EXPECT_EQ(kZ.TrimSpaces(text.z), kSPUnimplementedError);
    EXPECT_EQ(kZ.RemoveAccelerators(text.z), kSPUnimplementedError);
    EXPECT_EQ(text.z->text, " a... ");
}

} // namespace
