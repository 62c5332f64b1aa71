#pragma once
// The compositor's view of its lens-blur layer: a texture layer whose pixels are computed apart
// from drawing, from the original image's layer and the focus-mask parameters.

#include "engine/KVFocusMaskParams.h"
#include "engine/LumakTexLayer.h"

class KVLensBlurLayer : public LumakTexLayer {
public:
    // The units of its extra textures, counted from GL_TEXTURE0: the selection mask and the
    // painted brush mask. The compositor attaches them; the shaders and the layer's mask read them.
    static constexpr int kSelectionUnitIndex = 2;
    static constexpr int kBrushUnitIndex = 4;

    using LumakTexLayer::AttachImage;

    // The original image's layer becomes the source of the blurred levels.
    virtual int AttachImage(const LumakTexLayer* source, LumakScene scene) = 0;
    // Takes all the parameters at once; segments already computed stay until Invalidate.
    virtual void SetMaskParameters(const KVFocusMaskParams& params) = 0;
    // Drops every level's kernel table, so that the next segment builds it with the lens settings.
    virtual void InvalidateBlurTable() = 0;
};
