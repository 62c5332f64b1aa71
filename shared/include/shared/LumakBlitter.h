#pragma once
// Copies a rectangle of pixels from one store into a rectangle of another: rows unchanged when the
// two rectangles have the same size, otherwise stretched by nearest-neighbour or bilinear
// sampling. The stores are image caches, image tiles and raw buffers. The DESTINATION always comes
// first, for the stores and the rectangles alike.
//
// Rectangles are in each store's pixel rows and columns, bottom and right exclusive. Both stores
// must have the same pixel layout. Nothing is read or written outside the two rectangles; a
// rectangle outside a store that knows its size, differing layouts, or a row the store cannot
// supply are refused with kLumakErrParam ('PARM') before anything is written. The blitter
// allocates nothing and logs nothing.

#include <cstdint>

#include "shared/LumakGeometry.h"

class LumakImageTile;
class LumakPSImageCache;

enum BlitMode : int {
    kBlitNearest = 0,
    kBlitBilinear = 1,
};

class LumakBlitter {
public:
    // A raw buffer: rows of `rowBytes` from `data`.
    struct RawImage {
        uint8_t* data = nullptr;
        int32_t rowBytes = 0;
        int32_t bytesPerChannel = 0;
        int32_t planes = 0;
    };

    // 0, or kLumakErrParam for a stretch in a mode other than nearest or bilinear, a bilinear
    // stretch of samples other than 8 or 16 bits, or a refusal listed above. Instantiated for
    // cache <- tile, tile <- cache, tile <- tile and raw <- raw.
    template <class Dst, class Src>
    static int blit(BlitMode mode, Dst* destination, Src* source, const VRect& destinationRect,
                     const VRect& sourceRect);

    // Two raw buffers of the same layout; the extents of raw buffers are the caller's to keep.
    static int blit(BlitMode mode, void* destinationData, const void* sourceData,
                    const VRect& destinationRect, const VRect& sourceRect,
                    int32_t destinationRowBytes, int32_t sourceRowBytes, int32_t bytesPerChannel,
                    int32_t planes);
};
