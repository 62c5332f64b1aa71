#pragma once
// The record of one 256 x 256 texture that holds tile (row, column) of a mip level.

#include <cstdint>
#include <list>

struct LumakTexTile {
    uint32_t texture = 0;
    int32_t row = 0;
    int32_t col = 0;
    int32_t level = 0;
    int32_t retainCount = 1;
    // The texture does not hold the tile's current pixels: upload again on the next residency pass.
    bool dirty = false;
    // An upload succeeded once. Until then the name is no texture to OpenGL (it was never bound).
    bool filled = false;

    bool IsTile(int tileRow, int tileCol, int tileLevel) const {
        return row == tileRow && col == tileCol && level == tileLevel;
    }
};

// Each new record goes to the front; records keep their address while they are in the list.
using LumakTexTileList = std::list<LumakTexTile>;
