#pragma once
// Host-scripting commands that make, copy, remove, select, convert and reorder layers of the
// target document, and reads of layer and channel names. Layer numbers and results as in
// PSActionsShared.h.

#include <cstdint>
#include <string>

// A new layer, named when `name` is not null; it becomes the target layer.
int32_t NewLayer(const char* name);
// Copies the target layer, named when `name` is not null.
int32_t DuplicateLayer(const char* name);
int32_t DeleteLayer(int layer);
int32_t DeleteCurrentLayer();
// Makes the layer the only selected layer.
int32_t SelectSingleLayer(int layer);
int32_t BringToFront(int layer);
// A new layer holding the visible layers merged.
int32_t StampVisible();
int32_t RasterizeLayer();
// Groups the target layer in a new group; the name is required.
int32_t GroupLayers(const char* name);
int32_t BackgroundFromLayer();
// Turns the background into an ordinary layer of its own name, full opacity, normal mode.
int32_t LayerFromBackground();

// True when the target layer holds a smart object; written only when it was read.
int32_t IsSmartObject(bool& isSmartObject);
// Append the name to the text.
int32_t GetLayerName(std::string& name, int layer);
int32_t GetChannelName(int index, std::string& name);
