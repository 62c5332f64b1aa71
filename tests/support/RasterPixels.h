#pragma once
// The platform's 8-bit raster images in tests: made from Qt images and read as Qt colours.

#include <cstdint>

#include <QColor>
#include <QImage>
#include <QSize>

#include "platform/RasterImage.h"

namespace kvtest {

// An RGB image with alpha, not premultiplied.
inline plat::RasterImage RasterOf(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    plat::RasterImage raster;
    raster.width = uint32_t(rgba.width());
    raster.height = uint32_t(rgba.height());
    raster.depth = 8;
    raster.colourMode = plat::kColourModeRGB;
    raster.channels = 4;
    for (int y = 0; y < rgba.height(); ++y)
        raster.samples.insert(raster.samples.end(), rgba.constScanLine(y), rgba.constScanLine(y) + raster.RowBytes());
    return raster;
}

inline QSize SizeOf(const plat::RasterImage& image) { return QSize(int(image.width), int(image.height)); }

// The pixel of an 8-bit grey or RGB image, with or without alpha.
inline QColor PixelOf(const plat::RasterImage& image, uint32_t x, uint32_t y)
{
    const uint8_t* at = image.samples.data() + y * image.RowBytes() + size_t(x) * size_t(image.channels);
    const int colours = image.ColourChannels();
    const int alpha = image.HasAlpha() ? at[colours] : 255;
    return colours == 3 ? QColor(at[0], at[1], at[2], alpha) : QColor(at[0], at[0], at[0], alpha);
}

} // namespace kvtest
