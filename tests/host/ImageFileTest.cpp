/*
 * Drives ImageFile as the host does: learn the image info, read the pixels, hand back a document
 * buffer and save, then reopen the file with an independent ImageSource or Exiv2 to see what was
 * stored. The tests cover pixels, profile, metadata, resolution and size, and the error codes and
 * log entries of files that are refused. A save goes to the path the file was loaded from, so a
 * test must keep what it wants to compare beforehand. Each test works in its own fixture folder
 * and starts with a cleared error log.
 */
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/HostErrors.h"
#include "host/ImageFile.h"
#include "host/TiffHeader.h"
#include "platform/BigEndian.h"
#include "platform/Handle.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "platform/LayeredDocument.h"
#include "shared/LogExpectations.h"
#include "shared/LumakErrors.h"
#include "support/ForeignImageFiles.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"
#include "HostImageFiles.h"

namespace {

using plat::Plist;
using plat::RasterImage;
using kvtest::DocumentBuffer;
using kvtest::HostPixels;

// One kind of image to take through load and save, with the mode number the host should report for
// it.
struct Case {
    const char* type;
    int colourMode;
    int depth;
    int channels;
    int16_t hostMode;
    // The largest difference allowed per sample after the round trip. Zero also demands that the
    // loaded pixels match exactly, which the lossy JPEG rows cannot promise.
    int tolerance;
};

// The host mode depends on colour and depth but not on extra channels: RGB with 8 bits is 3 with
// three or four channels, and 11 with 16 bits.
const Case kCases[] = {
    {plat::kImageTypeJPEG, plat::kColourModeRGB, 8, 3, 3, 6},
    {plat::kImageTypeJPEG, plat::kColourModeGray, 8, 1, 1, 6},
    {plat::kImageTypeTIFF, plat::kColourModeRGB, 8, 3, 3, 0},
    {plat::kImageTypeTIFF, plat::kColourModeRGB, 8, 4, 3, 0},
    {plat::kImageTypeTIFF, plat::kColourModeRGB, 16, 4, 11, 0},
    {plat::kImageTypeTIFF, plat::kColourModeGray, 8, 1, 1, 0},
    {plat::kImageTypeTIFF, plat::kColourModeGray, 16, 2, 10, 0},
    {plat::kImageTypeTIFF, plat::kColourModeCMYK, 16, 4, 13, 0},
    {plat::kImageTypePNG, plat::kColourModeRGB, 8, 3, 3, 0},
    {plat::kImageTypePNG, plat::kColourModeRGB, 16, 4, 11, 0},
};

// Gives each test a folder for its image files and an error log without entries from earlier
// tests, since several tests search the log's text.
class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LumakErrors::ClearErrorLog();
        folder_ = kvtest::MakeTempDir("images");
    }

    // Stores the bytes under the name in the test's folder and returns the full path. Reusing a
    // name replaces the file, as the loop over kCases does with "image".
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = folder_ + "/" + name;
        kvtest::WriteFileText(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }

    std::string folder_;
};

// Copies the contents while the handle is locked, so the result outlives it. The handle still
// belongs to the caller, who must also rule out null first.
std::vector<uint8_t> HandleBytes(Handle h)
{
    const auto* bytes = static_cast<const uint8_t*>(plat::LockHandle(h));
    std::vector<uint8_t> copy(bytes, bytes + plat::HandleSize(h));
    plat::UnlockHandle(h);
    return copy;
}

// The host keeps CMYK as the plug-in interface does, 255 for no ink; rasters hold ink amounts.
RasterImage InHostConvention(RasterImage image)
{
    if (image.colourMode != plat::kColourModeCMYK)
        return image;
    // Complementing each byte turns a sample v into 255 - v or 65535 - v, whatever the byte order.
    // Only the first four channels are ink; a further channel would stay as it is.
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            for (int c = 0; c < 4; ++c) {
                uint8_t* at = &image.samples[y * image.RowBytes() + (x * image.channels + c) * image.BytesPerSample()];
                for (size_t b = 0; b < image.BytesPerSample(); ++b)
                    at[b] = uint8_t(~at[b]);
            }
    return image;
}

