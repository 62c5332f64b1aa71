// The decoders on files other programs write: layouts, bit depths and markers our own encoders
// never produce.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/ImageSource.h"
#include "support/ForeignImageFiles.h"
#include "support/ImageFixtures.h"

namespace {

using plat::RasterImage;

// One foreign file and what it must decode to. A tolerance of 0 asks for exact samples, and a dpi
// of 0 means the resolution is not checked.
struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int mode;
    int channels;
    std::vector<uint8_t> samples; // 8-bit, interleaved
    int tolerance = 0;
    double dpi = 0;
};

// The fields are palette index, red, green, blue and gray, so this key matches an RGB pixel of 4,
// 5, 6, which is the second pixel of the keyed PNG below.
const png_color_16 kKey = {0, 4, 5, 6, 0};

// Builds each file in memory and pairs it with samples worked out by hand, so the decoders are not
// judged by their own output.
std::vector<Case> Cases()
{
    using kvtest::ForeignJpeg;
    using kvtest::ForeignPng;
    using kvtest::ForeignTiff;
    // Min-is-white stores 0 as white, so gray is flipped while decoding: 0 becomes 255 and 200
    // becomes 55.
    const ForeignTiff minIsWhite{.width = 2, .photometric = PHOTOMETRIC_MINISWHITE, .data = {0, 200}};
    // Only the gray sample is flipped. Alpha passes through, so the pair 200, 128 becomes 55, 128.
    const ForeignTiff minIsWhiteAlpha{.width = 2, .samples = 2, .photometric = PHOTOMETRIC_MINISWHITE,
                                      .extraSamples = 1, .data = {0, 255, 200, 128}};
    // The raster holds dots per inch, so 100 per centimetre times 2.54 must read as 254.
    const ForeignTiff centimetres{.width = 1, .resolutionUnit = RESUNIT_CENTIMETER,
                                  .resolution = 100, .data = {7}};
    // Each colour has a plane of its own: reds 10, 20, then greens 30, 40, then blues 50, 60. The
    // decoder has to weave them into the pixels 10, 30, 50 and 20, 40, 60.
    const ForeignTiff planar{.width = 2, .samples = 3, .photometric = PHOTOMETRIC_RGB,
                             .planar = PLANARCONFIG_SEPARATE, .data = {10, 20, 30, 40, 50, 60}};
    // Red as ink amounts.
    const ForeignTiff cmyk{.width = 1, .samples = 4, .photometric = PHOTOMETRIC_SEPARATED,
                           .data = {0, 255, 255, 0}};

    // The key turns into an alpha channel: the first pixel differs from it and gets 255, the
    // second equals it and gets 0. That makes four channels from a three-channel file.
    const ForeignPng keyed{.width = 2, .colourType = PNG_COLOR_TYPE_RGB, .transparentKey = &kKey,
                           .data = {1, 2, 3, 4, 5, 6}};
    // The pixels are indices, here 1 and then 0, so the second palette entry comes out first, with
    // its own alpha of 0, and the first entry follows with 255.
    const ForeignPng palette{.width = 2, .colourType = PNG_COLOR_TYPE_PALETTE,
                             .palette = {{10, 20, 30}, {40, 50, 60}}, .paletteAlpha = {255, 0},
                             .data = {1, 0}};
    // Samples below 8 bits are packed from the high bit down and stretched to the full range, so a
    // set bit becomes 255 rather than 1.
    const ForeignPng oneBit{.width = 8, .bits = 1, .data = {0b10100000}};
    // The four samples are 0, 1, 2 and 3. Each step is worth 255 / 3 = 85, which gives 0, 85, 170,
    // 255.
    const ForeignPng twoBit{.width = 4, .bits = 2, .data = {0b00011011}};
    // Two samples share the byte, high half first: 0 stays 0 and 15 becomes 255.
    const ForeignPng fourBit{.width = 2, .bits = 4, .data = {0x0F}};
    // Interlacing changes only the order in the file, so the decoded rows must equal the data
    // given here.
    const ForeignPng interlaced{.width = 3, .height = 3, .interlaced = true,
                                .data = {0, 10, 20, 30, 40, 50, 60, 70, 80}};

    // Adobe-marked CMYK stores 255 for no ink; red is no cyan, full magenta and yellow, no black.
    const ForeignJpeg adobeCmyk{.pixel = {255, 0, 0, 255}};
    // The same ink values go in, but the file stores them converted to YCCK, so the decoder has to
    // undo both that conversion and the inversion.
    const ForeignJpeg adobeYcck{.stored = JCS_YCCK, .pixel = {255, 0, 0, 255}};
    // Without the marker 0 means no ink, so these values already read as red and must not be
    // inverted.
    const ForeignJpeg plainCmyk{.adobeMarker = false, .pixel = {0, 255, 255, 0}};
    auto solid = [](std::vector<uint8_t> pixel, int count) {
        std::vector<uint8_t> samples;
        for (int i = 0; i < count; ++i)
            samples.insert(samples.end(), pixel.begin(), pixel.end());
        return samples;
    };
    // All three CMYK JPEGs share this expectation: 64 equal pixels, 256 bytes. Their rows allow a
    // difference of 3 because JPEG is lossy.
    const std::vector<uint8_t> red = solid({0, 255, 255, 0}, 64);

    return {
        {"TIFF min-is-white", WriteForeignTiff(minIsWhite), plat::kColourModeGray, 1, {255, 55}},
        {"TIFF min-is-white with alpha", WriteForeignTiff(minIsWhiteAlpha), plat::kColourModeGray, 2,
         {255, 255, 55, 128}},
        {"TIFF per centimetre", WriteForeignTiff(centimetres), plat::kColourModeGray, 1, {7}, 0, 254},
        {"TIFF planar", WriteForeignTiff(planar), plat::kColourModeRGB, 3, {10, 30, 50, 20, 40, 60}},
        {"TIFF CMYK", WriteForeignTiff(cmyk), plat::kColourModeCMYK, 4, {0, 255, 255, 0}},
        {"PNG transparency key", WriteForeignPng(keyed), plat::kColourModeRGB, 4,
         {1, 2, 3, 255, 4, 5, 6, 0}},
        {"PNG palette", WriteForeignPng(palette), plat::kColourModeRGB, 4,
         {40, 50, 60, 0, 10, 20, 30, 255}},
        {"PNG 1-bit gray", WriteForeignPng(oneBit), plat::kColourModeGray, 1,
         {255, 0, 255, 0, 0, 0, 0, 0}},
        {"PNG 2-bit gray", WriteForeignPng(twoBit), plat::kColourModeGray, 1, {0, 85, 170, 255}},
        {"PNG 4-bit gray", WriteForeignPng(fourBit), plat::kColourModeGray, 1, {0, 255}},
        {"PNG interlaced", WriteForeignPng(interlaced), plat::kColourModeGray, 1, interlaced.data},
        {"JPEG Adobe CMYK", WriteForeignJpeg(adobeCmyk), plat::kColourModeCMYK, 4, red, 3},
        {"JPEG Adobe YCCK", WriteForeignJpeg(adobeYcck), plat::kColourModeCMYK, 4, red, 3},
        {"JPEG CMYK without the Adobe marker", WriteForeignJpeg(plainCmyk), plat::kColourModeCMYK, 4,
         red, 3},
    };
}

