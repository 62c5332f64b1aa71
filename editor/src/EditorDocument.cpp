/*
 * Finds a document's layers by id, flag or index. The layers are a vector ordered bottom first,
 * and the pointers returned lead into it, so an insertion or removal can leave them dangling. A
 * search that finds nothing gives nullptr, or -1 for a position, which callers must check.
 */
#include "editor/EditorDocument.h"

#include <algorithm>

namespace kveditor {

EditorLayer* EditorDocument::FindLayer(int32_t layerID)
{
    auto found = std::ranges::find(layers, layerID, &EditorLayer::id);
    return found == layers.end() ? nullptr : &*found;
}

const EditorLayer* EditorDocument::FindLayer(int32_t layerID) const
{
    return const_cast<EditorDocument*>(this)->FindLayer(layerID);
}

EditorLayer* EditorDocument::TargetLayer()
{
    return targetLayers.empty() ? nullptr : FindLayer(targetLayers.front());
}

EditorLayer* EditorDocument::Background()
{
    // Only the bottom layer can be the background.
    auto found = std::ranges::find(layers, true, &EditorLayer::background);
    return found == layers.end() ? nullptr : &*found;
}

int32_t EditorDocument::PositionOf(int32_t layerID) const
{
    auto found = std::ranges::find(layers, layerID, &EditorLayer::id);
    return found == layers.end() ? -1 : static_cast<int32_t>(found - layers.begin());
}

// Index 0 is the background when there is one; without it the bottom layer is index 1 and 0 gives
// nullptr. In a stack of three, index 3 is the top layer without a background and out of range
// with one.
EditorLayer* EditorDocument::LayerAtIndex(int64_t index)
{
    const int64_t position = Background() ? index : index - 1;
    if (position < 0 || position >= static_cast<int64_t>(layers.size()))
        return nullptr;
    return &layers[static_cast<size_t>(position)];
}

int32_t EditorDocument::LayerCount() const
{
    return static_cast<int32_t>(std::ranges::count(layers, false, &EditorLayer::background));
}

std::vector<std::string> EditorDocument::LayerNames() const
{
    std::vector<std::string> names;
    for (const EditorLayer& layer : layers)
        names.push_back(layer.name);
    return names;
}

} // namespace kveditor