// Looks up one value in each of the four metadata dictionaries, so the loss of a whole dictionary
// shows. The values are those expected from the sample metadata the fixture was encoded with.
void ExpectMetadataKept(const Plist& properties)
{
    EXPECT_EQ(properties.get(plat::kImagePropertyTIFFDictionary).get("Artist"),
              Plist::string("Ann Example"));
    EXPECT_EQ(properties.get(plat::kImagePropertyExifDictionary).get("ExposureTime"),
              Plist::real(0.008));
    EXPECT_EQ(properties.get(plat::kImagePropertyIPTCDictionary).get("Caption"),
              Plist::string("Harbour at dusk"));
    EXPECT_EQ(properties.get(plat::kImagePropertyXMPDictionary).get("xmp.Label"),
              Plist::string("Keeper"));
}

TEST_F(ImageFileTest, EveryFormatLoadsAndIsRewrittenInvertedWithProfileAndMetadata)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.type) + " host mode " + std::to_string(c.hostMode) +
                     " channels " + std::to_string(c.channels));
        RasterImage image = kvtest::PatternImage(c.colourMode, c.depth, c.channels, 21, 13);
        // CMYK images get no profile, so for them both the loaded and the saved profile are
        // expected to be empty.
        if (c.colourMode != plat::kColourModeCMYK)
            image.iccProfile = c.colourMode == plat::kColourModeGray ? kvtest::GrayProfile()
                                                                     : kvtest::RgbProfile();
        image.dpiX = image.dpiY = 240;
        // Kept apart because the save below overwrites the file; the final comparison needs the
        // samples from before.
        const RasterImage original = image;
        const std::string path =
            Write("image", kvtest::EncodeFixture(image, c.type, kvtest::SampleMetadata()));

        ImageFile file(plat::FileRef(path), 0);
        ImageInfo info;
        ASSERT_EQ(file.GetImageInfo(&info), 0);
        EXPECT_EQ(info.mode, c.hostMode);
        EXPECT_EQ(info.planes, c.channels);
        // Four channels of 16 bits make 4 * 16 / 8 = 8 bytes per pixel, and the rows have no
        // padding: 21 * 8 = 168 bytes.
        EXPECT_EQ(info.bytesPerPixel, c.channels * c.depth / 8);
        EXPECT_EQ(info.rowBytes, 21 * info.bytesPerPixel);
        EXPECT_EQ(info.bounds.bottom, 13);
        EXPECT_EQ(info.bounds.right, 21);
        EXPECT_EQ(info.resolutionUnit, 1);
        // Formats store resolution in their own units. PNG counts whole pixels per metre, so 240
        // dpi becomes 9449, which reads back as about 240.005.
        EXPECT_NEAR(info.hResolution, 240, 0.02);

        std::vector<uint8_t> pixels = HostPixels(file, info);
        if (c.tolerance == 0) {
            EXPECT_EQ(pixels, InHostConvention(original).samples);
        }
        Handle profile = file.GetICCProfile();
        // A null handle stands for no profile and compares equal to an empty one. The handle
        // returned is the caller's to dispose of.
        EXPECT_EQ(profile ? HandleBytes(profile) : std::vector<uint8_t>{}, original.iccProfile);
        plat::DisposeHandle(profile);

        for (uint8_t& byte : pixels)
            byte = uint8_t(~byte);
        file.SetImageInfo(info);
        Handle buffer = DocumentBuffer(info, pixels);
        // The format names the layout of the buffer, not of the result: the file must keep its own
        // type, as the check of Type() below shows.
        EXPECT_EQ(file.SaveImage(buffer, kImageFormatTIFF), 0);
        plat::DisposeHandle(buffer);

        std::string error;
        auto saved = plat::ImageSource::CreateWithFile(path, &error);
        ASSERT_TRUE(saved) << error;
        EXPECT_EQ(saved->Type(), c.type);
        EXPECT_EQ(saved->Raster().iccProfile, original.iccProfile);
        ExpectMetadataKept(saved->CopyProperties(0));
        // This also holds for CMYK, where the raster has ink amounts: ink v reaches the host as
        // 255 - v, is inverted to v and is stored as 255 - v, the inverse of the original.
        EXPECT_LE(kvtest::WorstFromInverted(original, saved->Raster()), c.tolerance);
    }
}

