#include "ImageHeaderCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include "aperture/HostErrors.h"
#include "platform/FileRef.h"
#include "platform/ImageSource.h"
#include "platform/RasterImage.h"

namespace {

// The host's document rectangle has 16-bit coordinates.
constexpr int kMaxSide = 30000;

} // namespace

std::optional<ImageRefusal> CheckImageHeader(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return ImageRefusal{"file is missing", plat::kFileRefNoSuchFile};
    if (!S_ISREG(status.st_mode) || access(path.c_str(), R_OK) != 0)
        return ImageRefusal{"file is not readable", kHostErrFileOpen};
    std::string error;
    const auto source = plat::ImageSource::CreateWithFile(path, &error);
    if (!source)
        return ImageRefusal{"not an image (" + error + ")", kHostErrImageLoad};
    if (!source->UnsupportedReason().empty())
        return ImageRefusal{"colour mode or depth not supported (" + source->UnsupportedReason() + ")",
                            kHostErrImageMode};
    if (source->ImageCount() > 1)
        return ImageRefusal{"the file has several pages", kHostErrImageMode};
    if (source->IsLayered())
        return ImageRefusal{"the file has several layers", kHostErrImageMode};
    const plat::RasterImage& raster = source->Raster();
    if (raster.colourMode != plat::kColourModeRGB && raster.colourMode != plat::kColourModeGray)
        return ImageRefusal{"colour mode not supported (only RGB and greyscale images are edited)",
                            kHostErrImageMode};
    if (raster.width > kMaxSide || raster.height > kMaxSide)
        return ImageRefusal{"image too large (at most 30000 pixels a side)", kHostErrImageLoad};
    return std::nullopt;
}
