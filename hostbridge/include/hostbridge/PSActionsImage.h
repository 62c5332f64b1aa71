#pragma once
// Host-scripting commands on the target document's image, layer stack and selection, and reads
// of its selection and name. Results as in PSActionsShared.h.

#include <cstdint>
#include <string>

#include "shared/LumakGeometry.h"

int32_t InvertSelected();
int32_t PlayEventDelete();
int32_t SaveDocument();
int32_t CopyImage();
int32_t FlattenImage();
int32_t MergeVisibleLayer();
int32_t MergeLayers();

// Moves the target layer by whole pixels and scales it in percent; a size of 0 is left out.
int32_t Transform(float horizontal, float vertical, float width, float height);

int32_t GaussianBlur(float radius);
int32_t DoGaussianBlur(float radius); // the same command as GaussianBlur
int32_t DoBoxBlur(float radius);
int32_t DoMotionBlur(int angle, float distance);
int32_t DoRadialBlur(int amount);
int32_t ResizeCanvas(int width, int height);
int32_t FlipVertical();
int32_t FlipHorizontal();

int32_t SelectArea(Rect16 area);
int32_t Deselect();
int32_t SelectLayerTransparency();
int32_t FillWithBlack();

// Whether the target document has a selection; the flag is written only when it was read.
int32_t IsAnySelection(unsigned char& hasSelection);
// The same question of the document (not the layer); the flag is 0 when it cannot be read.
int32_t DoesTargetLayerHavingSelection(unsigned char& hasSelection);
// `name` is emptied, then receives the target document's title.
int32_t GetDocumentName(std::string& name);
