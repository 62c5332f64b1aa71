/*
 * Moves pictures between image files and the editor's interleaved four-plane pixel buffers.
 * Reading expands a decoded raster to RGBA at its own depth and takes along its profile and
 * properties. Writing picks a type from the path's extension, converts the depth, drops the alpha
 * plane where it is not needed and hands a raster with its properties to the platform's writer.
 * Failures leave a message in the error argument and return an empty optional or false.
 */
#include "editor/EditorImageFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "platform/RasterImage.h"
#include "editor/SampleDepth.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace kveditor {

namespace {

// Pixel buffers hold four interleaved samples per pixel, so plane p of pixel n is sample n * 4 +
// p.
constexpr int kPlanes = 4;

DescriptorEnumID ModeOf(int colourMode)
{
    switch (colourMode) {
    case plat::kColourModeGray:
        return kEnumGrayscale;
    case plat::kColourModeCMYK:
        return kEnumCMYKColor;
    case plat::kColourModeLab:
        return kEnumLabColor;
    default:
        return kEnumRGBColor;
    }
}

// Gray and RGB with or without alpha; the other modes keep no colour here (their documents are
// refused before any pixel is used).
std::vector<uint8_t> RGBAOf(const plat::RasterImage& raster)
{
    const size_t pixels = size_t(raster.width) * raster.height;
    const int32_t depth = raster.depth;
    // Zero-filled, so the colour planes of a mode that is neither gray nor RGB stay 0, while alpha
    // is still written below.
    std::vector<uint8_t> rgba(pixels * kPlanes * BytesPerSample(depth), 0);
    const int colour = raster.ColourChannels();
    const bool gray = raster.colourMode == plat::kColourModeGray;
    const bool rgb = raster.colourMode == plat::kColourModeRGB;
    for (size_t pixel = 0; pixel < pixels; ++pixel) {
        const size_t first = pixel * size_t(raster.channels);
        // Gray repeats its one source sample in all three planes; RGB reads first + 0, 1 and 2.
        for (int plane = 0; plane < 3 && (gray || rgb); ++plane)
            PutSample(rgba, pixel * kPlanes + plane, depth, SampleAt(raster.samples, first + (gray ? 0 : plane), depth));
        // Alpha sits right after the colour channels, at first + 3 for RGB. Without alpha the
        // pixel gets the largest sample value, which makes it opaque.
        PutSample(rgba, pixel * kPlanes + 3, depth,
                  raster.HasAlpha() ? SampleAt(raster.samples, first + colour, depth) : MaxSample(depth));
    }
    return rgba;
}

// The alpha channels (at `depth` bits) into the planes after the picture's four; their names,
// after the transparency's.
plat::Plist PutChannels(plat::RasterImage& raster, const std::vector<EditorChannel>& channels, int32_t depth)
{
    const size_t sampleBytes = raster.BytesPerSample();
    const size_t pixelBytes = size_t(raster.channels) * sampleBytes;
    const size_t pixelCount = size_t(raster.width) * raster.height;
    plat::Plist names = plat::Plist::array();
    names.append(plat::Plist::string("Transparency"));
    for (size_t index = 0; index < channels.size(); ++index) {
        names.append(plat::Plist::string(channels[index].name));
        const std::vector<uint8_t> channel = ConvertedDepth(channels[index].pixels, depth, raster.depth);
        // With 16-bit samples, the channel at index 1 starts at byte (4 + 1) * 2 = 10 of each
        // pixel.
        const size_t offset = (kPlanes + index) * sampleBytes;
        // The second condition stops the copy at the end of a channel that holds fewer samples
        // than the raster has pixels.
        for (size_t pixel = 0; pixel < pixelCount && (pixel + 1) * sampleBytes <= channel.size(); ++pixel)
            std::memcpy(&raster.samples[pixel * pixelBytes + offset], &channel[pixel * sampleBytes], sampleBytes);
    }
    return names;
}

std::string Lowercase(std::string text)
{
    // The parameter is unsigned char because tolower is undefined for negative values other than
    // EOF, which a plain char can give for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

std::optional<EditorImage> ReadEditorImage(const std::string& path, std::string& error)
{
    std::string reason;
    std::unique_ptr<plat::ImageSource> source = plat::ImageSource::CreateWithFile(path, &reason);
    if (!source) {
        // Some of the library's reasons name the file already.
        error = reason.find(path) != std::string::npos ? reason : "cannot read \"" + path + "\": " + reason;
        return std::nullopt;
    }
    // A source can be created and still carry a reason why its picture cannot be used, so this is
    // tested before the raster is read.
    if (!source->UnsupportedReason().empty()) {
        error = "cannot read \"" + path + "\": " + source->UnsupportedReason();
        return std::nullopt;
    }
    const plat::RasterImage& raster = source->Raster();
    EditorImage image;
    image.width = static_cast<int32_t>(raster.width);
    image.height = static_cast<int32_t>(raster.height);
    image.mode = ModeOf(raster.colourMode);
    image.depth = raster.depth;
    image.rgba = RGBAOf(raster);
    image.profile = raster.iccProfile;
    image.properties = source->CopyProperties(0);
    return image;
}

std::string OutputTypeOf(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: "/a.b/c" has no extension. The empty result
    // stands for an unknown type, which RunEditor reports as an error.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    const std::string extension = Lowercase(path.substr(dot + 1));
    if (extension == "jpg" || extension == "jpeg")
        return plat::kImageTypeJPEG;
    if (extension == "tif" || extension == "tiff")
        return plat::kImageTypeTIFF;
    if (extension == "png")
        return plat::kImageTypePNG;
    if (extension == "psd")
        return plat::kImageTypeLayeredDocument;
    return {};
}

// Maps the editor's quality of 0 to 12 linearly onto 0.10 to 1.00, clamping values outside it; 6
// gives (10 + 90 * 6 / 12) / 100 = 0.55.
double JpegQualityFraction(int32_t editorQuality)
{
    constexpr int32_t kBest = 12;
    return (10.0 + 90.0 * std::clamp(editorQuality, 0, kBest) / kBest) / 100.0;
}

bool WriteEditorImage(const std::string& path, const std::vector<uint8_t>& pixels, int32_t depth,
                      const EditorImage& like, const EditorSaveOptions& options, std::string& error,
                      const std::vector<EditorChannel>& channels)
{
    const std::string type = OutputTypeOf(path);
    const bool jpeg = type == plat::kImageTypeJPEG;
    const int32_t written = jpeg ? 8 : HeldDepth(depth);
    const std::vector<uint8_t> rgba = ConvertedDepth(pixels, depth, written);
    const size_t sampleBytes = BytesPerSample(written);
    const size_t samples = rgba.size() / sampleBytes;
    // The scan looks at the alpha samples alone and ends at the first that is below the maximum;
    // an empty buffer counts as opaque.
    bool opaque = true;
    for (size_t alpha = kPlanes - 1; alpha < samples && opaque; alpha += kPlanes)
        opaque = SampleAt(rgba, alpha, written) == MaxSample(written);
    plat::RasterImage raster;
    raster.width = static_cast<uint32_t>(like.width);
    raster.height = static_cast<uint32_t>(like.height);
    raster.depth = written;
    raster.colourMode = plat::kColourModeRGB;
    const bool keepsChannels =
        !channels.empty() && (type == plat::kImageTypeLayeredDocument || type == plat::kImageTypeTIFF);
    // Kept channels need all four picture planes before them, because PutChannels places them from
    // plane 4 on: two channels give 6. Otherwise a fourth plane is written only for a picture that
    // is not opaque and not a JPEG.
    raster.channels = keepsChannels ? kPlanes + int(channels.size()) : !opaque && !jpeg ? kPlanes : 3;
    if (!raster.Allocate(error))
        return false;
    const size_t pixelCount = size_t(like.width) * like.height;
    const size_t pixelBytes = size_t(raster.channels) * sampleBytes;
    // At most four samples per pixel come from the picture. With 6 channels the copy below fills
    // the first 4 and PutChannels the other 2.
    const size_t pictureBytes = size_t(std::min(raster.channels, kPlanes)) * sampleBytes;
    for (size_t pixel = 0; pixel < pixelCount && (pixel + 1) * kPlanes <= samples; ++pixel)
        std::memcpy(&raster.samples[pixel * pixelBytes], &rgba[pixel * kPlanes * sampleBytes], pictureBytes);
    // This has to happen before the raster is moved into the source. The channels are converted
    // from the caller's depth, which may differ from the written one.
    const plat::Plist names = keepsChannels ? PutChannels(raster, channels, depth) : plat::Plist();
    raster.iccProfile = like.profile;
    auto source = plat::ImageSource::CreateWithRaster(std::move(raster), type);
    // The deep copy keeps the keys set below out of the properties that `like` holds.
    plat::Plist properties = like.properties ? like.properties.deepCopy() : plat::Plist::dictionary();
    properties.set(plat::kImageDestinationPixelsChanged, plat::Plist::boolean(true));
    if (keepsChannels)
        properties.set(plat::kImageDestinationChannelNames, names);
    properties.set(plat::kImageDestinationTIFFCompression,
                   plat::Plist::integer(options.lzw ? plat::kImageTIFFCompressionLZW : plat::kImageTIFFCompressionNone));
    if (options.jpegQuality)
        properties.set(plat::kImageDestinationLossyCompressionQuality,
                       plat::Plist::real(JpegQualityFraction(*options.jpegQuality)));
    std::string reason;
    if (!plat::WriteImageFile(*source, path, type, properties, &reason)) {
        error = "cannot write \"" + path + "\": " + reason;
        return false;
    }
    return true;
}

} // namespace kveditor
