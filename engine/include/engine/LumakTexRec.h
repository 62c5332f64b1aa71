#pragma once
// One extra texture that every texture layer of the owner's OpenGL context binds on its own
// texture unit, tile by tile, beside its image tiles (the selection and brush masks).

#include <memory>

#include "engine/LumakImageMipMap.h"
#include "engine/LumakTexTile.h"

class LumakTexLayer;

struct LumakTexRec {
    unsigned textureUnit = 0; // GL_TEXTURE0 + n
    LumakTexLayer* owner = nullptr;
    std::unique_ptr<LumakImageMipMap> mipMap;
    LumakTexTileList residentTiles;

    // Deletes every resident tile's texture in the owner's context, empties the list and deletes
    // the mip map. 0.
    int Release();
};