TEST_F(ImageFileTest, CmykFilesOfOtherWritersArriveWithNoInkAs255AndABackgroundFillSavesWhite)
{
    // The TIFF holds red as ink amounts, while the JPEG writer is given the complement. Both must
    // reach the host as the same four values.
    kvtest::ForeignTiff tiff{.width = 8, .height = 8, .samples = 4, .photometric = PHOTOMETRIC_SEPARATED};
    for (int i = 0; i < 64; ++i)
        tiff.data.insert(tiff.data.end(), {0, 255, 255, 0}); // red as ink amounts
    const kvtest::ForeignJpeg jpeg{.pixel = {255, 0, 0, 255}};
    struct File {
        const char* name;
        std::vector<uint8_t> bytes;
        int tolerance;
    };
    // The JPEG is lossy, so it may differ by 3; the TIFF must match exactly.
    for (const File& f : {File{"red.tif", kvtest::WriteForeignTiff(tiff), 0},
                          File{"red.jpg", kvtest::WriteForeignJpeg(jpeg), 3}}) {
        SCOPED_TRACE(f.name);
        const std::string path = Write(f.name, f.bytes);
        ImageFile file(plat::FileRef(path), 0);
        ImageInfo info;
        ASSERT_EQ(file.GetImageInfo(&info), 0);
        ASSERT_EQ(info.mode, 4);
        const std::vector<uint8_t> pixels = HostPixels(file, info);
        const uint8_t red[4] = {255, 0, 0, 255};
        int worst = 0;
        // The index modulo 4 names the ink only because the pixels have four components and the
        // rows follow each other without padding.
        for (size_t i = 0; i < pixels.size(); ++i)
            worst = std::max(worst, std::abs(int(pixels[i]) - int(red[i % 4])));
        EXPECT_LE(worst, f.tolerance);

        // The background colour a plug-in fills with is no ink at all.
        Handle buffer = DocumentBuffer(info, std::vector<uint8_t>(pixels.size(), 255));
        ASSERT_EQ(file.SaveImage(buffer, kImageFormatTIFF), 0);
        plat::DisposeHandle(buffer);
        const auto saved = plat::ImageSource::CreateWithFile(path);
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->Raster().colourMode, plat::kColourModeCMYK);
        // The raster counts ink, so the 255 of the host's white must come back as 0. The largest
        // sample bounds all the others.
        EXPECT_LE(*std::max_element(saved->Raster().samples.begin(), saved->Raster().samples.end()),
                  f.tolerance)
            << "white is no ink";
    }
}

// A block of the image-resources section, inserted as the section's first.
void InsertDocumentResource(std::vector<uint8_t>& document, uint16_t id, const std::string& data)
{
    // The colour data's length is at offset 26, and the data follows at 30. The length of the
    // resources section comes right after it, and its first block 4 bytes later.
    const uint32_t colourData = plat::ReadBigEndian32(document.data() + 26);
    const size_t lengthAt = 30 + colourData;
    // A block starts with its signature, its id and an empty name padded to two bytes.
    std::vector<uint8_t> block = {'8', 'B', 'I', 'M', uint8_t(id >> 8), uint8_t(id), 0, 0};
    plat::AppendBigEndian32(block, uint32_t(data.size()));
    block.insert(block.end(), data.begin(), data.end());
    // The data is padded to an even size, but the size field holds the unpadded one. "print" has 5
    // bytes, so the block takes 8 + 4 + 5 + 1 = 18, all of which count towards the section's
    // length.
    if (data.size() % 2)
        block.push_back(0);
    // The old length is read before the insertion. Inserting may move the vector's storage, so
    // positions are kept as offsets; the length field lies in front of the new block and does not
    // shift.
    const uint32_t length = plat::ReadBigEndian32(document.data() + lengthAt) + uint32_t(block.size());
    document.insert(document.begin() + ptrdiff_t(lengthAt + 4), block.begin(), block.end());
    for (int i = 0; i < 4; ++i)
        document[lengthAt + size_t(i)] = uint8_t(length >> (24 - 8 * i));
}

