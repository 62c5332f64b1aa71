/*
 * Turns a decoded image source into the bytes of a JPEG, PNG, TIFF or layered document, and can
 * write them to a file. The type picks an encoder, the properties supply its options and
 * resolution, and the metadata is then embedded in the encoded bytes. Failures come back as false
 * with a reason.
 */
#include "platform/ImageDestination.h"

#include <algorithm>
#include <cmath>

#include "ImageCodecs.h"
#include "ImageMetadata.h"
#include "platform/AtomicFile.h"
#include "platform/ImageProperties.h"

namespace plat {
namespace {

using Encoder = bool (*)(const RasterImage&, const EncodeOptions&, std::vector<uint8_t>&, std::string&);

// The PNG encoder takes no options; this adapter drops them, so that it fits the same function
// pointer type as the others.
template <bool (*Encode)(const RasterImage&, std::vector<uint8_t>&, std::string&)>
bool WithoutOptions(const RasterImage& image, const EncodeOptions&, std::vector<uint8_t>& out, std::string& error)
{
    return Encode(image, out, error);
}

Encoder EncoderFor(const std::string& type)
{
    if (type == kImageTypeJPEG)
        return EncodeJpeg;
    if (type == kImageTypePNG)
        return WithoutOptions<EncodePng>;
    if (type == kImageTypeTIFF)
        return EncodeTiff;
    if (type == kImageTypeLayeredDocument)
        return EncodeLayeredDocument;
    return nullptr;
}

// The options the properties state; the codecs' defaults for the rest. A quality fraction maps
// linearly onto the codec's 1..100.
EncodeOptions OptionsOf(const Plist& properties)
{
    EncodeOptions options;
    if (!properties)
        return options;
    double quality = 0;
    // Rounding matters: 0.29 * 100.0 is slightly below 29 in floating point, and a plain cast
    // would give 28. A fraction of 1.7 is clamped and gives 100.
    if (properties.get(kImageDestinationLossyCompressionQuality).getReal(quality))
        options.jpegQuality = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100.0));
    int64_t compression = 0;
    // Integers other than the LZW constant turn compression off; a missing entry leaves it on.
    if (properties.get(kImageDestinationTIFFCompression).getInteger(compression))
        options.tiffLZW = compression == kImageTIFFCompressionLZW;
    const Plist names = properties.get(kImageDestinationChannelNames);
    for (size_t i = 0; i < names.count(); ++i)
        options.channelNames.push_back(names.at(i).stringValue());
    return options;
}

// Always answers false, so that a caller can report and return in one statement; a null `error`
// drops the reason.
bool Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

// The resolution the properties state, when they state a usable one.
void ApplyResolution(const Plist& properties, RasterImage& image)
{
    double x = 0;
    double y = 0;
    // Both values must be present and positive; otherwise the image keeps the resolution it was
    // decoded with.
    if (properties.get(kImagePropertyDPIWidth).getReal(x) &&
        properties.get(kImagePropertyDPIHeight).getReal(y) && x > 0 && y > 0) {
        image.dpiX = x;
        image.dpiY = y;
    }
}

} // namespace

bool EncodeImage(const ImageSource& source, const std::string& type, const Plist& properties,
                 std::vector<uint8_t>& out, std::string* error, std::string* warning)
{
    const Encoder encode = EncoderFor(type);
    if (!encode)
        return Fail(error, "images of type \"" + type + "\" are not written");
    if (!source.UnsupportedReason().empty())
        return Fail(error, source.UnsupportedReason());
    const RasterImage& raster = source.Raster();
    // The samples must fill the stated rows exactly, so a buffer that disagrees with its
    // dimensions never reaches an encoder.
    if (raster.samples.empty() || raster.samples.size() != raster.RowBytes() * raster.height)
        return Fail(error, "the source holds no decoded image");
    RasterImage image;
    const RasterImage* toEncode = &raster;
    // The source is const, so a changed resolution needs a copy of the raster. Without properties
    // the source's own raster is encoded and no pixels are copied.
    if (properties) {
        image = raster;
        ApplyResolution(properties, image);
        toEncode = &image;
    }
    std::string why;
    std::string leftOut;
    // The metadata goes into the finished file, so encoding must come first. If either step fails,
    // `out` is emptied so that no half-made file is left in it.
    if (!encode(*toEncode, OptionsOf(properties), out, why) ||
        !EmbedImageMetadata(out, type, properties, why, leftOut)) {
        out.clear();
        return Fail(error, why);
    }
    if (warning)
        *warning = leftOut;
    return true;
}

bool WriteImageFile(const ImageSource& source, const std::string& path, const std::string& type,
                    const Plist& properties, std::string* error, std::string* warning)
{
    std::vector<uint8_t> bytes;
    // The file is touched only after encoding succeeds. `warning` may already be set when the
    // write itself then fails.
    return EncodeImage(source, type, properties, bytes, error, warning) &&
           WriteFileAtomically(path, bytes.data(), bytes.size(), error);
}

} // namespace plat
