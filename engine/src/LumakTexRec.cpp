/*
 * Deletes each resident tile's texture, then empties the list so that a second release deletes
 * none again.
 */
#include "engine/LumakTexRec.h"

#include "engine/LumakTexLayer.h"

int LumakTexRec::Release() {
    const LumakGLContext context = owner ? owner->GetGLContext() : LumakGLContext();
    for (const LumakTexTile& tile : residentTiles)
        LumakTexLayer::DeleteTileTexture(context, this, tile);
    residentTiles.clear();
    mipMap.reset();
    return 0;
}
