/*
 * Turns a raster image into a QImage by writing every pixel as four 8-bit samples, then converting
 * to the 32-bit format for drawing. Drawable() must pass first, because the copying loop reads the
 * samples without further bounds checks.
 */
#include "QtRasterImage.h"

#include <cstring>

namespace ui {
namespace {

// Sample i of a row, as 8 bits.
uchar Sample(const uint8_t* row, int depth, size_t i)
{
    if (depth == 8)
        return row[i];
    uint16_t wide = 0;
    // Copied bytewise because a row of bytes need not be aligned for 16-bit reads.
    std::memcpy(&wide, row + 2 * i, sizeof wide);
    // Scales with rounding: 65535 gives 255, 32768 gives 128 and 257 gives 1.
    return static_cast<uchar>((wide * 255u + 32767u) / 65535u);
}

bool Drawable(const plat::RasterImage& raster)
{
    const int colours = raster.ColourChannels();
    return (colours == 1 || colours == 3) && (raster.depth == 8 || raster.depth == 16) && raster.channels <= colours + 1 &&
           raster.samples.size() >= raster.RowBytes() * raster.height && raster.width > 0 && raster.height > 0;
}

} // namespace

QImage ToQImage(const plat::RasterImage& raster)
{
    if (!Drawable(raster))
        return {};
    const int colours = raster.ColourChannels();
    const bool alpha = raster.HasAlpha();
    QImage image(int(raster.width), int(raster.height), alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    for (uint32_t y = 0; y < raster.height; ++y) {
        const uint8_t* in = raster.samples.data() + y * raster.RowBytes();
        uchar* out = image.scanLine(int(y));
        // Input advances by the image's channel count, output by four bytes; a grey image repeats
        // its one sample in red, green and blue.
        for (size_t x = 0, at = 0; x < raster.width; ++x, at += size_t(raster.channels), out += 4) {
            out[0] = Sample(in, raster.depth, at);
            out[1] = Sample(in, raster.depth, at + (colours == 3 ? 1 : 0));
            out[2] = Sample(in, raster.depth, at + (colours == 3 ? 2 : 0));
            out[3] = alpha ? Sample(in, raster.depth, at + size_t(colours)) : 255;
        }
    }
    return image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

} // namespace ui
