#pragma once
// A decoded image: interleaved samples of one image with its colour profile and resolution, the
// common ground of every image codec.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Colour modes, numbered as the layered-document format numbers them.
enum : int {
    kColourModeGray = 1,
    kColourModeIndexed = 2,
    kColourModeRGB = 3,
    kColourModeCMYK = 4,
    kColourModeMultichannel = 7,
    kColourModeDuotone = 8,
    kColourModeLab = 9,
};

// The largest side any codec here accepts (the layered document's own limit), and the largest
// decoded image, so that a hostile header cannot ask for unbounded memory.
inline constexpr uint32_t kMaxImageSide = 30000;
inline constexpr uint64_t kMaxImageBytes = uint64_t(1) << 31;
inline constexpr int kMaxImageChannels = 56;

struct RasterImage {
    uint32_t width = 0;
    uint32_t height = 0;
    int depth = 0;      // bits per sample: 8 or 16
    int colourMode = 0; // kColourMode...
    int channels = 0;   // colour channels, then extra (alpha) channels
    // Rows top to bottom, pixels left to right, 16-bit native order; CMYK samples are ink amounts
    // (0 is no ink), as TIFF keeps them.
    std::vector<uint8_t> samples;
    std::vector<uint8_t> iccProfile;
    double dpiX = 0;    // pixels per inch; 0 when the file states none
    double dpiY = 0;

    // Channels that carry colour: 1 for gray, indexed and duotone, 3 for RGB and Lab, 4 for CMYK,
    // all of them for multichannel.
    int ColourChannels() const;
    bool HasAlpha() const { return channels > ColourChannels(); }
    size_t BytesPerSample() const { return size_t(depth / 8); }
    size_t RowBytes() const { return size_t(width) * size_t(channels) * BytesPerSample(); }

    // False with the reason when the geometry is out of bounds: no side, a side above
    // kMaxImageSide, a depth other than 8 or 16, channels that do not fit the mode, too many bytes.
    bool CheckGeometry(std::string& error) const;
    // Sizes `samples` (zeroed) for a geometry that passes the check.
    bool Allocate(std::string& error);
};

} // namespace plat
