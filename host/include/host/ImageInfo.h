#pragma once
// The host's description of its image, filled when the image file is read and kept in the host's
// image records.

#include <cstdint>

#include "shared/LumakGeometry.h"

struct ImageInfo {
    int16_t mode = 0;            // 1 grayscale, 3 RGB, 4 CMYK at 8 bits; 10, 11, 13 at 16 bits
    int16_t planes = 0;          // channels of the document, extra channels included
    int64_t bytesPerPixel = 0;   // planes × depth / 8
    int64_t rowBytes = 0;        // width × bytes per pixel; rows are not padded
    Rect16 bounds;               // 0, 0, height, width after loading
    int16_t resolutionUnit = 0;  // 0 none, 1 pixels per inch, 2 pixels per centimetre
    float hResolution = 0;       // pixels per unit
    float vResolution = 0;
};
