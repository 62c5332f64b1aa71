// Files users bring, written by other programs, through the emulated host's load, run and save:
// pixels as the run wrote them, everything else of the file as it came.

#include <gtest/gtest.h>

#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HostImageFiles.h"
#include "host/HostErrors.h"
#include "platform/ImageSource.h"
#include "shared/LogExpectations.h"
#include "shared/LumakErrors.h"
#include "support/ForeignImageFiles.h"
#include "support/TestFiles.h"

namespace {

// Gives each test a folder of its own and an empty error log.
class ForeignImageFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is shared by the whole process. Tests that look at its first line rely on no
        // earlier test having left entries there.
        LumakErrors::ClearErrorLog();
        folder_ = kvtest::MakeTempDir("foreign-images");
    }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = folder_ + "/" + name;
        // The string is built from a range, so zero bytes in the image data don't cut it short.
        kvtest::WriteFileText(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }

    std::string folder_;
};

// Decodes a file directly, without the emulated host. Returns null after recording the failure, so
// callers must check the result before using it.
std::unique_ptr<plat::ImageSource> Decoded(const std::string& path)
{
    std::string error;
    auto source = plat::ImageSource::CreateWithFile(path, &error);
    EXPECT_TRUE(source) << error;
    return source;
}

// The text and colour chunks of a PNG as libpng reads them.
std::string PngTextAndColour(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return "unreadable";
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::ostringstream out;
    // libpng reports errors by jumping back here, where both the read structure and the file are
    // released. The stream is created before this point because a jump that skips a non-trivial
    // destructor is undefined behaviour.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return "corrupt";
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_textp texts = nullptr;
    // png_read_info stops at the first pixel data, so text chunks placed after the pixels are not
    // listed. The entries belong to `info` and must be used before it is destroyed.
    const int count = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < count; ++i)
        out << texts[i].compression << ' ' << texts[i].key << '=' << texts[i].text << " ["
            << (texts[i].lang ? texts[i].lang : "") << '|'
            << (texts[i].lang_key ? texts[i].lang_key : "") << "]\n";
    // The fixed-point getters return integers scaled by 100000, so equal chunks print as equal
    // text with no rounding of floating-point values.
    png_fixed_point gamma = 0;
    if (png_get_gAMA_fixed(png, info, &gamma))
        out << "gAMA " << gamma << '\n';
    png_fixed_point c[8] = {};
    if (png_get_cHRM_fixed(png, info, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]))
        out << "cHRM " << c[0] << ' ' << c[1] << ' ' << c[2] << ' ' << c[3] << ' ' << c[4] << ' '
            << c[5] << ' ' << c[6] << ' ' << c[7] << '\n';
    int intent = -1;
    if (png_get_sRGB(png, info, &intent))
        out << "sRGB " << intent << '\n';
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return out.str();
}

// An sRGB display profile of 1998 that photographs of the time carry and that libpng knows as
// incorrect (a D65 media white point where D50 belongs); see data/README.md.
std::vector<uint8_t> KnownIncorrectSrgbProfile()
{
    const std::vector<unsigned char> bytes = kvtest::ReadFileBytes(KV_TEST_DATA_DIR "/srgb-1998.icc");
    return {bytes.begin(), bytes.end()};
}

// A 3 x 1 RGB PNG carrying `profile`; with `checked`, libpng judges the profile as it writes it.
// Empty when libpng refuses to write it, with its message in `refusal`.
std::vector<uint8_t> PngWithProfile(const std::vector<uint8_t>& profile, bool checked,
                                    std::string& refusal)
{
    struct Output {
        std::vector<uint8_t> bytes;
        char message[256] = {};
    } output;
    // libpng requires that an error handler not return, so this one copies the message and jumps
    // to the setjmp below. It captures nothing, as it must convert to a plain function pointer,
    // and reaches `output` through the error pointer given at creation.
    const auto fail = [](png_structp png, png_const_charp message) {
        auto* out = static_cast<Output*>(png_get_error_ptr(png));
        std::snprintf(out->message, sizeof out->message, "%s", message);
        png_longjmp(png, 1);
    };
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, fail, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        refusal = output.message;
        return {};
    }
    png_set_write_fn(png, &output.bytes, kvtest::AppendPngBytes, nullptr);
    // With this option libpng no longer compares the profile with the sRGB profiles it knows, so
    // png_set_iCCP accepts one it would otherwise reject.
    if (!checked)
        png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
    png_set_IHDR(png, info, 3, 1, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_iCCP(png, info, "sRGB IEC61966-2.1", PNG_COMPRESSION_TYPE_BASE, profile.data(),
                 png_uint_32(profile.size()));
    png_write_info(png, info);
    // Three pixels of three samples, all different, so a swapped channel or pixel shows up after
    // the inversion.
    std::array<uint8_t, 9> row = {0, 40, 80, 120, 160, 200, 240, 255, 7};
    png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return output.bytes;
}

