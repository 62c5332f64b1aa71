/*
 * Checks the PackBits coder by round trips and by hand-made input at its limits. A header byte of
 * 0 to 127 announces that many plus one literal bytes, one of -1 to -127 repeats the next byte one
 * more time than its magnitude, and -128 does nothing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/PackBits.h"

namespace {

std::vector<uint8_t> Encode(const std::vector<uint8_t>& bytes)
{
    // Room for the worst case, then cut to the size actually written. A refused encoding returns 0
    // and gives an empty vector.
    std::vector<uint8_t> packed(plat::PackBitsBound(bytes.size()));
    packed.resize(plat::PackBitsEncode(bytes.data(), bytes.size(), packed.data(), packed.size()));
    return packed;
}

std::vector<uint8_t> Repeated(uint8_t value, size_t count) { return std::vector<uint8_t>(count, value); }

TEST(PackBitsTest, RoundTripsRunsLiteralsAndTheirLimits)
{
    std::vector<uint8_t> mixed = {1, 2, 3, 3, 3, 3, 4, 5, 5, 6};
    std::vector<uint8_t> literals;
    for (int i = 0; i < 300; ++i)
        literals.push_back(uint8_t(i * 7));
    for (const std::vector<uint8_t>& bytes :
         {mixed, Repeated(9, 1), Repeated(9, 128), Repeated(9, 129), Repeated(0, 1000), literals}) {
        const std::vector<uint8_t> packed = Encode(bytes);
        ASSERT_FALSE(packed.empty());
        std::vector<uint8_t> unpacked(bytes.size());
        size_t consumed = 0;
        EXPECT_EQ(plat::PackBitsDecode(packed.data(), packed.size(), unpacked.data(),
                                       unpacked.size(), &consumed),
                  bytes.size());
        EXPECT_EQ(consumed, packed.size());
        EXPECT_EQ(unpacked, bytes);
    }
}

TEST(PackBitsTest, RunsOf128DecodeToExactly128Bytes)
{
    // 0x81 is -127, so 0xAA is repeated 128 times. The last byte lies outside the size of 2 passed
    // below and must not be read.
    const std::vector<uint8_t> packed = {0x81, 0xAA, 0x7F};
    std::vector<uint8_t> out(128);
    EXPECT_EQ(plat::PackBitsDecode(packed.data(), 2, out.data(), out.size()), 128u);
    EXPECT_EQ(out, Repeated(0xAA, 128));
}

TEST(PackBitsTest, DecodingStopsAtTheTargetAndAtTheInputsEnd)
{
    // A run longer than the target, a literal that claims more bytes than remain, and the no-op
    // header -128.
    std::vector<uint8_t> out(8, 0xEE);
    const std::vector<uint8_t> longRun = {0x81, 0x11};
    EXPECT_EQ(plat::PackBitsDecode(longRun.data(), longRun.size(), out.data(), 4), 4u);
    EXPECT_EQ(out[4], 0xEE);

    const std::vector<uint8_t> shortLiteral = {0x7F, 1, 2};
    EXPECT_EQ(plat::PackBitsDecode(shortLiteral.data(), shortLiteral.size(), out.data(), 8), 2u);

    // -128 is skipped, then 0xFE asks for a run of three but the input ends before its value.
    const std::vector<uint8_t> runWithoutValue = {0x80, 0xFE};
    EXPECT_EQ(plat::PackBitsDecode(runWithoutValue.data(), runWithoutValue.size(), out.data(), 8),
              0u);
}

TEST(PackBitsTest, EncodingRefusesASmallDestination)
{
    // Four different bytes need a header and four literals, 5 bytes in all.
    const std::vector<uint8_t> bytes = {1, 2, 3, 4};
    uint8_t packed[3];
    EXPECT_EQ(plat::PackBitsEncode(bytes.data(), bytes.size(), packed, sizeof packed), 0u);
}

} // namespace
