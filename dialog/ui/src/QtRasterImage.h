#pragma once
// The platform's raster images as Qt images, made each time they are drawn.

#include <QImage>

#include "platform/RasterImage.h"

namespace ui {

// A grey or RGB image of 8 or 16 bits, with or without one alpha channel: opaque as RGB32, with
// alpha as premultiplied ARGB. Any other image, and an empty one, is a null image.
QImage ToQImage(const plat::RasterImage& raster);

} // namespace ui