TEST_F(ImageFileTest, AFlatLayeredDocumentKeepsItsMetadataAndResourcesWhenSaved)
{
    constexpr uint16_t kPrintFlags = 0x2710;
    std::vector<uint8_t> document = kvtest::EncodeFixture(
        kvtest::PatternImage(plat::kColourModeRGB, 8, 3), plat::kImageTypeLayeredDocument);
    // The resource goes in while the document is still in memory, so it is already in the file
    // when Exiv2 rewrites the metadata around it.
    InsertDocumentResource(document, kPrintFlags, "print");
    const std::string path = Write("titled.psd", document);
    {
        // Metadata as another program stores it.
        auto image = Exiv2::ImageFactory::open(path);
        // Loads what the file already has, so that the new entries are added to it before
        // everything is written back.
        image->readMetadata();
        image->xmpData()["Xmp.dc.title"] = "lang=\"x-default\" Harbour";
        image->iptcData()["Iptc.Application2.Caption"] = "Boats at dusk";
        image->exifData()["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 125);
        image->exifData()["Exif.Image.Artist"] = "Ann Example";
        image->writeMetadata();
    }

    ImageFile file(plat::FileRef(path), 0);
    ImageInfo info;
    ASSERT_EQ(file.GetImageInfo(&info), 0);
    std::vector<uint8_t> pixels = HostPixels(file, info);
    // Changes every sample, so the later comparison proves that new pixels were stored and not
    // just the old file kept.
    for (uint8_t& byte : pixels)
        byte = uint8_t(~byte);
    Handle buffer = DocumentBuffer(info, pixels);
    ASSERT_EQ(file.SaveImage(buffer, kImageFormatTIFF), 0);
    plat::DisposeHandle(buffer);

    // Reads the metadata with the library that wrote it, so the check does not depend on the
    // reader that ImageFile itself uses.
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    EXPECT_EQ(image->xmpData()["Xmp.dc.title"].toString(), "lang=\"x-default\" Harbour");
    EXPECT_EQ(image->iptcData()["Iptc.Application2.Caption"].toString(), "Boats at dusk");
    EXPECT_EQ(image->exifData()["Exif.Photo.ExposureTime"].toString(), "1/125");
    EXPECT_EQ(image->exifData()["Exif.Image.Artist"].toString(), "Ann Example");

    const auto saved = plat::ImageSource::CreateWithFile(path);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Raster().samples, pixels);
    const std::vector<unsigned char> bytes = kvtest::ReadFileBytes(path);
    // The offsets are worked out again from the saved bytes, since the save may have changed the
    // sections. The length is at 30 plus the colour data, and the blocks start 4 bytes later, at
    // 34.
    const uint32_t colourData = plat::ReadBigEndian32(bytes.data() + 26);
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(plat::FindDocumentResource(bytes.data() + 34 + colourData,
                                           plat::ReadBigEndian32(bytes.data() + 30 + colourData),
                                           kPrintFlags, data, size));
    EXPECT_EQ(std::string(data, data + size), "print");
}

