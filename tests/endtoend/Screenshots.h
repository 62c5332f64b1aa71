#pragma once
// Pictures the end-to-end tests take, kept in <build>/screenshots/ beside the window tests' own.

#include <string>

#include "platform/RasterImage.h"

namespace kvtest {

// Writes `picture` as <build>/screenshots/<name>.png; answers the path.
std::string SaveScreenshot(const plat::RasterImage& picture, const std::string& name);

} // namespace kvtest
