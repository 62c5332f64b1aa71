/*
 * Checks a TIFF header against expected numbers at fixed byte offsets. MakeInfo builds the image
 * description, SetInfo turns it into a header, and ExpectFields reads the raw bytes back through
 * ValueAt, so the layout is checked without relying on member names. The getters are checked on
 * the same header, with resolutions as 16.16 fixed-point pixels per inch. Zero the header first
 * where the gaps between fields matter, since SetInfo leaves them alone.
 */
#include "host/TiffHeader.h"

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kFixed300 = 300 * 65536;
constexpr int32_t kFixed72 = 72 * 65536;

// The rectangle runs top, left, bottom, right and starts at 10, 20, so a size comes out right only
// if the origin is subtracted: a width of 640 is stored as 20 and 660.
ImageInfo MakeInfo(int16_t planes, int16_t width, int16_t height, int16_t unit, float hRes,
                   float vRes)
{
    ImageInfo info;
    info.planes = planes;
    info.bounds = {10, 20, int16_t(10 + height), int16_t(20 + width)};
    info.resolutionUnit = unit;
    info.hResolution = hRes;
    info.vResolution = vRes;
    return info;
}

// The little-endian value of `width` bytes at `offset`.
uint64_t ValueAt(const TiffHeader& header, size_t offset, size_t width)
{
    // The whole header is copied, so offset + width must stay within its size, and width within
    // the 8 bytes of the result. Bytes are taken from the highest down: 2A 00 gives 0x00 << 8 |
    // 0x2A = 42.
    unsigned char bytes[sizeof(TiffHeader)];
    std::memcpy(bytes, &header, sizeof bytes);
    uint64_t value = 0;
    for (size_t i = width; i-- > 0;)
        value = value << 8 | bytes[offset + i];
    return value;
}

struct Field {
    size_t offset;
    size_t width;
    uint64_t value;
};

void ExpectFields(const TiffHeader& header, std::initializer_list<Field> fields)
{
    for (const Field& f : fields)
        EXPECT_EQ(ValueAt(header, f.offset, f.width), f.value) << "at offset " << f.offset;
}

TEST(TiffHeaderTest, SetInfoWritesTheDirectoryOfAOnePlaneImage)
{
    TiffHeader header{};
    header.SetInfo(MakeInfo(1, 640, 480, 1, 300.0f, 300.0f));
    // Directory entries lie 24 bytes apart from offset 24, with the tag at +0, the type at +2, the
    // count at +8 and the value at +16. The last one starts at 240; behind it come the end mark at
    // 264, the depth list at 272 and two 16-byte fractions at 280 and 296, which puts the pixels
    // at 312.
    ExpectFields(header, {
        {0, 2, 0x4949}, {2, 2, 42}, {8, 8, 18}, {18, 2, 10},
        {24, 2, 256}, {26, 2, 3}, {32, 8, 1}, {40, 2, 640}, {42, 2, 0},
        {48, 2, 257}, {50, 2, 3}, {56, 8, 1}, {64, 2, 480}, {66, 2, 0},
        {72, 2, 262}, {74, 2, 3}, {80, 8, 1}, {88, 2, 1}, {90, 2, 0},
        {96, 2, 277}, {98, 2, 3}, {104, 8, 1}, {112, 2, 1}, {114, 2, 0},
        {120, 2, 279}, {122, 2, 4}, {128, 8, 1}, {136, 8, 640 * 480},
        {144, 2, 273}, {146, 2, 4}, {152, 8, 1}, {160, 8, 312},
        {168, 2, 258}, {170, 2, 3}, {176, 8, 1}, {184, 8, 0x00080008},
        {192, 2, 296}, {194, 2, 3}, {200, 8, 1}, {208, 2, 2}, {210, 2, 0},
        {216, 2, 282}, {218, 2, 5}, {224, 8, 1}, {232, 8, 280},
        {240, 2, 283}, {242, 2, 5}, {248, 8, 1}, {256, 8, 296},
        {264, 8, 0}, {272, 8, 0x0008000800080008},
    });
    EXPECT_EQ(header.GetWidth(), 640);
    EXPECT_EQ(header.GetHeight(), 480);
    EXPECT_EQ(header.GetResUnit(), 2);
}

