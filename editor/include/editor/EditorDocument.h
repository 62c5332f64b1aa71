#pragma once
// The state of the editor's documents: layers (bottom first), the target layers, alpha
// channels, selection and history, as the events of the host change them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/ActionDescriptor.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace kveditor {

struct EditorLayer {
    enum class Kind { Pixel, Text, Smart, Video, GroupStart, GroupEnd, ClippingPath };
    int32_t id = 0;
    std::string name;
    Kind kind = Kind::Pixel;
    bool background = false;
    bool visible = true;
    int32_t opacity = 255; // 0..255
    bool transparencyProtected = false;
    bool hasMask = false;
    bool maskEnabled = true;
    bool hasVectorMask = false;
    bool clipped = false;
    // The identifiers of the layers whose pixels went into this one (merge, stamp), in stack order.
    std::vector<int32_t> mergedIDs;
};

// How the last save asked its file to be written. A JPEG is always written at 8 bits; its quality
// is on the editor's scale, 0 (the smallest file) to 12 (the best); nullopt keeps the codec's
// default. A TIFF is LZW-compressed only when asked.
struct EditorSaveOptions {
    std::optional<int32_t> jpegQuality;
    bool lzw = false;
};

struct EditorDocument {
    int32_t id = 0;
    std::string title;
    std::string path; // empty: never saved
    std::string format = "TIFF";
    EditorSaveOptions saveOptions;
    int32_t width = 100;
    int32_t height = 80;
    double resolution = 72.0;
    DescriptorEnumID mode = kEnumRGBColor; // 'Gryc', 'RGBC', 'ECMY', 'LbCl', ...
    std::string profile;                // the colour profile assigned or converted to
    int32_t depth = 8;
    bool dirty = false;
    std::vector<EditorLayer> layers;      // bottom first
    std::vector<int32_t> targetLayers;  // identifiers; the first is the target layer
    std::vector<std::string> channels;  // alpha channels, after the mode's components
    std::map<std::string, _Descriptor> savedSelections; // alpha channels holding a selection
    std::string targetChannel;          // empty: the composite
    bool maskTargeted = false;          // the target layer's mask is being edited
    // The value of the last selection set ('T   ' item): an 'Ordn' enumeration, a 'Rctn' object or
    // a channel reference; nullopt when nothing is selected.
    std::optional<_Descriptor> selection;
    bool selectionInverted = false;
    std::vector<std::string> edits;     // events that changed pixels, as 'code' texts, in order
    std::vector<std::string> snapshots;
    std::vector<std::string> history;   // the names of the history states, oldest first
    int32_t currentHistory = -1;        // index into `history`
    bool closed = false;

    EditorLayer* FindLayer(int32_t id);
    const EditorLayer* FindLayer(int32_t id) const;
    EditorLayer* TargetLayer();
    EditorLayer* Background();
    // The stack position (0 = bottom) of a layer; -1 when it is not in the document.
    int32_t PositionOf(int32_t id) const;
    // The layer at a layer index of the host: with a background layer, index 0 is the background
    // and 1 the layer above it; without one, 1 is the bottom layer. Null past the stack.
    EditorLayer* LayerAtIndex(int64_t index);
    // The number of layers the host reports: the background does not count.
    int32_t LayerCount() const;
    // Layer names, bottom first.
    std::vector<std::string> LayerNames() const;
};

} // namespace kveditor
