/*
 * Checks copying of one plane between an interleaved image and packed memory, with and without
 * scaling, and the check on the memory's layout. PlaneFixture gives each sample a value worked out
 * from its position, and Memory starts out filled with a marker, so a test can tell which sample
 * arrived where and which bytes were left alone. Rectangles are given as top, left, bottom, right,
 * with bottom and right excluded, and memory is addressed from the corner of the requested
 * rectangle, even where that lies outside the image.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "host/ChannelPortPixels.h"
#include "pluginapi/PIResultCodes.h"

namespace {

// An interleaved image of `planes` planes whose every sample tells where it lies, in a buffer of
// exactly its size, so that the sanitizer sees any read or write past it.
struct PlaneFixture {
    PlaneFixture(int rows, int columns, int planes, int bytesPerSample = 1)
        : rows(rows), columns(columns), planes(planes), bytesPerSample(bytesPerSample),
          pixels(static_cast<size_t>(rows * columns * planes * bytesPerSample))
    {
        // The second byte of a 16-bit sample is its tag plus 100, so a copy that moves only one
        // byte, or swaps the two, is caught.
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                for (int plane = 0; plane < planes; ++plane)
                    for (int byte = 0; byte < bytesPerSample; ++byte)
                        *Sample(row, column, plane, byte) =
                            static_cast<uint8_t>(Tag(row, column, plane) + byte * 100);
    }

    static uint8_t Tag(int row, int column, int plane)
    {
        // Row 1, column 2, plane 1 gives 16 + 2 + 64 = 82. While an image has at most four rows
        // and sixteen columns, the value divided by 64 is the plane; a taller one repeats values
        // between planes.
        return static_cast<uint8_t>(row * 16 + column + plane * 64);
    }

    uint8_t* Sample(int row, int column, int plane, int byte = 0)
    {
        // With 5 columns, 3 planes and one byte per sample, row 1, column 2, plane 1 lies at (1 *
        // 5 + 2) * 3 + 1 = 22.
        return pixels.data() + ((row * columns + column) * planes + plane) * bytesPerSample + byte;
    }

    PortPlane Plane(int plane)
    {
        // The plane starts at its own first sample and steps over the others: plane 1 of a
        // 5-column, 3-plane image starts at byte 1, with 15 bytes from row to row and 3 from
        // column to column.
        return {Sample(0, 0, plane), Rect16{0, 0, static_cast<int16_t>(rows), static_cast<int16_t>(columns)},
                int64_t{columns} * planes * bytesPerSample, int64_t{planes} * bytesPerSample, bytesPerSample};
    }

    int rows, columns, planes, bytesPerSample;
    std::vector<uint8_t> pixels;
};

// Tightly packed memory of one byte per sample for a rectangle, filled with a marker.
struct Memory {
    // Each initialiser uses the members before it, so width, bytes and desc must stay declared in
    // this order. The description counts in bits: a width of 4 at one byte per sample gives rows
    // of 32 bits and columns of 8. It points into bytes, so that vector must not be resized.
    Memory(const VRect& rect, int bytesPerSample = 1)
        : width(rect.right - rect.left),
          bytes(static_cast<size_t>((rect.bottom - rect.top) * width * bytesPerSample), 0xEE),
          desc{bytes.data(), width * bytesPerSample * 8, bytesPerSample * 8, 0, bytesPerSample * 8}
    {
    }
    // Counts from the corner of the rectangle and assumes one byte per sample; the 16-bit test
    // indexes bytes directly instead.
    uint8_t At(int row, int column) const { return bytes[static_cast<size_t>(row * width + column)]; }

    int width;
    std::vector<uint8_t> bytes;
    PixelMemoryDesc desc;
};

TEST(ChannelPortPixels, ReadsOnePlaneAtScaleOne)
{
    PlaneFixture image(6, 5, 3);
    const VRect rect{1, 1, 5, 5};
    Memory memory(rect);
    VRect wrote;
    ASSERT_EQ(noErr, ReadPlanePixels(image.Plane(1), nullptr, rect, memory.desc, &wrote));
    EXPECT_EQ(rect, wrote);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(PlaneFixture::Tag(row + 1, column + 1, 1), memory.At(row, column)) << row << "," << column;
}

// The rows asked for are -1 to 1 and the columns 1 to 5, of which the image has rows 0 and 1 and
// columns 1 and 2. The rest of memory keeps its marker, and the reported rectangle tells the
// caller which part is valid.
TEST(ChannelPortPixels, ReadClampsTheRectangleToTheImage)
{
    PlaneFixture image(3, 3, 1);
    const VRect rect{-1, 1, 2, 6};
    Memory memory(rect);
    VRect wrote;
    ASSERT_EQ(noErr, ReadPlanePixels(image.Plane(0), nullptr, rect, memory.desc, &wrote));
    EXPECT_EQ((VRect{0, 1, 2, 3}), wrote);
    EXPECT_EQ(0xEE, memory.At(0, 0));                      // row -1 lies outside
    EXPECT_EQ(PlaneFixture::Tag(0, 1, 0), memory.At(1, 0));
    EXPECT_EQ(PlaneFixture::Tag(1, 2, 0), memory.At(2, 1));
    EXPECT_EQ(0xEE, memory.At(2, 2));                      // column 3 lies outside
}

TEST(ChannelPortPixels, ReadScaledDownSamplesPixelCentres)
{
    PlaneFixture image(8, 8, 1);
    const PSScaling half{{0, 0, 8, 8}, {0, 0, 4, 4}};
    const VRect rect{0, 0, 4, 4};
    Memory memory(rect);
    VRect wrote;
    ASSERT_EQ(noErr, ReadPlanePixels(image.Plane(0), &half, rect, memory.desc, &wrote));
    EXPECT_EQ(rect, wrote);
    // The centre of row 1 in the small image is 1.5, which is 3.0 in the large one and so falls in
    // row 3, that is 2 * 1 + 1. Row 3 gives 7, the last row there is.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(PlaneFixture::Tag(2 * row + 1, 2 * column + 1, 0), memory.At(row, column));
}

TEST(ChannelPortPixels, ReadScaledUpStaysInsideTheImage)
{
    struct Case {
        PSScaling scaling;
        VRect rect;
    };
    // Whole and fractional enlargements, and write rectangles beyond the enlarged image.
    const Case cases[] = {
        {{{0, 0, 3, 3}, {0, 0, 6, 6}}, {0, 0, 6, 6}},
        {{{0, 0, 3, 3}, {0, 0, 7, 8}}, {-2, -2, 10, 10}},
        {{{1, 1, 3, 3}, {0, 0, 5, 5}}, {0, 0, 9, 9}},
        {{{0, 0, 3, 3}, {3, 3, 13, 13}}, {0, 0, 16, 16}},
    };
    for (const Case& c : cases) {
        PlaneFixture image(3, 3, 2);
        Memory memory(c.rect);
        VRect wrote;
        ASSERT_EQ(noErr, ReadPlanePixels(image.Plane(1), &c.scaling, c.rect, memory.desc, &wrote));
        // What was written may be less than what was asked for, but never reach outside it, since
        // memory covers only the requested rectangle.
        EXPECT_LE(c.rect.top, wrote.top);
        EXPECT_LE(c.rect.left, wrote.left);
        EXPECT_GE(c.rect.bottom, wrote.bottom);
        EXPECT_GE(c.rect.right, wrote.right);
        // Every sample written is one of the plane's.
        for (int row = wrote.top; row < wrote.bottom; ++row)
            for (int column = wrote.left; column < wrote.right; ++column) {
                const uint8_t value = memory.At(row - c.rect.top, column - c.rect.left);
                // Plane 1 holds tags from 64 to 98, which give 1. A sample of plane 0 would give
                // 0, and the untouched marker 0xEE gives 3, so this catches both a wrong plane and
                // a place reported as written but left out.
                EXPECT_EQ(1, value / 64) << row << "," << column;
            }
    }
    // Doubling repeats every pixel twice and ends on the last one.
    PlaneFixture image(3, 3, 1);
    const PSScaling twice{{0, 0, 3, 3}, {0, 0, 6, 6}};
    const VRect rect{0, 0, 6, 6};
    Memory memory(rect);
    ASSERT_EQ(noErr, ReadPlanePixels(image.Plane(0), &twice, rect, memory.desc, nullptr));
    // The centre of row 5 is 5.5, which halves to 2.75 and so falls in row 2, the last one.
    // Rounding to the nearest instead would ask for row 3, past the image.
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 6; ++column)
            EXPECT_EQ(PlaneFixture::Tag(row / 2, column / 2, 0), memory.At(row, column));
}

TEST(ChannelPortPixels, ReadRefusesAScalingWithAnEmptyRectangle)
{
    PlaneFixture image(2, 2, 1);
    const VRect rect{0, 0, 2, 2};
    Memory memory(rect);
    // No height in the destination here and no width in the source below; neither leaves a usable
    // ratio between the two rectangles.
    const PSScaling emptyDestination{{0, 0, 2, 2}, {0, 0, 0, 2}};
    const PSScaling emptySource{{0, 0, 2, 0}, {0, 0, 2, 2}};
    EXPECT_EQ(paramErr, ReadPlanePixels(image.Plane(0), &emptyDestination, rect, memory.desc, nullptr));
    EXPECT_EQ(paramErr, ReadPlanePixels(image.Plane(0), &emptySource, rect, memory.desc, nullptr));
}

TEST(ChannelPortPixels, SixteenBitSamplesCopyBothBytes)
{
    PlaneFixture image(2, 2, 3, 2);
    const VRect rect{0, 0, 2, 2};
    Memory memory(rect, 2);
    ASSERT_EQ(noErr, ReadPlanePixels(image.Plane(2), nullptr, rect, memory.desc, nullptr));
    // Rows in memory are 2 samples of 2 bytes, so the sample at row 1, column 1 starts at (1 * 2 +
    // 1) * 2 = 6. Its tag is 145, and 145 + 100 still fits in a byte.
    EXPECT_EQ(PlaneFixture::Tag(1, 1, 2), memory.bytes[6]);
    EXPECT_EQ(PlaneFixture::Tag(1, 1, 2) + 100, memory.bytes[7]);
}

TEST(ChannelPortPixels, MemoryMustBeWholeBytesOfTheImagesDepth)
{
    struct Case {
        PixelMemoryDesc desc;
        int32_t bytesPerSample;
        OSErr expected;
    };
    // The data pointers are null, which the check accepts: it judges the layout alone, so it says
    // nothing about whether there is memory to copy to.
    const Case cases[] = {
        {{nullptr, 32, 8, 0, 8}, 1, noErr},
        {{nullptr, 64, 16, 0, 16}, 2, noErr},
        {{nullptr, 32, 12, 0, 8}, 1, paramErr},  // column bits
        {{nullptr, 33, 8, 0, 8}, 1, paramErr},   // row bits
        {{nullptr, 32, 8, 4, 8}, 1, paramErr},   // bit offset
        {{nullptr, 64, 16, 0, 16}, 1, paramErr}, // described depth above the image's
        {{nullptr, 32, 8, 0, 8}, 2, paramErr},   // and below it
        {{nullptr, 32, 8, 0, 1}, 1, paramErr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CheckPortMemory(c.desc, c.bytesPerSample))
            << c.desc.rowBits << " " << c.desc.colBits << " " << c.desc.bitOffset << " " << c.desc.depth;
}

TEST(ChannelPortPixels, WritesOnlyThePartInsideTheImage)
{
    PlaneFixture image(3, 3, 2);
    const std::vector<uint8_t> before = image.pixels;
    // Covers rows 1 to 3 and columns -1 to 1, of which the image has rows 1 and 2 and columns 0
    // and 1.
    const VRect rect{1, -1, 4, 2};
    Memory memory(rect);
    for (size_t i = 0; i < memory.bytes.size(); ++i)
        memory.bytes[i] = static_cast<uint8_t>(200 + i);
    WritePlanePixels(image.Plane(1), rect, memory.desc);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            for (int plane = 0; plane < 2; ++plane) {
                // Memory is shifted against the image by the rectangle's corner: the sample at row
                // 1, column 0 comes from memory row 0, column 1, which holds 201. Plane 0 must
                // stay as it was throughout.
                const bool written = plane == 1 && row >= 1 && column <= 1;
                const uint8_t expected = written ? memory.At(row - 1, column + 1)
                                                 : before[static_cast<size_t>((row * 3 + column) * 2 + plane)];
                EXPECT_EQ(expected, *image.Sample(row, column, plane)) << row << "," << column << "," << plane;
            }
}

} // namespace
