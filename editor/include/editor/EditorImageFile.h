#pragma once
// Image files as the editor opens and saves them, through the platform's image library: a file
// becomes one layer's pixels (RGB with transparency at the file's 8 or 16 bits) and the document's
// mode and depth; a flat image is written in the format of the path's extension, with the profile
// and metadata of the file it came from, through a temporary file renamed over the target.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/EditorDocument.h"
#include "platform/PropertyList.h"
#include "pluginapi/PIActions.h"

namespace kveditor {

struct EditorImage {
    int32_t width = 0;
    int32_t height = 0;
    DescriptorEnumID mode = 0; // 'RGBC', 'Gryc', 'ECMY', 'LbCl'
    int32_t depth = 8;
    std::vector<uint8_t> rgba; // 4 samples a pixel at `depth` bits (SampleDepth.h), row by row
    std::vector<uint8_t> profile;
    plat::Plist properties;    // the file's properties and metadata
};

// An alpha channel of a document: one sample a pixel at the document's depth.
struct EditorChannel {
    std::string name;
    std::vector<uint8_t> pixels;
};

// Nullopt, with the reason, for a missing, unreadable or undecodable file.
std::optional<EditorImage> ReadEditorImage(const std::string& path, std::string& error);

// The image type written for the path's extension (.jpg .jpeg .tif .tiff .png .psd, any case);
// empty for any other.
std::string OutputTypeOf(const std::string& path);

// The codec's quality fraction (0..1) for a quality on the editor's scale, clamped to 0..12: the
// scale maps linearly onto the codec's 10 to 100.
double JpegQualityFraction(int32_t editorQuality);

// Writes the pixels (4 samples a pixel at `depth` bits) as `like`'s file would hold them: false,
// with the reason, leaving any file at `path` unchanged. A layered document or a TIFF also keeps
// the alpha channels, after a transparency channel (opaque where the picture is), named in a
// layered document; the other formats have no place for them.
bool WriteEditorImage(const std::string& path, const std::vector<uint8_t>& rgba, int32_t depth,
                      const EditorImage& like, const EditorSaveOptions& options, std::string& error,
                      const std::vector<EditorChannel>& channels = {});

} // namespace kveditor
