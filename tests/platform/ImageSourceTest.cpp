/*
 * Encodes images to bytes or files and decodes them again, comparing pixels, colour profile,
 * resolution and metadata. Most tests follow one path: a raster or fixture goes through the
 * encoder, and an image source is created from the result and questioned. Encoding options and
 * edited metadata travel in the same property dictionary. Other tests feed damaged, truncated or
 * unsuitable input and expect a refusal with a message.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <tiffio.h>
#include <tuple>

#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/ImageHeader.h"
#include "platform/ImageSource.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

namespace {

using plat::Plist;
using plat::RasterImage;

// One combination of format and pixel layout. Channels beyond those of the colour mode are alpha,
// so gray with 2 or CMYK with 5 has an alpha channel.
struct Case {
    const char* type;
    int mode;
    int depth;
    int channels;
    int tolerance; // JPEG is lossy
};

std::string Name(const Case& c)
{
    return std::string(c.type) + " mode " + std::to_string(c.mode) + " depth " +
           std::to_string(c.depth) + " channels " + std::to_string(c.channels);
}

// Each format appears only with layouts it can store: JPEG with 8 bits and no alpha, PNG without
// CMYK. The CMYK JPEG is allowed a little more loss than the others.
const Case kCases[] = {
    {plat::kImageTypeJPEG, plat::kColourModeRGB, 8, 3, 12},
    {plat::kImageTypeJPEG, plat::kColourModeGray, 8, 1, 12},
    {plat::kImageTypeJPEG, plat::kColourModeCMYK, 8, 4, 16},
    {plat::kImageTypePNG, plat::kColourModeRGB, 8, 3, 0},
    {plat::kImageTypePNG, plat::kColourModeRGB, 16, 4, 0},
    {plat::kImageTypePNG, plat::kColourModeGray, 16, 1, 0},
    {plat::kImageTypePNG, plat::kColourModeGray, 8, 2, 0},
    {plat::kImageTypeTIFF, plat::kColourModeRGB, 8, 3, 0},
    {plat::kImageTypeTIFF, plat::kColourModeRGB, 16, 4, 0},
    {plat::kImageTypeTIFF, plat::kColourModeGray, 8, 2, 0},
    {plat::kImageTypeTIFF, plat::kColourModeGray, 16, 1, 0},
    {plat::kImageTypeTIFF, plat::kColourModeCMYK, 8, 4, 0},
    {plat::kImageTypeLayeredDocument, plat::kColourModeRGB, 16, 4, 0},
    {plat::kImageTypeLayeredDocument, plat::kColourModeCMYK, 8, 5, 0},
};

// Compares sample by sample and reports the largest difference. Size, depth and channels of the
// expected image steer the loop, so callers check depth and channels of the decoded one first.
void ExpectSamplesNear(const RasterImage& expected, const RasterImage& actual, int tolerance)
{
    // Must come before the loop, which reads both images at the same positions. A mismatch ends
    // only this helper, and the calling test goes on.
    ASSERT_EQ(actual.samples.size(), expected.samples.size());
    int worst = 0;
    for (uint32_t y = 0; y < expected.height; ++y)
        for (uint32_t x = 0; x < expected.width; ++x)
            for (int c = 0; c < expected.channels; ++c)
                worst = std::max(worst, std::abs(int(kvtest::SampleAt(expected, x, y, c)) -
                                                 int(kvtest::SampleAt(actual, x, y, c))));
    EXPECT_LE(worst, tolerance);
}

TEST(ImageSourceTest, EveryFormatKeepsPixelsProfileResolutionAndMetadata)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(Name(c));
        // A fresh image for each case, since the profile and resolution set below must not carry
        // over.
        RasterImage image = kvtest::PatternImage(c.mode, c.depth, c.channels, 40, 24);
        // The profile has to fit the colour mode. CMYK images go without one, and the comparison
        // below then expects the decoded profile to be empty too.
        if (c.mode != plat::kColourModeCMYK)
            image.iccProfile = c.mode == plat::kColourModeGray ? kvtest::GrayProfile()
                                                               : kvtest::RgbProfile();
        // The two directions differ so that a swap of horizontal and vertical resolution shows.
        image.dpiX = 300;
        image.dpiY = 150;
        const std::vector<uint8_t> bytes =
            kvtest::EncodeFixture(image, c.type, kvtest::SampleMetadata());

        std::string error;
        auto source = plat::ImageSource::CreateWithData(bytes.data(), bytes.size(), &error);
        ASSERT_TRUE(source) << error;
        EXPECT_EQ(source->Type(), c.type);
        EXPECT_EQ(source->ImageCount(), 1u);
        EXPECT_FALSE(source->IsLayered());
        EXPECT_EQ(source->UnsupportedReason(), "");
        const RasterImage& decoded = source->Raster();
        EXPECT_EQ(decoded.colourMode, c.mode);
        EXPECT_EQ(decoded.depth, c.depth);
        EXPECT_EQ(decoded.channels, c.channels);
        // Runs after the mode, depth and channel checks, so a wrong layout is reported by name
        // before the samples are compared.
        ExpectSamplesNear(image, decoded, c.tolerance);
        EXPECT_EQ(decoded.iccProfile, image.iccProfile);

        const Plist properties = source->CopyProperties(0);
        EXPECT_EQ(properties.get(plat::kImagePropertyPixelWidth), Plist::integer(40));
        EXPECT_EQ(properties.get(plat::kImagePropertyHasAlpha), Plist::boolean(decoded.HasAlpha()));
        // A PNG rounds 300 dpi, 11811.02 pixels per metre, to 11811, which reads back as 299.9994.
        // For 150 dpi it is 5905.51, and either neighbour stays within 0.013 of the target, inside
        // the 0.02 allowed.
        double dpi = 0;
        EXPECT_TRUE(properties.get(plat::kImagePropertyDPIWidth).getReal(dpi));
        EXPECT_NEAR(dpi, 300, 0.02); // PNG states whole pixels per metre
        EXPECT_TRUE(properties.get(plat::kImagePropertyDPIHeight).getReal(dpi));
        EXPECT_NEAR(dpi, 150, 0.02);
        // With a single image, index 1 is the first one out of range and has to give a null value.
        EXPECT_TRUE(source->CopyProperties(1).isNull());
        EXPECT_EQ(properties.get(plat::kImagePropertyTIFFDictionary).get("Artist"),
                  Plist::string("Ann Example"));
        EXPECT_EQ(properties.get(plat::kImagePropertyExifDictionary).get("ExposureTime"),
                  Plist::real(0.008));
        EXPECT_EQ(properties.get(plat::kImagePropertyIPTCDictionary).get("Caption"),
                  Plist::string("Harbour at dusk"));
        EXPECT_EQ(properties.get(plat::kImagePropertyXMPDictionary).get("xmp.Label"),
                  Plist::string("Keeper"));
    }
}

// Follows the usual way of saving an edited photo: read the properties, change one entry, and
// encode the same source with the changed dictionary.
TEST(ImageSourceTest, MetadataTravelsFromOneFileToTheNextWithChangedEntriesApplied)
{
    RasterImage image = kvtest::PatternImage(plat::kColourModeRGB, 8, 3);
    const std::vector<uint8_t> first =
        kvtest::EncodeFixture(image, plat::kImageTypeJPEG, kvtest::SampleMetadata());
    auto source = plat::ImageSource::CreateWithData(first.data(), first.size());
    ASSERT_TRUE(source);
    Plist properties = source->CopyProperties(0);
    // Edits are made on a separate copy, and nothing reaches the properties until that copy is set
    // back under its key.
    Plist exif = properties.get(plat::kImagePropertyExifDictionary).deepCopy();
    // The value goes in as a real 9 and must come back as the integer 9, so the writer has to
    // convert it to the number type of the Exif entry.
    exif.set(plat::kImagePropertyExifPixelXDimension, Plist::real(9));
    properties.set(plat::kImagePropertyExifDictionary, exif);

    std::vector<uint8_t> second;
    std::string error;
    ASSERT_TRUE(plat::EncodeImage(*source, plat::kImageTypeJPEG, properties, second, &error))
        << error;
    auto reread = plat::ImageSource::CreateWithData(second.data(), second.size());
    ASSERT_TRUE(reread);
    const Plist kept = reread->CopyProperties(0);
    EXPECT_EQ(kept.get(plat::kImagePropertyExifDictionary).get("PixelXDimension"),
              Plist::integer(9));
    // Entries nobody touched must survive as well, both in the edited dictionary and in the IPTC
    // one beside it.
    EXPECT_EQ(kept.get(plat::kImagePropertyExifDictionary).get("ExposureTime"), Plist::real(0.008));
    EXPECT_EQ(kept.get(plat::kImagePropertyIPTCDictionary).get("Caption"),
              Plist::string("Harbour at dusk"));
}

TEST(ImageSourceTest, FormatsRefuseImagesTheyCannotHold)
{
    // JPEG can keep neither the 16-bit depth nor the alpha channel of this image, so encoding has
    // to fail instead of quietly dropping them.
    const auto source = plat::ImageSource::CreateWithRaster(
        kvtest::PatternImage(plat::kColourModeRGB, 16, 4), plat::kImageTypeTIFF);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(plat::EncodeImage(*source, plat::kImageTypeJPEG, {}, bytes, &error));
    EXPECT_NE(error, "");
    // The image itself is fine here; the type is the one thing no encoder answers to.
    EXPECT_FALSE(plat::EncodeImage(*source, "public.unknown", {}, bytes, &error));
    const auto cmyk = plat::ImageSource::CreateWithRaster(
        kvtest::PatternImage(plat::kColourModeCMYK, 8, 4), plat::kImageTypeTIFF);
    // PNG has no CMYK colour type, and a silent conversion to RGB would change the colours.
    EXPECT_FALSE(plat::EncodeImage(*cmyk, plat::kImageTypePNG, {}, bytes, &error));
}

// For encodings that should succeed. A failure is recorded with its message, but the caller still
// gets whatever bytes there are and goes on.
std::vector<uint8_t> Encoded(const plat::ImageSource& source, const char* type, const Plist& properties)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(plat::EncodeImage(source, type, properties, bytes, &error)) << error;
    return bytes;
}

// Asks the TIFF library directly for the compression tag, so the check does not depend on our own
// decoder.
uint16_t TiffCompressionOf(const std::vector<uint8_t>& bytes)
{
    const std::string path = kvtest::MakeTempDir("compression") + "/image.tif";
    // The stream is a temporary and closes at the end of this statement, so the bytes are on disk
    // before the file is opened again.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    // Zero is no TIFF compression value, so a tag that cannot be read fails the comparison.
    uint16_t compression = 0;
    if (tiff)
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFClose(tiff);
    return compression;
}

TEST(ImageSourceTest, EncodingOptionsSetTheJpegQualityAndTheTiffCompression)
{
    const auto source = plat::ImageSource::CreateWithRaster(
        kvtest::PatternImage(plat::kColourModeRGB, 8, 3), plat::kImageTypeTIFF);
    // A dictionary with a single entry, so each encoding differs from the default in one option
    // only.
    const auto withOption = [](const char* key, Plist value) {
        Plist properties = Plist::dictionary();
        properties.set(key, value);
        return properties;
    };
    const auto jpeg = [&](double quality) {
        return Encoded(*source, plat::kImageTypeJPEG,
                       withOption(plat::kImageDestinationLossyCompressionQuality, Plist::real(quality)));
    };
    // Without the option the default stands, which is quality 0.92.
    const std::vector<uint8_t> byDefault = Encoded(*source, plat::kImageTypeJPEG, {});
    // Equal bytes, not just equal sizes: stating the default value must change nothing, which also
    // needs the encoder to give the same output each time.
    EXPECT_EQ(jpeg(0.92), byDefault);
    EXPECT_LT(jpeg(0.1).size(), byDefault.size());
    EXPECT_GT(jpeg(1.0).size(), byDefault.size());
    // A quality below the range counts as 0 and is not an error.
    EXPECT_EQ(jpeg(-3), jpeg(0.0));

    // The first row passes a null value in place of a dictionary and expects LZW, so leaving the
    // option out and asking for LZW come to the same.
    const std::pair<Plist, uint16_t> rows[] = {
        {Plist(), COMPRESSION_LZW},
        {withOption(plat::kImageDestinationTIFFCompression, Plist::integer(plat::kImageTIFFCompressionNone)),
         COMPRESSION_NONE},
        {withOption(plat::kImageDestinationTIFFCompression, Plist::integer(plat::kImageTIFFCompressionLZW)),
         COMPRESSION_LZW},
    };
    for (const auto& [properties, compression] : rows) {
        const std::vector<uint8_t> bytes = Encoded(*source, plat::kImageTypeTIFF, properties);
        EXPECT_EQ(TiffCompressionOf(bytes), compression);
        std::string error;
        const auto decoded = plat::ImageSource::CreateWithData(bytes.data(), bytes.size(), &error);
        ASSERT_NE(decoded, nullptr) << error;
        // Both compressions are lossless, so the samples must match exactly whichever was used.
        EXPECT_EQ(decoded->Raster().samples, source->Raster().samples);
    }
}

TEST(ImageSourceTest, CorruptAndTruncatedFilesOfEveryFormatFailWithAReason)
{
    for (const char* type : {plat::kImageTypeJPEG, plat::kImageTypePNG, plat::kImageTypeTIFF,
                             plat::kImageTypeLayeredDocument}) {
        SCOPED_TRACE(type);
        const std::vector<uint8_t> bytes =
            kvtest::EncodeFixture(kvtest::PatternImage(plat::kColourModeRGB, 8, 3, 64, 48), type);
        // The cuts fall inside the signature, just past the 8-byte PNG one, a third of the way in,
        // and 9 bytes before the end, where most of the file is intact but its tail is missing.
        for (size_t keep : {size_t(4), size_t(9), bytes.size() / 3, bytes.size() - 9}) {
            SCOPED_TRACE(keep);
            std::string error;
            EXPECT_FALSE(plat::ImageSource::CreateWithData(bytes.data(), keep, &error));
            EXPECT_NE(error, "");
        }
        std::vector<uint8_t> scrambled = bytes;
        // The first quarter stays as it was, so the format is still recognised and the damage
        // reaches the code behind the signature check. Every third byte from there on changes; a
        // 10, for example, becomes 317, stored as 61.
        for (size_t i = scrambled.size() / 4; i < scrambled.size(); i += 3)
            scrambled[i] = uint8_t(scrambled[i] * 31 + 7);
        // Either refused or decoded: never a crash or a read outside the bytes.
        plat::ImageSource::CreateWithData(scrambled.data(), scrambled.size());
    }
    std::string error;
    const uint8_t text[] = "plain text";
    EXPECT_FALSE(plat::ImageSource::CreateWithData(text, sizeof text, &error));
    EXPECT_FALSE(plat::ImageSource::CreateWithFile(kvtest::TestRoot() + "/missing.png", &error));
}

// A text chunk that claims 800 MB of a small file: refused before the reader takes a buffer that
// large; the header reader skips such chunks unread and finds the file cut short.
TEST(ImageSourceTest, APngChunkClaimingMoreThanTheFileHoldsIsRefusedWithoutItsBuffer)
{
    std::vector<uint8_t> bytes =
        kvtest::EncodeFixture(kvtest::PatternImage(plat::kColourModeRGB, 8, 3, 9, 5), plat::kImageTypePNG);
    const uint8_t chunk[] = {0x31, 0x00, 0x00, 0x5C, 'z', 'T', 'X', 't', 'R', 'a', 'w', 0, 0, 0x78, 0xDA};
    // The signature takes 8 bytes and the header chunk 4 + 4 + 13 + 4 = 25, so offset 33 is the
    // first place where another chunk may stand.
    bytes.insert(bytes.begin() + 33, std::begin(chunk), std::end(chunk));
    std::string error;
    EXPECT_FALSE(plat::ImageSource::CreateWithData(bytes.data(), bytes.size(), &error));
    EXPECT_NE(error.find("cut short"), std::string::npos) << error;
    const std::string path = kvtest::TestRoot() + "/long-chunk.png";
    // The same bytes go to disk because the header reader works on a path and has to cope with the
    // false length as well.
    kvtest::WriteFileText(path, std::string(bytes.begin(), bytes.end()));
    plat::ImageHeader header;
    // Emptied so that the last check sees words from the header reader and not those left by the
    // decoder.
    error.clear();
    EXPECT_FALSE(plat::ReadImageHeader(path, header, error));
    EXPECT_NE(error, "");
}

TEST(ImageSourceTest, WritingAFileReplacesItOnlyWhenTheWholeFileIsWritten)
{
    const std::string folder = kvtest::MakeTempDir("write");
    const std::string path = folder + "/image.png";
    kvtest::WriteFileText(path, "original");
    const auto source = plat::ImageSource::CreateWithRaster(
        kvtest::PatternImage(plat::kColourModeRGB, 16, 4), plat::kImageTypePNG);
    std::string error;
    // The image has 16 bits and alpha, which JPEG refuses, so this write fails in the encoder. The
    // text already at the path must then still be there in full.
    EXPECT_FALSE(plat::WriteImageFile(*source, path, plat::kImageTypeJPEG, {}, &error));
    EXPECT_EQ(kvtest::ReadFileText(path), "original");
    ASSERT_TRUE(plat::WriteImageFile(*source, path, plat::kImageTypePNG, {}, &error)) << error;
    // Opening the file again shows that the old text gave way to a complete image.
    EXPECT_TRUE(plat::ImageSource::CreateWithFile(path));
}

} // namespace
