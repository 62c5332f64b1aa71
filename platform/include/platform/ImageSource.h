#pragma once
// An image file (or the bytes of one) opened for reading: its type, the number of images it
// holds, and image 0 decoded with its properties and metadata. JPEG, TIFF, PNG and the layered
// document format are read.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/PropertyList.h"
#include "platform/RasterImage.h"

namespace plat {

// Files larger than this are not read.
inline constexpr size_t kMaxImageFileBytes = size_t(1) << 31;

class ImageSource {
public:
    // Null, with the reason in `error`, for a missing or unreadable file, an unknown format or a
    // corrupt image 0. An image whose mode or depth cannot be decoded still makes a source: see
    // UnsupportedReason().
    static std::unique_ptr<ImageSource> CreateWithFile(const std::string& path,
                                                       std::string* error = nullptr);
    static std::unique_ptr<ImageSource> CreateWithData(const uint8_t* bytes, size_t size,
                                                       std::string* error = nullptr);
    // A source over pixels already decoded, typed as `type`, with the given metadata dictionaries.
    static std::unique_ptr<ImageSource> CreateWithRaster(RasterImage raster, std::string type,
                                                         Plist metadata = {});

    // A type identifier of ImageProperties.h.
    const std::string& Type() const { return type_; }
    // Pages of a multi-page file; 1 otherwise.
    size_t ImageCount() const { return imageCount_; }
    // True for a layered document with layers.
    bool IsLayered() const { return layered_; }
    // Empty when image 0 was decoded; otherwise why its colour mode or depth cannot be.
    const std::string& UnsupportedReason() const { return unsupported_; }

    // Empty, or the damage the decoder read past (stray bytes between JPEG segments): worth a log
    // entry, not a refusal.
    const std::string& Warning() const { return warning_; }

    // The property dictionary of image 0 (ImageProperties.h); null for any other index.
    Plist CopyProperties(size_t index) const;

    // Image 0 as decoded; no samples when it could not be.
    const RasterImage& Raster() const { return raster_; }

private:
    ImageSource() = default;

    std::string type_;
    size_t imageCount_ = 1;
    bool layered_ = false;
    std::string unsupported_;
    std::string warning_;
    RasterImage raster_;
    Plist metadata_; // the metadata entries of the property dictionary
};

} // namespace plat