TEST(TiffHeaderTest, SetInfoPointsTheBitsPerSampleOfThreePlanesAtTheList)
{
    TiffHeader header{};
    header.SetInfo(MakeInfo(3, 7, 5, 2, 100.0f, 100.0f));
    // With one plane the value at 184 holds the depth itself; with three it holds 272, the offset
    // of the list.
    ExpectFields(header, {{88, 2, 2}, {112, 2, 3}, {136, 8, 7 * 5 * 3}, {176, 8, 3},
                          {184, 8, 272}, {208, 2, 3}, {272, 8, 0x0008000800080008}});
}

TEST(TiffHeaderTest, BytesNoFieldNamesAreNotWritten)
{
    TiffHeader header;
    std::memset(&header, 0xAB, sizeof header);
    header.SetInfo(MakeInfo(1, 8, 8, 1, 72.0f, 72.0f));
    for (size_t offset : {4, 16, 28, 44, 92})
        EXPECT_EQ(ValueAt(header, offset, 2), 0xABABu) << offset;
}

// A resolution keeps its fraction: a whole-number header turned 299.9 ppi into 299 and 300 ppi
// stored per centimetre into 299 on every save.
TEST(TiffHeaderTest, ResolutionsKeepTheirFractionThroughTheHeader)
{
    TiffHeader header{};
    header.SetInfo(MakeInfo(3, 10, 10, 1, 300.0f, 299.9f));
    EXPECT_EQ(header.GetResUnit(), 2);
    EXPECT_EQ(header.GetHRes(), kFixed300);
    EXPECT_NEAR(header.GetVRes(), 299.9 * 65536, 1.0);

    header.SetInfo(MakeInfo(3, 10, 10, 2, 118.11024f, 118.11024f));
    EXPECT_EQ(header.GetResUnit(), 3);
    // 118.11024 per centimetre times 2.54 is about 300.00001 per inch. A tolerance of 16 steps of
    // 1/65536 allows roughly 0.00024 ppi.
    EXPECT_NEAR(header.GetHRes(), kFixed300, 16);
    EXPECT_NEAR(header.GetVRes(), kFixed300, 16);
}

TEST(TiffHeaderTest, ResolutionUnitsConvertToPixelsPerInch)
{
    const struct {
        int16_t unit;
        TiffHeader::Rational value;
        int32_t expected;
    } cases[] = {
        {3, {100, 1}, 16646144},      // 254 ppi
        {2, {150, 1}, 150 * 65536},
        {1, {300, 1}, kFixed72},      // no unit
        {4, {300, 1}, kFixed72},
        {2, {300, 0}, kFixed72},      // a corrupt fraction
        {2, {UINT64_MAX, 1}, INT32_MAX},
    };
    for (const auto& c : cases) {
        TiffHeader header{};
        // SetInfo fills the rest of the header; the unit and both fractions are then overwritten
        // to reach states such as a zero denominator.
        header.SetInfo(MakeInfo(1, 1, 1, 0, 0, 0));
        header.resolutionUnit.value.single.value = c.unit;
        header.xResolutionValue = c.value;
        header.yResolutionValue = c.value;
        EXPECT_EQ(header.GetHRes(), c.expected) << c.unit << " " << c.value.numerator;
        EXPECT_EQ(header.GetVRes(), c.expected) << c.unit << " " << c.value.numerator;
    }
}

TEST(TiffHeaderTest, AnImageWithoutUnitKeepsOneOverOneAndOddValuesStayBounded)
{
    TiffHeader header{};
    header.SetInfo(MakeInfo(1, 4, 4, 0, 300.0f, 300.0f));
    EXPECT_EQ(header.GetResUnit(), 1);
    ExpectFields(header, {{280, 8, 1}, {288, 8, 1}, {296, 8, 1}, {304, 8, 1}});
    EXPECT_EQ(header.GetHRes(), kFixed72);

    // A negative or NaN resolution becomes 0, unlike a missing unit, which reads as 72 ppi.
    header.SetInfo(MakeInfo(1, 4, 4, 1, -5.0f, __builtin_nanf("")));
    EXPECT_EQ(header.GetHRes(), 0);
    EXPECT_EQ(header.GetVRes(), 0);
}

TEST(TiffHeaderTest, SizesAreSignExtendedSixteenBitValues)
{
    TiffHeader header{};
    ImageInfo info = MakeInfo(1, 0, 0, 1, 72.0f, 72.0f);
    // Set by hand because MakeInfo takes 16-bit sizes: 20000 - -20000 = 40000 wraps to -25536.
    info.bounds = {0, -20000, 5, 20000};
    header.SetInfo(info);
    EXPECT_EQ(header.GetWidth(), int16_t(40000 - 65536));
    EXPECT_EQ(ValueAt(header, 136, 8), 0u);
}

} // namespace
