#pragma once
// A layer without image: plain quads over its scene, tile by tile with the extra textures bound,
// for a program that computes each fragment from its position (the vignette).

#include "engine/LumakTexLayer.h"

class LumakDefaultLayer : public LumakTexLayer {
public:
    LumakDefaultLayer() = default;
    ~LumakDefaultLayer() override = default;

    int Draw(LumakScene scene, int filter) override;
};
