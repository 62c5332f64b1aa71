/*
 * Turns the bytes of an image file into an ImageSource: the leading bytes pick a row of kFormats,
 * that row's decoder fills a DecodedImage, and the result is moved into the source along with the
 * metadata read from the same bytes. CreateWithFile loads the file and hands over to
 * CreateWithData, while CreateWithRaster wraps pixels that are already decoded. Failures come back
 * as a null pointer, with the reason in the optional error string. CopyProperties merges the
 * stored metadata with facts taken from the raster.
 */
#include "platform/ImageSource.h"

#include <cstring>

#include "ImageCodecs.h"
#include "ImageMetadata.h"
#include "platform/ImageProperties.h"
#include "platform/ReadWholeFile.h"

namespace plat {
namespace {

constexpr uint8_t kJpegMagic[] = {0xFF, 0xD8, 0xFF};
constexpr uint8_t kPngMagic[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t kTiffLittleMagic[] = {'I', 'I', 42, 0};
constexpr uint8_t kTiffBigMagic[] = {'M', 'M', 0, 42};
constexpr uint8_t kLayeredMagic[] = {'8', 'B', 'P', 'S'};

// TIFF has two rows because its signature spells the byte order, II or MM, and stores 42 in that
// order; both lead to the same decoder.
const ImageFormat kFormats[] = {
    {kImageTypeJPEG, kJpegMagic, sizeof kJpegMagic, DecodeJpeg, ReadJpegHeader},
    {kImageTypePNG, kPngMagic, sizeof kPngMagic, DecodePng, ReadPngHeader},
    {kImageTypeTIFF, kTiffLittleMagic, sizeof kTiffLittleMagic, DecodeTiff, ReadTiffHeader},
    {kImageTypeTIFF, kTiffBigMagic, sizeof kTiffBigMagic, DecodeTiff, ReadTiffHeader},
    {kImageTypeLayeredDocument, kLayeredMagic, sizeof kLayeredMagic, DecodeLayeredDocument,
     ReadLayeredDocumentHeader},
};
static_assert(sizeof kPngMagic == kMaxImageSignatureSize);

const char* ColourModelName(int mode)
{
    switch (mode) {
    case kColourModeGray:
        return kImageColorModelGray;
    case kColourModeRGB:
        return kImageColorModelRGB;
    case kColourModeCMYK:
        return kImageColorModelCMYK;
    case kColourModeLab:
        return kImageColorModelLab;
    default:
        return kImageColorModelOther;
    }
}

bool Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

const ImageFormat* ImageFormatOf(const uint8_t* bytes, size_t size)
{
    // The size test comes first so that memcmp stays inside a short or empty input. No signature
    // is a prefix of another, so the order of the table does not affect the answer.
    for (const ImageFormat& format : kFormats)
        if (size >= format.signatureSize && std::memcmp(bytes, format.signature, format.signatureSize) == 0)
            return &format;
    return nullptr;
}

std::unique_ptr<ImageSource> ImageSource::CreateWithFile(const std::string& path,
                                                         std::string* error)
{
    std::string bytes;
    std::string why;
    if (ReadWholeFile(path, kMaxImageFileBytes, bytes, &why) != ReadFileStatus::Read) {
        Fail(error, why);
        return nullptr;
    }
    return CreateWithData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
}

std::unique_ptr<ImageSource> ImageSource::CreateWithData(const uint8_t* bytes, size_t size,
                                                         std::string* error)
{
    // Null bytes are caught here, since ImageFormatOf compares them unchecked, and get the same
    // message as an unknown signature.
    const ImageFormat* format = bytes ? ImageFormatOf(bytes, size) : nullptr;
    if (!format) {
        Fail(error, "not an image format that can be read");
        return nullptr;
    }
    DecodedImage decoded;
    std::string why;
    if (!format->decode(bytes, size, decoded, why)) {
        Fail(error, why);
        return nullptr;
    }
    std::unique_ptr<ImageSource> source(new ImageSource);
    source->type_ = format->type;
    source->imageCount_ = decoded.imageCount;
    source->layered_ = decoded.layered;
    source->unsupported_ = std::move(decoded.unsupported);
    source->raster_ = std::move(decoded.raster);
    source->warning_ = std::move(decoded.warning);
    // ReadImageMetadata supplies the dictionary that AddFormatBlocks extends, so the two calls
    // keep this order.
    source->metadata_ = ReadImageMetadata(bytes, size);
    AddFormatBlocks(source->metadata_, source->type_, decoded.formatBlocks);
    return source;
}

std::unique_ptr<ImageSource> ImageSource::CreateWithRaster(RasterImage raster, std::string type,
                                                           Plist metadata)
{
    std::unique_ptr<ImageSource> source(new ImageSource);
    source->type_ = std::move(type);
    source->raster_ = std::move(raster);
    // The copy is deep so that later changes to the caller's dictionary do not reach the source;
    // without metadata the source starts from an empty dictionary.
    source->metadata_ = metadata ? metadata.deepCopy() : Plist::dictionary();
    return source;
}

// Index 0 is the one image served; any other gives an empty Plist. The raster's facts go into a
// deep copy, which leaves metadata_ unchanged.
Plist ImageSource::CopyProperties(size_t index) const
{
    if (index != 0)
        return {};
    Plist properties = metadata_.deepCopy();
    properties.set(kImagePropertyPixelWidth, Plist::integer(raster_.width));
    properties.set(kImagePropertyPixelHeight, Plist::integer(raster_.height));
    properties.set(kImagePropertyDepth, Plist::integer(raster_.depth));
    properties.set(kImagePropertyColorModel, Plist::string(ColourModelName(raster_.colourMode)));
    properties.set(kImagePropertyHasAlpha, Plist::boolean(raster_.HasAlpha()));
    if (raster_.dpiX > 0 && raster_.dpiY > 0) {
        properties.set(kImagePropertyDPIWidth, Plist::real(raster_.dpiX));
        properties.set(kImagePropertyDPIHeight, Plist::real(raster_.dpiY));
    }
    if (!raster_.iccProfile.empty())
        properties.set(kImagePropertyProfileSize,
                       Plist::integer(int64_t(raster_.iccProfile.size())));
    return properties;
}

} // namespace plat