TEST_F(ImageFileTest, ResolutionSurvivesASaveUnlessThePluginChangedIt)
{
    RasterImage image = kvtest::PatternImage(plat::kColourModeRGB, 8, 3);
    // A fractional resolution, so that any rounding on the way through the host would show in the
    // exact comparison below.
    image.dpiX = image.dpiY = 299.7;
    const std::string path = Write("fine.tif", kvtest::EncodeFixture(image, plat::kImageTypeTIFF));
    const Plist before = plat::ImageSource::CreateWithFile(path)->CopyProperties(0);

    ImageFile file(plat::FileRef(path), 0);
    ImageInfo info;
    ASSERT_EQ(file.GetImageInfo(&info), 0);
    // The buffer's header carries the resolution as the host loaded it, which counts as unchanged,
    // so the file's own value must survive.
    Handle buffer = DocumentBuffer(info, HostPixels(file, info));
    ASSERT_EQ(file.SaveImage(buffer, kImageFormatTIFF), 0);
    plat::DisposeHandle(buffer);
    const Plist after = plat::ImageSource::CreateWithFile(path)->CopyProperties(0);
    EXPECT_EQ(after.get(plat::kImagePropertyDPIWidth), before.get(plat::kImagePropertyDPIWidth));

    // The new value reaches the save through the buffer's header alone; SetImageInfo is not called
    // here.
    info.hResolution = info.vResolution = 150;
    buffer = DocumentBuffer(info, HostPixels(file, info));
    ASSERT_EQ(file.SaveImage(buffer, kImageFormatTIFF), 0);
    plat::DisposeHandle(buffer);
    double dpi = 0;
    plat::ImageSource::CreateWithFile(path)->CopyProperties(0).get(plat::kImagePropertyDPIWidth).getReal(dpi);
    EXPECT_NEAR(dpi, 150, 0.001);
}

TEST_F(ImageFileTest, AFileWithoutResolutionLoadsAt72AndIsSavedWithoutOne)
{
    const std::string path = Write(
        "plain.png", kvtest::EncodeFixture(kvtest::PatternImage(plat::kColourModeGray, 8, 1),
                                           plat::kImageTypePNG));
    ImageFile file(plat::FileRef(path), 0);
    ImageInfo info;
    ASSERT_EQ(file.GetImageInfo(&info), 0);
    // 72 is only what the host reports when the file says nothing. Saving it back unchanged must
    // not turn it into a stored resolution.
    EXPECT_EQ(info.hResolution, 72.0f);
    EXPECT_EQ(info.vResolution, 72.0f);
    EXPECT_EQ(file.GetICCProfile(), nullptr);

    Handle buffer = DocumentBuffer(info, HostPixels(file, info));
    ASSERT_EQ(file.SaveImage(buffer, kImageFormatTIFF), 0);
    plat::DisposeHandle(buffer);
    EXPECT_FALSE(plat::ImageSource::CreateWithFile(path)->CopyProperties(0).contains(
        plat::kImagePropertyDPIWidth));
}

TEST_F(ImageFileTest, LongUniformStretchesDecodeToExactlyTheImage)
{
    // Uniform rows travel as PackBits runs of 128 bytes; the gradients above travel raw.
    RasterImage image = kvtest::PatternImage(plat::kColourModeRGB, 16, 3, 700, 4);
    // Fills the first two of four rows. A row has 700 * 3 * 2 = 4200 bytes, more than 32 runs of
    // 128, so each needs several runs and a shorter last one. The other two rows keep the pattern.
    std::fill(image.samples.begin(), image.samples.begin() + ptrdiff_t(image.RowBytes() * 2), 0x5A);
    const std::string path = Write("uniform.tif", kvtest::EncodeFixture(image, plat::kImageTypeTIFF));
    ImageFile file(plat::FileRef(path), 0);
    ImageInfo info;
    ASSERT_EQ(file.GetImageInfo(&info), 0);
    EXPECT_EQ(HostPixels(file, info), image.samples);
}