TEST(ForeignFilesTest, FilesOtherProgramsWroteDecodeToTheirSamples)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto source = plat::ImageSource::CreateWithData(c.file.data(), c.file.size(), &error);
        ASSERT_TRUE(source) << error;
        ASSERT_EQ(source->UnsupportedReason(), "");
        EXPECT_EQ(source->Warning(), "");
        const RasterImage& image = source->Raster();
        EXPECT_EQ(image.colourMode, c.mode);
        EXPECT_EQ(image.channels, c.channels);
        ASSERT_EQ(image.depth, 8);
        ASSERT_EQ(image.samples.size(), c.samples.size());
        // The largest difference over all samples is kept and checked once, so a bad decode gives
        // one failure instead of one for each sample.
        int worst = 0;
        for (size_t i = 0; i < c.samples.size(); ++i)
            worst = std::max(worst, std::abs(int(image.samples[i]) - int(c.samples[i])));
        EXPECT_LE(worst, c.tolerance);
        if (c.dpi > 0) {
            EXPECT_NEAR(image.dpiX, c.dpi, 0.01);
            EXPECT_NEAR(image.dpiY, c.dpi, 0.01);
        }
    }
}

TEST(ForeignFilesTest, TiledFilesDecodeToTheirSamplesWhereTilesOverhangTheImage)
{
    struct Layout {
        uint16_t samples;
        uint16_t bits;
        uint16_t photometric;
        uint16_t extraSamples;
        int mode;
    };
    for (const Layout& layout : {Layout{1, 8, PHOTOMETRIC_MINISBLACK, 0, plat::kColourModeGray},
                                 Layout{2, 16, PHOTOMETRIC_MINISBLACK, 1, plat::kColourModeGray},
                                 Layout{3, 8, PHOTOMETRIC_RGB, 0, plat::kColourModeRGB},
                                 Layout{4, 8, PHOTOMETRIC_RGB, 1, plat::kColourModeRGB},
                                 Layout{4, 16, PHOTOMETRIC_RGB, 1, plat::kColourModeRGB}}) {
        SCOPED_TRACE(std::to_string(layout.samples) + " samples of " + std::to_string(layout.bits));
        // Tiles of side 16 cover 37 x 21 with three columns and two rows, 48 x 32 in all. The last
        // column holds 5 real pixels across and the last row 5 real lines; the padding beyond them
        // must not reach the raster.
        kvtest::ForeignTiff tiled{.width = 37, .height = 21, .samples = layout.samples,
                                  .bits = layout.bits, .photometric = layout.photometric,
                                  .extraSamples = layout.extraSamples, .tileSide = 16};
        tiled.data.resize(size_t(37) * 21 * layout.samples * layout.bits / 8);
        // Multiples of 7 alone would repeat after 256 bytes. The slow second term shifts the
        // pattern, so byte 0 is 0 and byte 256 is 1, and a misplaced tile is less likely to go
        // unnoticed.
        for (size_t i = 0; i < tiled.data.size(); ++i)
            tiled.data[i] = uint8_t(i * 7 + i / 251);
        const std::vector<uint8_t> file = kvtest::WriteForeignTiff(tiled);
        std::string error;
        const auto source = plat::ImageSource::CreateWithData(file.data(), file.size(), &error);
        ASSERT_TRUE(source) << error;
        ASSERT_EQ(source->UnsupportedReason(), "");
        const RasterImage& image = source->Raster();
        EXPECT_EQ(image.colourMode, layout.mode);
        EXPECT_EQ(image.depth, layout.bits);
        EXPECT_EQ(image.samples, tiled.data);
    }
}

