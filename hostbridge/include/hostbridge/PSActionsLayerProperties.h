#pragma once
// Host-scripting reads and changes of layer properties (visibility, opacity, name, place in the
// stack, group and background status, transparency lock), layer lookups by name, index and
// identifier, layer selection, and the inversion of a layer's transparency. Layer numbers and
// results as in PSActionsShared.h; indices are positions in the host's layer list (1 = bottom).

#include <cstdint>
#include <list>

// Flags are the host's byte unchanged: 0 false, anything else true.
int32_t GetLayerVisible(unsigned char& visible, int layer);
int32_t GetLayerIsBackground(unsigned char& background, int layer);
// 0.0 (transparent) to 1.0: the host's 0..255 over 255.
int32_t GetLayerOpacity(double& opacity, int layer);
// Set to 0 first; 1 for the layer that opens a group and for the marker that closes it.
int32_t GetLayerIsGroup(unsigned char& isGroup, int layer);
// The background counts as protected.
int32_t GetLayerTransparencyProtected(unsigned char& isProtected, int layer);
int32_t GetLayerID(const char* name, int& id);
int32_t GetLayerID(int index, int& id);
// Set to 0 first.
int32_t GetLayerCount(int& count);
int32_t GetTargetLayerID(int& id);

// Opacity from 0.0 to 1.0.
int32_t SetLayerOpacity(double opacity, int layer);
int32_t SetLayerName(const char* name, int layer);
// Shows the layer when `visible` is non-zero, hides it otherwise.
int32_t SetLayerVisible(unsigned char visible, int layer);
// Adds the layer to the layer selection, or takes it out of it.
int32_t SelectLayer(int layer, bool add);
// Makes the layer the target layer, and shows it when asked and it was hidden.
int32_t SetTargetLayerID(int layer, bool show);
// Moves the layer, selected on its own first, to a place in the stack.
int32_t MoveLayerPosition(int layer, unsigned long index);
// Moves the target layer's pixels by whole pixels.
int32_t MoveLayer(int dx, int dy);

// The index of the layer with that identifier; -1 (set first) when no layer has it.
int32_t GetLayerIndex(int id, int& index);
// The identifiers in index order; emptied first.
int32_t GetLayerIDs(std::list<int>& ids);
// Replaces the layer by a layer of its name that is black where its transparency does not reach.
int32_t InvertLayerTransparency(int layer);
