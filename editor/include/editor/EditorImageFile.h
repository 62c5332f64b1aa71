#pragma once
// Image files as the editor opens and saves them, through the platform's image library: a file
// becomes one layer's pixels (8-bit RGB with transparency) and the document's mode and depth; a
// flat image is written in the format of the path's extension, with the profile and metadata of
// the file it came from, through a temporary file renamed over the target.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/PropertyList.h"
#include "pluginapi/PIActions.h"

namespace kveditor {

struct EditorImage {
    int32_t width = 0;
    int32_t height = 0;
    DescriptorEnumID mode = 0; // 'RGBC', 'Gryc', 'ECMY', 'LbCl'
    int32_t depth = 8;
    std::vector<uint8_t> rgba; // 4 samples a pixel, row by row
    std::vector<uint8_t> profile;
    plat::Plist properties;    // the file's properties and metadata
};

// Nullopt, with the reason, for a missing, unreadable or undecodable file.
std::optional<EditorImage> ReadEditorImage(const std::string& path, std::string& error);

// The image type written for the path's extension (.jpg .jpeg .tif .tiff .png .psd, any case);
// empty for any other.
std::string OutputTypeOf(const std::string& path);

// Writes the pixels as `like`'s file would hold them: false, with the reason, leaving any file at
// `path` unchanged.
bool WriteEditorImage(const std::string& path, const std::vector<uint8_t>& rgba, const EditorImage& like,
                      std::string& error);

} // namespace kveditor
