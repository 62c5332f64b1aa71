#pragma once
// Encoding image 0 of a source into a file format: in memory, or into a file that is replaced
// only once the whole new file is written.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ImageSource.h"
#include "platform/PropertyList.h"

namespace plat {

// Encodes image 0 of `source` as `type` (ImageProperties.h). `properties` (may be null) override
// the image's resolution (DPI keys), carry the metadata dictionaries into the new file and may
// ask for a JPEG quality or a TIFF compression (kImageDestination... keys). False,
// with the reason, when the type is not written, the image cannot be held by it (for example 16
// bits or alpha in a JPEG) or was never decoded. `warning`, when given, says what metadata the
// file could not hold and left out (Exif beyond a JPEG's 64 KiB segment); empty when none.
bool EncodeImage(const ImageSource& source, const std::string& type, const Plist& properties,
                 std::vector<uint8_t>& out, std::string* error = nullptr, std::string* warning = nullptr);

// The same into `path`, written to a temporary file beside it and renamed over it; on failure the
// file at `path` is unchanged.
bool WriteImageFile(const ImageSource& source, const std::string& path, const std::string& type,
                    const Plist& properties, std::string* error = nullptr, std::string* warning = nullptr);

} // namespace plat
