#pragma once
// The focus-mask parameters of a model, slot by slot, as both the focus-bug shaders and the
// lens-blur layer's CPU mask take them. Pure: no OpenGL, no state.

#include "engine/KVFocusMaskParams.h"
#include "shared/LumakGeometry.h"

class KVMainDialogModel;

// `imageSize`: W and H in pixels of the image the mask is computed for. A round bug's width and
// height are floored at the model's smallest aperture size, so that no eccentricity is infinite.
KVFocusMaskParams KVFocusMaskParamsFromModel(const KVMainDialogModel& model, Vec2 imageSize);

// What the shaders receive beside the copied parameters: 1 for a planar slot, else 0, and the
// outer edge's limit (10 planar, 1000 otherwise).
float KVFocusMaskPlanar(const KVFocusMaskParams& params, int slot);
float KVFocusMaskOuterMax(const KVFocusMaskParams& params, int slot);