TEST(ForeignFilesTest, StrayBytesBetweenJpegSegmentsAreReadPastWithAWarning)
{
    const std::vector<uint8_t> clean =
        kvtest::WriteForeignJpeg({.width = 16, .height = 16, .input = JCS_RGB, .stored = JCS_YCbCr,
                                  .adobeMarker = false, .pixel = {200, 100, 50}});
    const std::vector<uint8_t> stray = kvtest::WithStrayBytesBeforeScan(clean);
    // Proves that the helper did insert its three bytes; otherwise the warning check below would
    // be testing a clean file.
    ASSERT_EQ(stray.size(), clean.size() + 3);
    std::string error;
    const auto source = plat::ImageSource::CreateWithData(stray.data(), stray.size(), &error);
    ASSERT_TRUE(source) << error;
    EXPECT_NE(source->Warning().find("extraneous bytes"), std::string::npos) << source->Warning();
    // JPEG does not return the exact input colour, so the clean file's own decode is the reference
    // for the pixels.
    const auto reference = plat::ImageSource::CreateWithData(clean.data(), clean.size());
    ASSERT_TRUE(reference);
    EXPECT_EQ(source->Raster().samples, reference->Raster().samples);

    // Damaged pixels are still refused: a premature end, and corrupt entropy data.
    const std::vector<uint8_t> photo = kvtest::EncodeFixture(
        kvtest::PatternImage(plat::kColourModeRGB, 8, 3, 64, 48), plat::kImageTypeJPEG);
    // Dropping the last quarter takes away the end marker and part of the coded data with it.
    const std::vector<uint8_t> cut(photo.begin(), photo.end() - ptrdiff_t(photo.size() / 4));
    EXPECT_FALSE(plat::ImageSource::CreateWithData(cut.data(), cut.size(), &error));
    std::vector<uint8_t> restart = photo;
    // The two bytes go in at the three-quarter point, at offset 750 of 1000 for example, replacing
    // data there so that the file keeps its length.
    restart[photo.size() - photo.size() / 4] = 0xFF;
    restart[photo.size() - photo.size() / 4 + 1] = 0xD3; // a restart marker where none belongs
    EXPECT_FALSE(plat::ImageSource::CreateWithData(restart.data(), restart.size(), &error));
}

} // namespace