TEST_F(ImageFileTest, ACroppedImageIsSavedAtItsNewSizeWithTheExifDimensions)
{
    Plist metadata = kvtest::SampleMetadata();
    Plist exif = metadata.get(plat::kImagePropertyExifDictionary);
    // Dimensions that differ from the cropped size, so that the 4 and 3 expected at the end can
    // only come from the save.
    exif.set(plat::kImagePropertyExifPixelXDimension, Plist::integer(9));
    exif.set(plat::kImagePropertyExifPixelYDimension, Plist::integer(5));
    const std::string path = Write(
        "crop.jpg", kvtest::EncodeFixture(kvtest::PatternImage(plat::kColourModeRGB, 8, 3),
                                          plat::kImageTypeJPEG, metadata));
    ImageFile file(plat::FileRef(path), 0);
    ImageInfo info;
    ASSERT_EQ(file.GetImageInfo(&info), 0);
    // The bounds, the row bytes and the pixel data must agree: 4 pixels of 3 bytes make rows of
    // 12, and 3 rows make 36 bytes.
    info.bounds.right = 4;
    info.bounds.bottom = 3;
    info.rowBytes = 4 * info.bytesPerPixel;
    Handle buffer = DocumentBuffer(info, std::vector<uint8_t>(size_t(3 * info.rowBytes), 0x80));
    ASSERT_EQ(file.SaveImage(buffer, kImageFormatTIFF), 0);
    plat::DisposeHandle(buffer);

    auto saved = plat::ImageSource::CreateWithFile(path);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Raster().width, 4u);
    EXPECT_EQ(saved->Raster().height, 3u);
    const Plist savedExif = saved->CopyProperties(0).get(plat::kImagePropertyExifDictionary);
    EXPECT_EQ(savedExif.get(plat::kImagePropertyExifPixelXDimension), Plist::integer(4));
    EXPECT_EQ(savedExif.get(plat::kImagePropertyExifPixelYDimension), Plist::integer(3));
    // Updating the dimensions must leave the other Exif entries alone.
    EXPECT_EQ(savedExif.get("ExposureTime"), Plist::real(0.008));
}

TEST_F(ImageFileTest, ASaveThatFailsLeavesTheOriginalByteIdentical)
{
    const std::string path = Write(
        "keep.png", kvtest::EncodeFixture(kvtest::PatternImage(plat::kColourModeRGB, 8, 3),
                                          plat::kImageTypePNG));
    // Taken before any save, as the reference for the byte comparisons after the refused ones.
    const std::vector<unsigned char> original = kvtest::ReadFileBytes(path);
    ImageFile file(plat::FileRef(path), 0);
    ImageInfo info;
    ASSERT_EQ(file.GetImageInfo(&info), 0);
    Handle buffer = DocumentBuffer(info, HostPixels(file, info));

    // Neither a buffer format other than TIFF nor a missing buffer is accepted.
    EXPECT_EQ(file.SaveImage(buffer, 0x4A504547 /* 'JPEG' */), kHostErrSaveRefused);
    EXPECT_EQ(file.SaveImage(nullptr, kImageFormatTIFF), kHostErrSaveRefused);
    // The header is copied from the good buffer and still describes the whole image, but only 10
    // bytes of pixels follow it. The save must notice this from the handle's size and not read
    // past its end.
    Handle shortBuffer = plat::NewHandle(sizeof(TiffHeader) + 10);
    std::memcpy(plat::LockHandle(shortBuffer), plat::LockHandle(buffer), sizeof(TiffHeader));
    EXPECT_EQ(file.SaveImage(shortBuffer, kImageFormatTIFF), kHostErrPixelsDoNotFit);
    plat::DisposeHandle(shortBuffer);
    EXPECT_EQ(kvtest::ReadFileBytes(path), original);

    // The new file cannot be written (its folder is a regular file): nothing is replaced.
    file.file.SetFileSpec(plat::FileRef(path + "/below.png"));
    // The buffer itself is valid here, so the refusal comes from writing alone.
    EXPECT_EQ(file.SaveImage(buffer, kImageFormatTIFF), kHostErrSaveRefused);
    EXPECT_EQ(kvtest::ReadFileBytes(path), original);
    EXPECT_NE(kvtest::LogText().find("not saved"), std::string::npos);
    plat::DisposeHandle(buffer);
}

// Writes a small TIFF of 4 by 2 grey pixels with the given number of pages. The fields are set
// again for each page because TIFFWriteDirectory finishes the current directory and starts an
// empty one.
void WriteTiff(const std::string& path, int pages, uint16_t bits, uint16_t format)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    // 16 bytes are enough for the widest row used: 4 samples of 32 bits.
    std::vector<uint8_t> row(16, 0);
    for (int page = 0; page < pages; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 4);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, format);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        for (uint32_t y = 0; y < 2; ++y)
            TIFFWriteScanline(tiff, row.data(), y, 0);
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
}

