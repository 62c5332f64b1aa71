/*
 * Checks the host's small helpers: signed byte memory routines, word and flag packing, error
 * throwing, colour byte order and length-prefixed strings. The string tests build their sources
 * with Exact, whose blocks have no spare bytes, and read results back through Characters. Output
 * buffers hold 256 bytes, the length byte and the 255 characters it can count.
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/HostBits.h"
#include "host/HostErrors.h"
#include "host/HostMemory.h"
#include "host/PRGBColor.h"
#include "host/PascalString.h"

namespace {

TEST(HostMemoryTest, FillsClearsAndComparesSignedBytes)
{
    unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
    // Only the low byte of the value is stored, so 0x1FF fills with 0xFF. The negative count
    // further down writes nothing.
    SetMemory(bytes + 1, 0x1FF, 3);
    EXPECT_EQ(std::memcmp(bytes, "\x01\xFF\xFF\xFF\x05\x06", 6), 0);
    ClearMemory(bytes, 2);
    SetMemory(bytes, 7, -1);
    EXPECT_EQ(std::memcmp(bytes, "\x00\x00\xFF\xFF\x05\x06", 6), 0);

    const unsigned char a[] = {1, 0x80, 9};
    const unsigned char b[] = {1, 0x01, 0};
    EXPECT_EQ(CompareMemory(a, a, 3), 0);
    // Bytes compare as signed and the result is the difference at the first mismatch: 0x80 is
    // -128, less 1 gives -129. The third bytes are not reached.
    EXPECT_EQ(CompareMemory(a, b, 3), -128 - 1);
    EXPECT_EQ(CompareMemory(b, a, 3), 1 + 128);
    EXPECT_EQ(CompareMemory(a, b, 1), 0);
    EXPECT_EQ(CompareMemory(a, b, 0), 0);
}

TEST(HostBitsTest, FixedPointWordsAndFlags)
{
    EXPECT_EQ(Long2Fixed(3), 3 * 65536);
    EXPECT_EQ(Long2Fixed(-2), -2 * 65536);
    EXPECT_EQ(MakeLong(1, 2), 0x00010002);
    EXPECT_EQ(MakeLong(-1, -1), -1);
    // The first argument is the high word. A negative low word must not spread its sign into it.
    EXPECT_EQ(MakeLong(0, -1), 0x0000FFFF);

    uint8_t flags = 0b1010'0101;
    // One shared bit is enough: the masks have only bit 2 in common.
    EXPECT_TRUE(GetFlagBit(flags, 0b0000'0110));
    EXPECT_FALSE(GetFlagBit(flags, 0b0101'0000));
    SetFlagBit(flags, 0b0000'0111, false);
    EXPECT_EQ(flags, 0b1010'0000);
    SetFlagBit(flags, 0b0000'0011, true);
    EXPECT_EQ(flags, 0b1010'0011);
}

TEST(HostErrorsTest, ThrowsOnlyFailuresAsSixteenBitCodes)
{
    EXPECT_NO_THROW(ThrowOSErr(0));
    EXPECT_THROW(ThrowOSErr(kHostErrFileNotFound), int16_t);
    try {
        ThrowNil(nullptr, kHostErrNoImage);
        FAIL() << "no exception";
    } catch (int16_t code) {
        EXPECT_EQ(code, kHostErrNoImage);
    }
    int object = 0;
    EXPECT_NO_THROW(ThrowNil(&object, kHostErrNoImage));
}

TEST(PRGBColorTest, SwapsTheBytesOfEachComponent)
{
    const PRGBColor stored{0x1234, 0xFF00, 0x00AB};
    const auto color = PIRGBColor(stored);
    EXPECT_EQ(color.red, 0x3412);
    EXPECT_EQ(color.green, 0x00FF);
    EXPECT_EQ(color.blue, 0xAB00);
}

// A string in a heap block of exactly its length byte and characters, so that the sanitizer build
// catches any read past them.
std::unique_ptr<unsigned char[]> Exact(const std::string& text)
{
    auto string = std::make_unique<unsigned char[]>(text.size() + 1);
    // The length must fit one byte, so texts may have at most 255 characters.
    string[0] = static_cast<unsigned char>(text.size());
    std::memcpy(string.get() + 1, text.data(), text.size());
    return string;
}

std::string Characters(const unsigned char* string)
{
    return std::string(reinterpret_cast<const char*>(string + 1), string[0]);
}

TEST(PascalStringTest, CopyReadsOnlyTheCountedCharacters)
{
    unsigned char out[256];
    // The temporary block lives until the end of the full expression, so its pointer stays valid
    // throughout the call.
    CopyString(Exact("abc").get(), out);
    EXPECT_EQ(Characters(out), "abc");
    CopyString(Exact("").get(), out);
    EXPECT_EQ(Characters(out), "");
    CopyString(nullptr, out);
    EXPECT_EQ(out[0], 0);
    const std::string longest(255, 'x');
    CopyString(Exact(longest).get(), out);
    EXPECT_EQ(Characters(out), longest);
}

TEST(PascalStringTest, ConcatStopsAt255AndMayWriteOverASource)
{
    unsigned char out[256];
    ConcatStrings(Exact("ab").get(), Exact("cde").get(), out);
    EXPECT_EQ(Characters(out), "abcde");

    const std::string first(200, 'a');
    const std::string second(100, 'b');
    ConcatStrings(Exact(first).get(), Exact(second).get(), out);
    // 200 + 100 exceeds 255, so only 55 characters of the second string fit.
    EXPECT_EQ(Characters(out), first + std::string(55, 'b'));

    unsigned char a[256];
    unsigned char b[256];
    CopyString(Exact("head").get(), a);
    CopyString(Exact("tail").get(), b);
    // The output is also the second source: writing "head" first would destroy "tail" before it
    // had been moved behind it.
    ConcatStrings(a, b, b);
    EXPECT_EQ(Characters(b), "headtail");
    ConcatStrings(a, b, a);
    EXPECT_EQ(Characters(a), "headheadtail");
}

} // namespace
