/*
 * Builds small rasters, colour profiles and metadata in memory and encodes them to image-file
 * bytes. PatternImage fills a raster from PatternSample, EncodeFixture turns a raster into the
 * bytes of a file, and SampleAt reads a sample by the same offset arithmetic, so a test can hold a
 * decoded image against the formula instead of a stored copy. The profile makers end in
 * SavedProfile, which serializes the profile.
 */
#pragma once
// Small images for the image-file tests, written with the same codecs the system reads them with.

#include <lcms2.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "platform/PropertyList.h"
#include "platform/RasterImage.h"

namespace kvtest {

// Takes over the profile: it is closed here, so the caller must not use or close the handle
// afterwards.
inline std::vector<uint8_t> SavedProfile(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    // With a null buffer this call just reports the size needed; the second one fills the buffer.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

inline std::vector<uint8_t> RgbProfile() { return SavedProfile(cmsCreate_sRGBProfile()); }

// sRGB's primaries with a linear response: a display or image profile that is plainly not sRGB.
inline std::vector<uint8_t> LinearRgbProfile()
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    // One curve serves the three channels, so it is freed once, and that can come before saving
    // because the profile keeps its own copy.
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(linear);
    return SavedProfile(profile);
}

inline std::vector<uint8_t> GrayProfile()
{
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return SavedProfile(profile);
}

// Sample c of pixel (x, y): a gentle gradient (lossy codecs keep it closely), different per channel.
inline uint16_t PatternSample(uint32_t x, uint32_t y, int c, int depth)
{
    // For x 2, y 1, c 1 the value is 6 + 4 + 20 = 30. At depth 16 that gives 30 * 257 - 2 = 7708
    // (0x1E1C): without the subtraction both bytes would be equal, and a path that drops to 8 bits
    // and widens again would go unnoticed.
    const uint32_t value = (x * 3 + y * 4 + uint32_t(c) * 20) % 256;
    return depth == 8 ? uint16_t(value) : uint16_t(value * 257 - x);
}

inline uint16_t SampleAt(const plat::RasterImage& image, uint32_t x, uint32_t y, int c)
{
    // A byte offset: in 8-bit RGB, sample 1 of pixel (2, 1) lies one row plus 2 * 3 + 1 = 7 bytes
    // in; at 16 bits the 7 becomes 14.
    const size_t at = size_t(y) * image.RowBytes() + (size_t(x) * image.channels + c) * image.BytesPerSample();
    if (image.depth == 8)
        return image.samples[at];
    uint16_t sample = 0;
    std::memcpy(&sample, &image.samples[at], 2);
    return sample;
}

inline plat::RasterImage PatternImage(int colourMode, int depth, int channels, uint32_t width = 9,
                                      uint32_t height = 5)
{
    plat::RasterImage image;
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.colourMode = colourMode;
    image.channels = channels;
    std::string error;
    // Allocate is given no sizes, so the fields above must be set first.
    image.Allocate(error);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                const size_t at = size_t(y) * image.RowBytes() + (size_t(x) * channels + c) * image.BytesPerSample();
                const uint16_t sample = PatternSample(x, y, c, depth);
                if (depth == 8)
                    image.samples[at] = uint8_t(sample);
                else
                    std::memcpy(&image.samples[at], &sample, 2);
            }
    return image;
}

// Metadata of every kind the files carry.
inline plat::Plist SampleMetadata()
{
    plat::Plist metadata = plat::Plist::dictionary();
    plat::Plist tiff = plat::Plist::dictionary();
    tiff.set("Artist", plat::Plist::string("Ann Example"));
    metadata.set(plat::kImagePropertyTIFFDictionary, tiff);
    plat::Plist exif = plat::Plist::dictionary();
    exif.set("ExposureTime", plat::Plist::real(0.008));
    metadata.set(plat::kImagePropertyExifDictionary, exif);
    plat::Plist iptc = plat::Plist::dictionary();
    iptc.set("Caption", plat::Plist::string("Harbour at dusk"));
    metadata.set(plat::kImagePropertyIPTCDictionary, iptc);
    plat::Plist xmp = plat::Plist::dictionary();
    xmp.set("xmp.Label", plat::Plist::string("Keeper"));
    metadata.set(plat::kImagePropertyXMPDictionary, xmp);
    return metadata;
}

inline std::vector<uint8_t> EncodeFixture(plat::RasterImage image, const std::string& type,
                                          const plat::Plist& metadata = {})
{
    auto source = plat::ImageSource::CreateWithRaster(std::move(image), type);
    std::vector<uint8_t> bytes;
    std::string error;
    // Throws with the encoder's message, so a test cannot go on with missing bytes.
    if (!plat::EncodeImage(*source, type, metadata, bytes, &error))
        throw std::runtime_error(error);
    return bytes;
}

} // namespace kvtest