// A grey document of one pixel by one, built by hand: the header, empty colour and resources
// sections, a layer section of 6 bytes that counts one layer, then the uncompressed sample 0x42.
std::vector<uint8_t> LayeredDocument()
{
    std::vector<uint8_t> bytes = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 1,
                                  0,   0,   0,   1,   0, 0, 0, 1, 0, 8, 0, 1,
                                  0,   0,   0,   0,   0, 0, 0, 0,
                                  0,   0,   0,   6,   0, 0, 0, 2, 0, 1, // one layer
                                  0,   0,   0x42};
    return bytes;
}

TEST_F(ImageFileTest, UnsupportedModesMultiplePagesAndLayersAreRefusedAndLogged)
{
    RasterImage lab = kvtest::PatternImage(plat::kColourModeLab, 8, 3);
    struct Refusal {
        const char* name;
        int16_t code;
    };
    WriteTiff(folder_ + "/bilevel.tif", 1, 1, SAMPLEFORMAT_UINT);
    WriteTiff(folder_ + "/float.tif", 1, 32, SAMPLEFORMAT_IEEEFP);
    WriteTiff(folder_ + "/pages.tif", 2, 8, SAMPLEFORMAT_UINT);
    Write("lab.psd", kvtest::EncodeFixture(lab, plat::kImageTypeLayeredDocument));
    Write("layered.psd", LayeredDocument());
    // The code tells the reasons apart: a pixel type the host has no mode for gives
    // kHostErrImageMode, while several pages or layers give kHostErrNoImage.
    for (const Refusal& refusal : {Refusal{"bilevel.tif", kHostErrImageMode},
                                   Refusal{"float.tif", kHostErrImageMode},
                                   Refusal{"lab.psd", kHostErrImageMode},
                                   Refusal{"pages.tif", kHostErrNoImage},
                                   Refusal{"layered.psd", kHostErrNoImage}}) {
        SCOPED_TRACE(refusal.name);
        ImageFile file(plat::FileRef(folder_ + "/" + refusal.name), 0);
        ImageInfo info;
        EXPECT_EQ(file.GetImageInfo(&info), refusal.code);
        // The log grows over the loop, so the search is for the file's own name, which no earlier
        // entry contains.
        EXPECT_NE(kvtest::LogText().find(refusal.name), std::string::npos);
        // After a refusal there are no pixels to read. The info only serves as an address that is
        // not null, and it is far too small for an image, so nothing may be written to it.
        EXPECT_EQ(file.ReadImage(&info, 0), kHostErrNoImage);
    }
}

TEST_F(ImageFileTest, CorruptAndTruncatedFilesOfEveryFormatFailWithALogEntry)
{
    for (const char* type : {plat::kImageTypeJPEG, plat::kImageTypePNG, plat::kImageTypeTIFF,
                             plat::kImageTypeLayeredDocument}) {
        SCOPED_TRACE(type);
        std::vector<uint8_t> bytes =
            kvtest::EncodeFixture(kvtest::PatternImage(plat::kColourModeRGB, 8, 3, 40, 30), type);
        // Half of the file keeps its opening bytes, so its format can still be told, but the rest
        // of the image is gone.
        bytes.resize(bytes.size() / 2);
        // Leaves out the first seven characters of the type to get a short file name; every type
        // in the list must be at least that long.
        const std::string path = Write(std::string("cut-") + (type + 7), bytes);
        ImageFile file(plat::FileRef(path), 0);
        EXPECT_EQ(file.GetImageInfo(nullptr), kHostErrNoImage);
        EXPECT_NE(kvtest::LogText().find(path), std::string::npos);
        // Room for the full 40 by 30 pixels of 3 bytes, so a read that wrongly succeeds fails the
        // test and does not overrun the buffer.
        std::vector<uint8_t> buffer(40 * 30 * 3);
        EXPECT_EQ(file.ReadImage(buffer.data(), 0), kHostErrNoImage);
        EXPECT_EQ(file.GetICCProfile(), nullptr);
        EXPECT_EQ(file.SaveImage(nullptr, kImageFormatTIFF), kHostErrSaveRefused);
    }
    // A file that does not exist gives the same code as a damaged one.
    ImageFile missing(plat::FileRef(folder_ + "/missing.jpg"), 0);
    EXPECT_EQ(missing.GetImageInfo(nullptr), kHostErrNoImage);
}

