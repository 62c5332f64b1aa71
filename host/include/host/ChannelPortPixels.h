#pragma once
// The copies behind the host's channel ports: one plane of an image record read into, or written
// from, memory that a plug-in describes. Samples are copied as whole bytes.

#include <cstdint>

#include "pluginapi/PIChannelPorts.h"
#include "shared/LumakGeometry.h"

// One plane of an image record as the ports see it.
struct PortPlane {
    uint8_t* firstSample = nullptr;  // the plane's sample of the pixel at (bounds.top, bounds.left)
    Rect16 bounds{};
    int64_t rowBytes = 0;
    int64_t columnStep = 0;
    int32_t bytesPerSample = 1;
};

// 0 when the plug-in's memory can take the plane's samples: row bits, column bits and bit offset
// whole bytes, and a depth equal to the plane's sample size; else paramErr.
OSErr CheckPortMemory(const PixelMemoryDesc& memory, int32_t bytesPerSample);

// Reads the part of writeRect that the (scaled) plane covers into `destination`, sampling the
// plane at the centre of each destination pixel; the part read goes to wroteRect when it is given.
// paramErr for a scaling with an empty rectangle.
OSErr ReadPlanePixels(const PortPlane& plane, const PSScaling* scaling, const VRect& writeRect,
                      const PixelMemoryDesc& destination, VRect* wroteRect);

// Writes the part of writeRect inside the plane from `source`.
void WritePlanePixels(const PortPlane& plane, const VRect& writeRect, const PixelMemoryDesc& source);
