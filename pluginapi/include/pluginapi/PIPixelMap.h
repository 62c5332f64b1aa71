#pragma once
/* A pixel map that a plug-in asks the host to draw (displayPixels), with its optional mask and
 * coloured overlays. */

#include "pluginapi/PITypes.h"

PI_EXTERN_C_BEGIN

/* One byte per pixel: 255 shows the pixel, 0 lets the background show through. */
typedef struct PSPixelMask {
    struct PSPixelMask* next;
    void* maskData;
    int32_t rowBytes;
    int32_t colBytes;
} PSPixelMask;

/* Drawn over the map in the overlay's colour; a byte v of `data` gives the alpha
 * (1 - v / 255) * opacity / 255. */
typedef struct PSPixelOverlay {
    struct PSPixelOverlay* next;
    void* data;
    int32_t rowBytes;
    int32_t colBytes;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t opacity;
} PSPixelOverlay;

/* Interleaved pixels of the image mode; the image begins at baseAddr. */
typedef struct PSPixelMap {
    VRect bounds;
    int32_t imageMode;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t planeBytes;
    void* baseAddr;
    PSPixelMask* masks;
    PSPixelOverlay* pixelOverlays;
} PSPixelMap;

/* What a host's display procedure draws into: its graphics context and the bounds of the area, in
 * top-down coordinates. */
typedef struct PIDisplayContext {
    void* graphicsContext;
    VRect bounds;
} PIDisplayContext;

/* Draws the source rectangle of the map with its top-left corner at (destinationRow,
 * destinationColumn) of the context. */
typedef OSErr (*DisplayPixelsProc)(const PSPixelMap* source, const VRect* sourceRect, int32_t destinationRow,
                                   int32_t destinationColumn, void* platformContext);

PI_EXTERN_C_END

#if PI_LP64
PI_ASSERT_OFFSET(PSPixelMask, next, 0);
PI_ASSERT_OFFSET(PSPixelMask, maskData, 8);
PI_ASSERT_OFFSET(PSPixelMask, rowBytes, 16);
PI_ASSERT_OFFSET(PSPixelMask, colBytes, 20);
PI_ASSERT_SIZE(PSPixelMask, 24);
PI_ASSERT_OFFSET(PSPixelOverlay, next, 0);
PI_ASSERT_OFFSET(PSPixelOverlay, data, 8);
PI_ASSERT_OFFSET(PSPixelOverlay, rowBytes, 16);
PI_ASSERT_OFFSET(PSPixelOverlay, colBytes, 20);
PI_ASSERT_OFFSET(PSPixelOverlay, red, 24);
PI_ASSERT_OFFSET(PSPixelOverlay, opacity, 27);
PI_ASSERT_SIZE(PSPixelOverlay, 32);
PI_ASSERT_OFFSET(PSPixelMap, bounds, 0);
PI_ASSERT_OFFSET(PSPixelMap, imageMode, 16);
PI_ASSERT_OFFSET(PSPixelMap, rowBytes, 20);
PI_ASSERT_OFFSET(PSPixelMap, colBytes, 24);
PI_ASSERT_OFFSET(PSPixelMap, planeBytes, 28);
PI_ASSERT_OFFSET(PSPixelMap, baseAddr, 32);
PI_ASSERT_OFFSET(PSPixelMap, masks, 40);
PI_ASSERT_OFFSET(PSPixelMap, pixelOverlays, 48);
PI_ASSERT_SIZE(PSPixelMap, 56);
PI_ASSERT_OFFSET(PIDisplayContext, graphicsContext, 0);
PI_ASSERT_OFFSET(PIDisplayContext, bounds, 8);
PI_ASSERT_SIZE(PIDisplayContext, 24);
#endif