// Each line of the log starts one entry: none runs into the next.
void ExpectEveryLogLineStartsWithOneOf(const std::vector<std::string>& beginnings)
{
    // Searching backwards from position 0 can only match at the start of the line, so this is a
    // prefix test.
    for (const std::string& line : kvtest::LogLines()) {
        EXPECT_TRUE(std::any_of(beginnings.begin(), beginnings.end(),
                                [&](const std::string& start) { return line.rfind(start, 0) == 0; }))
            << line;
    }
}

TEST_F(ImageFileTest, EachLogEntryOfARefusedFileEndsItsLine)
{
    LumakErrors::LaunchMessage("ImageFileTest", false);
    std::vector<uint8_t> bytes = kvtest::EncodeFixture(
        kvtest::PatternImage(plat::kColourModeRGB, 8, 3, 40, 30), plat::kImageTypePNG);
    bytes.resize(bytes.size() / 2);
    ImageFile file(plat::FileRef(Write("cut.png", bytes)), 0);
    EXPECT_EQ(file.GetImageInfo(nullptr), kHostErrNoImage);
    EXPECT_EQ(file.SaveImage(nullptr, kImageFormatTIFF), kHostErrSaveRefused);
    // Logged last on purpose: if the entry before it did not end its line, this event would be
    // joined to it and the last line would not start with the event.
    LUMAK_LOG_ERROR(kHostErrNoImage);
    const std::vector<std::string> lines = kvtest::LogLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back().rfind(kvtest::ErrorEvent(kHostErrNoImage), 0), 0u) << lines.back();
    ExpectEveryLogLineStartsWithOneOf({"===== ImageFileTest", "Image file \"", "Image save of \"",
                                       "Event ("});
}

TEST_F(ImageFileTest, AJpegWithStrayBytesLoadsWithALogEntry)
{
    // Stray bytes before the scan are damage the decoder can skip, so the load must succeed and
    // leave only a warning in the log.
    const std::string path = Write("stray.jpg", kvtest::WithStrayBytesBeforeScan(kvtest::WriteForeignJpeg(
                                                    {.input = JCS_RGB, .stored = JCS_YCbCr,
                                                     .adobeMarker = false, .pixel = {9, 99, 199}})));
    ImageFile file(plat::FileRef(path), 0);
    ImageInfo info;
    EXPECT_EQ(file.GetImageInfo(&info), 0);
    EXPECT_EQ(info.mode, 3);
    const std::string log = kvtest::LogText();
    // The decoder's own message is part of the entry, and the closing line break is checked with
    // it.
    const std::string entry =
        path + "\" read despite damage: Corrupt JPEG data: 3 extraneous bytes before marker 0xda\n";
    EXPECT_NE(log.find(entry), std::string::npos) << log;
}

TEST_F(ImageFileTest, PreviewsWritesAndExportsAreNotOffered)
{
    // Has no file at all, so each call must answer with its error code before using the null
    // arguments.
    ImageFile file;
    EXPECT_EQ(file.GetPreviewInfo(nullptr), kHostErrNoImage);
    EXPECT_EQ(file.ReadPreview(nullptr), kHostErrNoImage);
    EXPECT_EQ(file.WriteImage(nullptr), kHostErrNoImage);
    EXPECT_EQ(file.ExportImage(nullptr, nullptr, kImageFormatTIFF), kHostErrSaveRefused);
}

} // namespace
