#pragma once
// Rasters written to and read from image files through the platform's image library, for tests
// that hand files to a program.

#include <gtest/gtest.h>

#include <string>

#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "platform/RasterImage.h"

namespace kvtest {

// A PNG for a ".png" path, a JPEG for ".jpg", else a TIFF; answers the path.
inline std::string WriteRasterFile(const plat::RasterImage& raster, const std::string& path)
{
    const char* type = path.ends_with(".png")   ? plat::kImageTypePNG
                       : path.ends_with(".jpg") ? plat::kImageTypeJPEG
                                                : plat::kImageTypeTIFF;
    std::string error;
    EXPECT_TRUE(plat::WriteImageFile(*plat::ImageSource::CreateWithRaster(raster, type), path, type, {}, &error))
        << error;
    return path;
}

// An empty raster when the file cannot be read.
inline plat::RasterImage ReadRasterFile(const std::string& path)
{
    std::string error;
    auto source = plat::ImageSource::CreateWithFile(path, &error);
    EXPECT_NE(source, nullptr) << error;
    return source ? source->Raster() : plat::RasterImage{};
}

} // namespace kvtest
