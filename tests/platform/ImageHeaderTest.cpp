// The header-only open: files of every kind the decoders take, written by our encoders and straight
// through the codec libraries, answered from their headers; files that are not images, or whose
// headers are damaged, refused in words.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/BigEndian.h"
#include "platform/ImageHeader.h"
#include "platform/ImageProperties.h"
#include "support/ForeignImageFiles.h"
#include "support/ImageFixtures.h"

namespace {

using plat::ImageHeader;

// The header reader takes a path, so bytes built in memory have to go to disk first.
std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = kvtest::MakeTempDir("header") + "/" + name;
    kvtest::WriteFileText(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

// Metadata too where the format carries it through exiv2, so that headers lie behind it.
std::vector<uint8_t> Ours(int mode, int depth, int channels, const char* type)
{
    // The type is wrapped in a string so that the texts are compared and not the pointers.
    const bool withMetadata = std::string(type) != plat::kImageTypeLayeredDocument;
    // Width and height differ, 7 by 3, so an answer that swaps them is caught.
    return kvtest::EncodeFixture(kvtest::PatternImage(mode, depth, channels, 7, 3), type,
                                 withMetadata ? kvtest::SampleMetadata() : plat::Plist());
}

// Pages of 8-bit gray, the first `width` x 2 pixels, the others smaller.
std::vector<uint8_t> MultiPageTiff(int pages, uint32_t width)
{
    const std::string path = kvtest::MakeTempDir("pages") + "/pages.tif";
    // The library writes to a named file, so the pages go through a temporary one and are read
    // back as bytes.
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    // The loop step sets the width to 1, so only the first page has the width asked for. A reader
    // that reports a later page then gives the wrong size.
    for (int page = 0; page < pages; ++page, width = 1) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2u);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        // Both rows fit in one strip.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2u);
        const std::vector<uint8_t> row(width, 0x80);
        for (uint32_t y = 0; y < 2; ++y)
            TIFFWriteScanline(tiff, const_cast<uint8_t*>(row.data()), y, 0);
        // This finishes the page and starts an empty directory, which is why every tag is set
        // again for each page.
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    const std::vector<unsigned char> bytes = kvtest::ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Our flat document with a layer section that states two layers.
std::vector<uint8_t> WithTwoLayers(std::vector<uint8_t> document)
{
    // The fixed header takes 26 bytes. Two sections follow, colour mode data and image resources,
    // each with a 4-byte length before its body; stepping over both leaves the offset at the layer
    // section.
    size_t at = 26;
    for (int section = 0; section < 2; ++section)
        at += 4 + plat::ReadBigEndian32(&document[at]);
    // Read before anything is changed, because it tells how much of the old section to remove.
    const size_t oldLength = plat::ReadBigEndian32(&document[at]);
    std::vector<uint8_t> section;
    // The new section states a length of 6: an inner length of 2 in four bytes, then the layer
    // count 2 in two bytes. No layer records follow, so only a reader that stops at the count can
    // accept it.
    plat::AppendBigEndian32(section, 6);
    section.insert(section.end(), {0, 0, 0, 2, 0, 2});
    // The old length field goes together with its body, since the new section brings its own. The
    // new bytes then go in at the same offset.
    document.erase(document.begin() + ptrdiff_t(at), document.begin() + ptrdiff_t(at + 4 + oldLength));
    document.insert(document.begin() + ptrdiff_t(at), section.begin(), section.end());
    return document;
}

// Works on its own copy, so one encoded file can serve several cases. The size must not exceed the
// length, or zeros would be added instead.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

// The JPEG cut a few bytes into its coded data, past every header.
std::vector<uint8_t> CutInsideScan(const std::vector<uint8_t>& jpeg)
{
    // The search starts after the two-byte start marker and looks for the scan marker FF DA. The
    // length behind it counts its own two bytes, so a marker at 600 with length 12 ends its header
    // at 614, and the cut falls at 618. The loop bound keeps that length field inside the data.
    for (size_t i = 2; i + 3 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            return Cut(jpeg, i + 2 + plat::ReadBigEndian16(&jpeg[i + 2]) + 4);
    // Without a scan marker the result is empty, which the header reader would refuse, so the case
    // fails visibly.
    return {};
}

// The TIFF's first directory moved past the end of the file.
std::vector<uint8_t> WithDirectoryPastTheEnd(std::vector<uint8_t> tiff)
{
    // Bytes 4 to 7 of a TIFF hold the offset of its first directory. Pointing it 100 bytes behind
    // the end leaves the signature valid, so the file is still recognised as a TIFF and fails
    // later.
    const uint32_t past = uint32_t(tiff.size() + 100);
    const bool little = tiff[0] == 'I';
    // The offset follows the file's byte order, "I" for little-endian. An offset of 0x1234 is
    // written as 34 12 00 00 in that order and as 00 00 12 34 in the other.
    for (int i = 0; i < 4; ++i)
        tiff[4 + size_t(i)] = uint8_t(past >> (little ? 8 * i : 8 * (3 - i)));
    return tiff;
}

// The expected header fields. The defaults describe a flat file with one image, so only the
// multi-page and layered cases have to state more.
struct Answer {
    const char* type;
    uint32_t width;
    uint32_t height;
    int mode;
    int depth;
    int channels;
    size_t pages = 1;
    bool layered = false;
};

struct Case {
    const char* name;
    std::vector<uint8_t> file;
    Answer answer;
};

TEST(ImageHeaderTest, AnswersWhatTheHeadersSay)
{
    using namespace plat;
    using kvtest::ForeignJpeg;
    using kvtest::ForeignPng;
    using kvtest::ForeignTiff;
    const ForeignTiff rgb8{.width = 2, .samples = 3, .photometric = PHOTOMETRIC_RGB, .data = std::vector<uint8_t>(6, 9)};
    const ForeignTiff cmyk{.width = 1, .samples = 4, .photometric = PHOTOMETRIC_SEPARATED, .data = {0, 255, 255, 0}};
    const ForeignTiff lab{.width = 1, .samples = 3, .photometric = PHOTOMETRIC_CIELAB, .data = {50, 0, 0}};
    // The stored depth is what counts: this file must answer 1 bit, although a decoder may widen
    // the samples.
    const ForeignTiff oneBit{.width = 8, .bits = 1, .data = {0xA0}};
    // A palette file stores one index for each pixel, yet the answer describes the expanded image:
    // RGB with 8 bits, and a fourth channel because the palette carries alpha.
    const ForeignPng palette{.width = 2, .colourType = PNG_COLOR_TYPE_PALETTE,
                             .palette = {{10, 20, 30}, {40, 50, 60}}, .paletteAlpha = {255, 0}, .data = {1, 0}};
    // YCCK is only a way to store CMYK, so the answer has to name CMYK with four channels.
    const ForeignJpeg ycck{.width = 16, .height = 8, .stored = JCS_YCCK, .pixel = {1, 2, 3, 4}};
    // Progressive files use a different frame marker from baseline ones, and the size has to be
    // found behind that one too.
    const ForeignJpeg gray{.width = 5, .height = 4, .input = JCS_GRAYSCALE, .stored = JCS_GRAYSCALE,
                           .adobeMarker = false, .progressive = true, .pixel = {77}};

    // The three-page row expects 6 x 2 with a page count of 3: the size comes from the first page,
    // and the others are only counted.
    const Case cases[] = {
        {"our RGB JPEG", Ours(kColourModeRGB, 8, 3, kImageTypeJPEG), {kImageTypeJPEG, 7, 3, kColourModeRGB, 8, 3}},
        {"our CMYK JPEG", Ours(kColourModeCMYK, 8, 4, kImageTypeJPEG), {kImageTypeJPEG, 7, 3, kColourModeCMYK, 8, 4}},
        {"YCCK JPEG", kvtest::WriteForeignJpeg(ycck), {kImageTypeJPEG, 16, 8, kColourModeCMYK, 8, 4}},
        {"progressive gray JPEG", kvtest::WriteForeignJpeg(gray), {kImageTypeJPEG, 5, 4, kColourModeGray, 8, 1}},
        {"RGB TIFF, 8 bits", kvtest::WriteForeignTiff(rgb8), {kImageTypeTIFF, 2, 1, kColourModeRGB, 8, 3}},
        {"our RGBA TIFF, 16 bits", Ours(kColourModeRGB, 16, 4, kImageTypeTIFF), {kImageTypeTIFF, 7, 3, kColourModeRGB, 16, 4}},
        {"CMYK TIFF", kvtest::WriteForeignTiff(cmyk), {kImageTypeTIFF, 1, 1, kColourModeCMYK, 8, 4}},
        {"Lab TIFF", kvtest::WriteForeignTiff(lab), {kImageTypeTIFF, 1, 1, kColourModeLab, 8, 3}},
        {"1-bit TIFF", kvtest::WriteForeignTiff(oneBit), {kImageTypeTIFF, 8, 1, kColourModeGray, 1, 1}},
        {"three-page TIFF", MultiPageTiff(3, 6), {kImageTypeTIFF, 6, 2, kColourModeGray, 8, 1, 3}},
        {"our RGBA PNG, 16 bits", Ours(kColourModeRGB, 16, 4, kImageTypePNG), {kImageTypePNG, 7, 3, kColourModeRGB, 16, 4}},
        {"palette PNG with transparency", kvtest::WriteForeignPng(palette), {kImageTypePNG, 2, 1, kColourModeRGB, 8, 4}},
        {"our gray document", Ours(kColourModeGray, 8, 1, kImageTypeLayeredDocument),
         {kImageTypeLayeredDocument, 7, 3, kColourModeGray, 8, 1}},
        {"our CMYK document with layers", WithTwoLayers(Ours(kColourModeCMYK, 16, 4, kImageTypeLayeredDocument)),
         {kImageTypeLayeredDocument, 7, 3, kColourModeCMYK, 16, 4, 1, true}},
        // Only the header counts: pixels cut short are the decoder's to find.
        {"JPEG cut after its header", CutInsideScan(Ours(kColourModeRGB, 8, 3, kImageTypeJPEG)),
         {kImageTypeJPEG, 7, 3, kColourModeRGB, 8, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageHeader header;
        std::string error;
        // The file name has no extension, so the type can come only from the bytes.
        ASSERT_TRUE(ReadImageHeader(WriteFile("image", c.file), header, error)) << error;
        EXPECT_EQ(header.type, c.answer.type);
        EXPECT_EQ(header.width, c.answer.width);
        EXPECT_EQ(header.height, c.answer.height);
        EXPECT_EQ(header.colourMode, c.answer.mode);
        EXPECT_EQ(header.depth, c.answer.depth);
        EXPECT_EQ(header.channels, c.answer.channels);
        EXPECT_EQ(header.pages, c.answer.pages);
        EXPECT_EQ(header.layered, c.answer.layered);
        EXPECT_EQ(error, "");
    }
}

// Holds a path and not bytes, because a missing file and a folder are among the cases. The reason
// is a part of the message, not all of it.
struct BadCase {
    const char* name;
    std::string path;
    const char* reason;
};

TEST(ImageHeaderTest, RefusesWhatIsNoReadableImageInWords)
{
    using namespace plat;
    const std::vector<uint8_t> jpeg = Ours(kColourModeRGB, 8, 3, kImageTypeJPEG);
    std::vector<uint8_t> badPngHeader = Ours(kColourModeRGB, 8, 3, kImageTypePNG);
    // An 8-byte signature, a 4-byte length, a 4-byte type and 13 bytes of fields put the checksum
    // at offset 29. The size fields stay intact, so only a reader that verifies the checksum
    // notices.
    badPngHeader[29] ^= 0xFF; // the header chunk's checksum
    const std::vector<uint8_t> document = Ours(kColourModeGray, 8, 1, kImageTypeLayeredDocument);
    std::vector<uint8_t> resourcesPastTheEnd = document;
    // The colour mode section of a gray document is just its 4-byte length, so the next length
    // starts at 26 + 4 = 30. Setting its top byte to 0x7F claims over two billion bytes.
    resourcesPastTheEnd[30] = 0x7F; // the image-resources section's length

    const std::string folder = kvtest::MakeTempDir("bad");
    // Names do not decide: the text file is called .jpg and is still refused as an unknown format.
    // The document cut to 20 bytes ends inside its 26-byte header.
    const BadCase cases[] = {
        {"missing file", folder + "/missing.jpg", "No such file or directory"},
        {"folder", folder, "not a regular file"},
        {"text", WriteFile("notes.jpg", {'h', 'e', 'l', 'l', 'o', '\n'}), "not an image format that can be read"},
        {"empty file", WriteFile("empty.png", {}), "not an image format that can be read"},
        {"JPEG cut inside its header", WriteFile("cut.jpg", Cut(jpeg, 40)), "corrupt JPEG"},
        {"PNG with a damaged header chunk", WriteFile("bad.png", badPngHeader), "corrupt PNG"},
        {"TIFF whose directory is past the end",
         WriteFile("bad.tif", WithDirectoryPastTheEnd(Ours(kColourModeRGB, 8, 3, kImageTypeTIFF))), "corrupt TIFF"},
        {"document cut inside its header", WriteFile("cut.psd", Cut(document, 20)), "header is truncated"},
        {"document whose resources run past the end", WriteFile("long.psd", resourcesPastTheEnd),
         "image resources section runs past the end"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageHeader header;
        // A leftover value from an earlier read: a refusal has to reset the header, not just leave
        // it unfilled.
        header.width = 99;
        std::string error;
        EXPECT_FALSE(ReadImageHeader(c.path, header, error));
        // The message must name the file as well as the cause, so that it makes sense on its own.
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(header.width, 0u);
        EXPECT_EQ(header.type, "");
    }
}

} // namespace