// The embedded profile of a PNG as libpng reads it, without judging it.
std::vector<uint8_t> PngProfile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return {};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> profile;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return {};
    }
    // Must be set before png_read_info, because libpng judges the profile while it reads the
    // chunk.
    png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
    png_init_io(png, file);
    png_read_info(png, info);
    png_charp name = nullptr;
    int compression = 0;
    png_bytep bytes = nullptr;
    png_uint_32 length = 0;
    // `bytes` points into memory owned by `info`, so the profile is copied out before the
    // structures are destroyed.
    if (png_get_iCCP(png, info, &name, &compression, &bytes, &length))
        profile.assign(bytes, bytes + length);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return profile;
}

// Overwrites `width` bytes from `at` on, highest byte first, and never grows the vector, so the
// range must exist already. 20000 is 0x4E20: width 2 stores 4E 20, width 4 stores 00 00 4E 20.
void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * (width - 1 - i)));
}

// A 2 x 2 gray PNG whose header, CRC and all, claims `side` by `side` pixels.
std::vector<uint8_t> PngClaiming(uint32_t side)
{
    std::vector<uint8_t> png =
        kvtest::WriteForeignPng({.width = 2, .height = 2, .data = {1, 2, 3, 4}});
    // The header data follows the 8-byte signature, a 4-byte length and the 4-byte chunk type: 8 +
    // 4 + 4 = 16. Width comes first, then height.
    constexpr size_t kIhdrData = 16;
    PutBigEndian(png, kIhdrData, side, 4);
    PutBigEndian(png, kIhdrData + 4, side, 4);
    // The CRC covers the chunk type and its 13 data bytes but not the length, so it runs over 17
    // bytes from offset 12 and is stored at 16 + 13 = 29. With a stale CRC the file would be
    // refused as damaged before its size mattered.
    const uLong crc = crc32(0, png.data() + kIhdrData - 4, 4 + 13);
    PutBigEndian(png, kIhdrData + 13, uint32_t(crc), 4);
    return png;
}

// An 8 x 8 JPEG whose frame header claims `side` by `side` pixels.
std::vector<uint8_t> JpegClaiming(uint16_t side)
{
    std::vector<uint8_t> jpeg = kvtest::WriteForeignJpeg(
        {.input = JCS_GRAYSCALE, .stored = JCS_GRAYSCALE, .adobeMarker = false, .pixel = {90}});
    // The search starts after the two-byte start marker and looks for FF C0, the baseline frame
    // header. Marker, length and precision take 2 + 2 + 1 bytes, which puts the height at i + 5
    // and the width at i + 7. JPEG headers have no checksum to renew.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            PutBigEndian(jpeg, i + 5, side, 2);
            PutBigEndian(jpeg, i + 7, side, 2);
            break;
        }
    return jpeg;
}

// An uncompressed gray TIFF, written field by field, that claims `side` by `side` pixels in one
// strip of four bytes.
std::vector<uint8_t> TiffClaiming(uint32_t side)
{
    // Big-endian byte order, the number 42, the directory at offset 8, and then its entry count of
    // 8.
    std::vector<uint8_t> tiff = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 8};
    // The pixels follow the 8-byte header, the 2-byte count, eight 12-byte entries and the 4-byte
    // link to the next directory: 8 + 2 + 96 + 4 = 110. Adding or removing an entry changes this
    // sum and the count above.
    const uint32_t stripAt = 8 + 2 + 8 * 12 + 4;
    // Tag, field type and value of each entry. TIFF wants the tags in ascending order; type 3 is a
    // 16-bit value and type 4 a 32-bit one.
    for (const auto& [tag, type, value] : std::vector<std::array<uint32_t, 3>>{
             {256, 4, side}, {257, 4, side}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1},
             {273, 4, stripAt}, {278, 4, side}, {279, 4, 4}}) {
        const size_t at = tiff.size();
        tiff.resize(at + 12);
        PutBigEndian(tiff, at, tag, 2);
        PutBigEndian(tiff, at + 2, type, 2);
        PutBigEndian(tiff, at + 4, 1, 4);
        // A 16-bit value sits at the start of the four-byte value field, so in this byte order it
        // takes the first two bytes; resize has zeroed the other two. Written as four bytes, 8
        // would read back as 0.
        if (type == 3)
            PutBigEndian(tiff, at + 8, value, 2);
        else
            PutBigEndian(tiff, at + 8, value, 4);
    }
    tiff.insert(tiff.end(), {0, 0, 0, 0, 1, 2, 3, 4});
    return tiff;
}

