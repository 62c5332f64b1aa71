/*
 * Stores a test's picture as a PNG, first creating the screenshot directory if it does not exist
 * yet.
 */
#include "Screenshots.h"

#include <filesystem>

#include "support/RasterFiles.h"

namespace kvtest {

std::string SaveScreenshot(const plat::RasterImage& picture, const std::string& name)
{
    std::filesystem::create_directories(KV_SCREENSHOT_DIR);
    return WriteRasterFile(picture, std::string(KV_SCREENSHOT_DIR) + "/" + name + ".png");
}

} // namespace kvtest
