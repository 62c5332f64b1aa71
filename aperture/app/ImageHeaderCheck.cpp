/*
 * Checks an input from cheapest to most specific and answers the first refusal, or nothing when
 * the file is fit. The file system is asked first, then the header is parsed once and its fields
 * are tested, so no pixels are decoded here. Each refusal pairs words for the user with a result
 * code.
 */
#include "ImageHeaderCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include "aperture/ApertureEditResults.h"
#include "platform/FileRef.h"
#include "platform/ImageHeader.h"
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
    // Folders, pipes and devices stop here, before anything tries to open them as an image.
    if (!S_ISREG(status.st_mode) || access(path.c_str(), R_OK) != 0)
        return ImageRefusal{"file is not readable", kHostErrFileOpen};
    plat::ImageHeader header;
    std::string error;
    if (!plat::ReadImageHeader(path, header, error))
        return ImageRefusal{"not an image (" + error + ")", kHostErrImageLoad};
    if (header.pages > 1)
        return ImageRefusal{"the file has several pages", kHostErrImageMode};
    if (header.layered)
        return ImageRefusal{"the file has several layers", kHostErrImageMode};
    // The effect renders RGB only: a greyscale file would reach the filter only to be refused.
    if (header.colourMode != plat::kColourModeRGB)
        return ImageRefusal{"colour mode not supported (only RGB images are edited)", kHostErrImageMode};
    if (header.depth != 8 && header.depth != 16)
        return ImageRefusal{"depth not supported (" + std::to_string(header.depth) +
                                " bits per sample; 8 and 16 are edited)",
                            kHostErrImageMode};
    // Each side is tested alone and the limit is included: 30000 by 30000 passes, 30001 by 10 is
    // refused.
    if (header.width > kMaxSide || header.height > kMaxSide)
        return ImageRefusal{"image too large (at most 30000 pixels a side)", kHostErrImageLoad};
    return std::nullopt;
}