TEST_F(ForeignImageFileTest, ATiled16BitRgbaTiffComesBackWithThePixelsTheRunWrote)
{
    // Neither side is a multiple of 16: 37 = 2 * 16 + 5 and 21 = 16 + 5. The image thus needs 3 by
    // 2 tiles, and those at the right and bottom edges are only partly filled.
    kvtest::ForeignTiff tiled{.width = 37, .height = 21, .samples = 4, .bits = 16,
                              .photometric = PHOTOMETRIC_RGB, .extraSamples = 1, .tileSide = 16};
    tiled.data.resize(size_t(37) * 21 * 4 * 2);
    for (size_t i = 0; i < tiled.data.size(); ++i)
        tiled.data[i] = uint8_t(i * 13 + i / 97);
    const std::string path = Write("tiled.tif", kvtest::WriteForeignTiff(tiled));
    // Decoded before the run, because the save replaces the file at the same path.
    const auto original = Decoded(path);
    ASSERT_TRUE(original);

    const auto saved = kvtest::SaveInverted(path);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Raster().channels, 4);
    EXPECT_EQ(saved->Raster().depth, 16);
    EXPECT_EQ(kvtest::WorstFromInverted(original->Raster(), saved->Raster()), 0);
}

TEST_F(ForeignImageFileTest, ATiffInPixelsPerCentimetreComesBackInInchesAtItsDensity)
{
    const kvtest::ForeignTiff centimetres{.width = 3, .height = 2, .resolutionUnit = RESUNIT_CENTIMETER,
                                          .resolution = 100, .data = {1, 2, 3, 4, 5, 6}};
    const std::string path = Write("cm.tif", kvtest::WriteForeignTiff(centimetres));
    ImageInfo loaded;
    ASSERT_TRUE(kvtest::SaveInverted(path, &loaded));
    EXPECT_EQ(loaded.resolutionUnit, 1);
    // 100 pixels per centimetre times 2.54 is 254 per inch. Changing the unit without converting
    // the number would give 100 here.
    EXPECT_NEAR(loaded.hResolution, 254, 0.01);

    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_TRUE(tiff);
    uint16_t unit = 0;
    float x = 0;
    float y = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x);
    TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y);
    TIFFClose(tiff);
    // Read with libtiff directly, so the saved tags themselves are checked and not the host's view
    // of them.
    EXPECT_EQ(unit, RESUNIT_INCH);
    EXPECT_NEAR(x, 254, 1);
    EXPECT_NEAR(y, 254, 1);
}

TEST_F(ForeignImageFileTest, APngKeepsItsTextAndColourChunks)
{
    const kvtest::ForeignPng chunky{.width = 3, .height = 2, .textAndColourChunks = true,
                                    .data = {10, 20, 30, 40, 50, 60}};
    const std::string path = Write("chunks.png", kvtest::WriteForeignPng(chunky));
    const std::string before = PngTextAndColour(path);
    // Shows that the chunks are there before the run; without this, two equally empty descriptions
    // would pass the final comparison. The bytes C3 AB are one UTF-8 letter, and the brackets hold
    // the language and the translated keyword.
    ASSERT_NE(before.find("Author=Zo\xC3\xAB [nl|Auteur]"), std::string::npos) << before;
    ASSERT_NE(before.find("sRGB 0"), std::string::npos) << before;

    const auto saved = kvtest::SaveInverted(path);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Raster().samples, (std::vector<uint8_t>{245, 235, 225, 215, 205, 195}));
    EXPECT_EQ(PngTextAndColour(path), before);
}

TEST_F(ForeignImageFileTest, APngWhoseProfileLibpngKnowsAsIncorrectKeepsItByteForByte)
{
    const std::vector<uint8_t> profile = KnownIncorrectSrgbProfile();
    ASSERT_EQ(profile.size(), 3144u);
    std::string refusal;
    // Establishes the premise: the libpng in use does reject this profile when it checks. If it
    // did not, keeping the profile through a save would prove nothing about such files.
    EXPECT_TRUE(PngWithProfile(profile, true, refusal).empty());
    ASSERT_EQ(refusal, "known incorrect sRGB profile");

    const std::string path = Write("old-srgb.png", PngWithProfile(profile, false, refusal));
    ASSERT_EQ(PngProfile(path), profile);
    const auto saved = kvtest::SaveInverted(path);
    ASSERT_TRUE(saved);
    // Each sample is 255 minus the one written: 40 becomes 215 and 7 becomes 248. The profile must
    // survive along with changed pixels, not because the file was left alone.
    EXPECT_EQ(saved->Raster().samples, (std::vector<uint8_t>{255, 215, 175, 135, 95, 55, 15, 0, 248}));
    EXPECT_EQ(PngProfile(path), profile);
}

