#pragma once
// A layer of one texture, the first 256 x 256 pixels of its image, repeated over every tile
// position the scene covers.

#include "engine/LumakTexLayer.h"

class KVTiledLayer : public LumakTexLayer {
public:
    KVTiledLayer() = default;
    ~KVTiledLayer() override = default;

    // Uploads the texture on the first call; later calls do nothing. 1005 without image, 1016
    // when level 0 cannot be had, 1002 when it has no storage.
    int MakeSceneResident(LumakScene scene) override;
    // 1019 when the texture is not (yet) a texture.
    int Draw(LumakScene scene, int filter) override;
};
