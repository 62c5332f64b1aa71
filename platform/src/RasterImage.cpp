/*
 * Checks that an image's size, depth, channel count and total bytes are within bounds, and
 * allocates zeroed samples only once those checks pass.
 */
#include "platform/RasterImage.h"

namespace plat {

int RasterImage::ColourChannels() const
{
    switch (colourMode) {
    case kColourModeRGB:
    case kColourModeLab:
        return 3;
    case kColourModeCMYK:
        return 4;
    case kColourModeMultichannel:
        return channels;
    default:
        return 1;
    }
}

bool RasterImage::CheckGeometry(std::string& error) const
{
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) {
        error = "image size " + std::to_string(width) + " x " + std::to_string(height) +
                " is outside 1 to " + std::to_string(kMaxImageSide);
        return false;
    }
    if (depth != 8 && depth != 16) {
        error = std::to_string(depth) + " bits per sample are not supported";
        return false;
    }
    // Channels beyond those of the colour mode are allowed: an RGB image may have four, but not
    // two.
    if (channels < ColourChannels() || channels > kMaxImageChannels) {
        error = std::to_string(channels) + " channels do not fit the colour mode";
        return false;
    }
    // Widened before multiplying so that the product is formed in 64 bits.
    const uint64_t bytes = uint64_t(RowBytes()) * height;
    if (bytes > kMaxImageBytes) {
        error = "image of " + std::to_string(bytes) + " bytes is too large";
        return false;
    }
    return true;
}

bool RasterImage::Allocate(std::string& error)
{
    if (!CheckGeometry(error))
        return false;
    // Replaces earlier samples, including those of an image of the same size.
    samples.assign(RowBytes() * height, 0);
    return true;
}

} // namespace plat