TEST_F(ForeignImageFileTest, ProgressiveRestartAndJfiflessJpegsLoadAndSave)
{
    struct Variant {
        const char* name;
        kvtest::ForeignJpeg jpeg;
    };
    const std::vector<uint8_t> pixel = {200, 120, 40};
    for (const Variant& v :
         {Variant{"progressive", {.width = 24, .height = 16, .input = JCS_RGB, .stored = JCS_YCbCr,
                                  .adobeMarker = false, .progressive = true, .pixel = pixel}},
          Variant{"restart markers", {.width = 24, .height = 40, .input = JCS_RGB,
                                      .stored = JCS_YCbCr, .adobeMarker = false,
                                      .restartRows = 1, .pixel = pixel}},
          Variant{"without JFIF", {.width = 24, .height = 16, .input = JCS_RGB, .stored = JCS_YCbCr,
                                   .adobeMarker = false, .jfif = false, .pixel = pixel}}}) {
        SCOPED_TRACE(v.name);
        const std::string path = Write(std::string(v.name) + ".jpg", kvtest::WriteForeignJpeg(v.jpeg));
        const auto original = Decoded(path);
        ASSERT_TRUE(original);
        // The files store YCbCr and must decode to RGB. In the last variant neither a JFIF nor an
        // Adobe marker says so, which leaves the decoder to infer it from the frame's components.
        EXPECT_EQ(original->Raster().colourMode, plat::kColourModeRGB);
        const auto saved = kvtest::SaveInverted(path);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->Type(), plat::kImageTypeJPEG);
        // JPEG is lossy and the pixels are encoded again on saving, so a small difference is
        // allowed where the lossless formats demand 0.
        EXPECT_LE(kvtest::WorstFromInverted(original->Raster(), saved->Raster()), 4);
    }
}

// Each header claims 20000 by 20000, or 400 million pixels, over a file of a few bytes of image
// data. The decoder must refuse it, and the host must then neither deliver an image nor overwrite
// the file.
TEST_F(ForeignImageFileTest, AHeaderPromisingMorePixelsThanTheFileHoldsIsRefusedAndLogged)
{
    struct Promise {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    for (const Promise& p : {Promise{"huge.png", PngClaiming(20000)},
                             Promise{"huge.jpg", JpegClaiming(20000)},
                             Promise{"huge.tif", TiffClaiming(20000)}}) {
        SCOPED_TRACE(p.name);
        std::string error;
        EXPECT_FALSE(plat::ImageSource::CreateWithData(p.bytes.data(), p.bytes.size(), &error));
        EXPECT_NE(error.find("promises more pixels than the file holds"), std::string::npos) << error;

        const std::string path = Write(p.name, p.bytes);
        ImageFile file(plat::FileRef(path), 0);
        EXPECT_EQ(file.GetImageInfo(nullptr), kHostErrNoImage);
        // With no image loaded there is nothing to write, so the save is refused; the byte
        // comparison below shows that the user's file was not replaced or emptied.
        EXPECT_EQ(file.SaveImage(nullptr, kImageFormatTIFF), kHostErrSaveRefused);
        const std::string log = kvtest::LogText();
        // The log is not cleared between the three files, so the search includes the path to find
        // the entry of this one.
        EXPECT_NE(log.find(path + "\" not loaded"), std::string::npos) << log;
        EXPECT_EQ(kvtest::ReadFileBytes(path), std::vector<unsigned char>(p.bytes.begin(), p.bytes.end()));
    }
    // The same headers over files that do hold their pixels load.
    for (const auto& bytes : {PngClaiming(2), TiffClaiming(2)})
        EXPECT_TRUE(plat::ImageSource::CreateWithData(bytes.data(), bytes.size()));
}

TEST_F(ForeignImageFileTest, ALabTiffIsRefusedInWordsAndLeftAsItWas)
{
    const std::vector<uint8_t> lab = kvtest::WriteForeignTiff(
        {.width = 2, .samples = 3, .photometric = PHOTOMETRIC_CIELAB, .data = {50, 0, 0, 90, 10, 10}});
    const std::string path = Write("lab.tif", lab);
    ImageFile file(plat::FileRef(path), 0);
    ImageInfo info;
    // The error differs from the one for an unreadable file: here it is the colour mode that the
    // host can't take.
    EXPECT_EQ(file.GetImageInfo(&info), kHostErrImageMode);
    EXPECT_EQ(file.SaveImage(nullptr, kImageFormatTIFF), kHostErrSaveRefused);
    const std::vector<std::string> lines = kvtest::LogLines();
    ASSERT_FALSE(lines.empty());
    // SetUp emptied the log, so its first line comes from this load. It must name both the file
    // and the reason, so that the user can tell what to convert.
    EXPECT_NE(lines.front().find(path + "\" not loaded"), std::string::npos) << lines.front();
    EXPECT_NE(lines.front().find("Lab"), std::string::npos) << lines.front();
    EXPECT_EQ(kvtest::ReadFileBytes(path), std::vector<unsigned char>(lab.begin(), lab.end()));
}

} // namespace
