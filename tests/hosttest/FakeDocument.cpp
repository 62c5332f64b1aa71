/*
 * Looks up layers by identifier, by position or by host index. The lookups that answer a layer
 * point into the document's own list, so changes made through them change the document, and they
 * answer null when nothing fits.
 */
#include "hosttest/FakeDocument.h"

#include <algorithm>

namespace kvtest {

FakeLayer* FakeDocument::FindLayer(int32_t layerID)
{
    auto found = std::ranges::find(layers, layerID, &FakeLayer::id);
    return found == layers.end() ? nullptr : &*found;
}

const FakeLayer* FakeDocument::FindLayer(int32_t layerID) const
{
    return const_cast<FakeDocument*>(this)->FindLayer(layerID);
}

FakeLayer* FakeDocument::TargetLayer()
{
    // Several layers can be targeted; the first identifier decides, and one that names no layer
    // also gives null.
    return targetLayers.empty() ? nullptr : FindLayer(targetLayers.front());
}

FakeLayer* FakeDocument::Background()
{
    // Only the bottom layer can be the background.
    auto found = std::ranges::find(layers, true, &FakeLayer::background);
    return found == layers.end() ? nullptr : &*found;
}

int32_t FakeDocument::PositionOf(int32_t layerID) const
{
    auto found = std::ranges::find(layers, layerID, &FakeLayer::id);
    return found == layers.end() ? -1 : static_cast<int32_t>(found - layers.begin());
}

FakeLayer* FakeDocument::LayerAtIndex(int64_t index)
{
    // Indices start at 0 with a background and at 1 without: index 1 is position 1 in the first
    // case and position 0 in the second.
    const int64_t position = Background() ? index : index - 1;
    if (position < 0 || position >= static_cast<int64_t>(layers.size()))
        return nullptr;
    return &layers[static_cast<size_t>(position)];
}

int32_t FakeDocument::LayerCount() const
{
    return static_cast<int32_t>(std::ranges::count(layers, false, &FakeLayer::background));
}

std::vector<std::string> FakeDocument::LayerNames() const
{
    std::vector<std::string> names;
    for (const FakeLayer& layer : layers)
        names.push_back(layer.name);
    return names;
}

} // namespace kvtest
