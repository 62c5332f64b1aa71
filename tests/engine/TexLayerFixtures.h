#pragma once
// Images and read-backs for the texture-layer and renderer tests.

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "shared/LumakImageTile.h"

namespace kvtest {

// An image with its own storage whose every sample differs from its neighbours in a way no
// offset or flip preserves. 16-bit samples span the host's 0..32768.
inline std::unique_ptr<LumakImageTile> MakePatternImage(int width, int height, int planes,
                                                        int bytesPerChannel, bool alpha) {
    auto image = std::make_unique<LumakImageTile>();
    image->scene = LumakScene(0.0f, 0.0f, float(width), float(height));
    image->hasAlpha = alpha;
    if (image->alloc(bytesPerChannel, planes) != 0) return nullptr;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image->bits(y);
        for (int x = 0; x < width; ++x) {
            for (int p = 0; p < planes; ++p) {
                const uint32_t hash = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u) ^
                                      (uint32_t(p + 1) * 83492791u);
                const size_t index = size_t(x) * planes + p;
                if (bytesPerChannel == 1) row[index] = uint8_t(hash >> 7);
                else reinterpret_cast<uint16_t*>(row)[index] = uint16_t((hash >> 5) % 32769u);
            }
        }
    }
    return image;
}

// One sample of the image as the 8-bit texture holds it: 16-bit samples doubled into the full
// range (alpha only when the image's alpha flag is set), missing planes as GL fills them.
inline double TextureSample(LumakImageTile& image, int x, int y, int channel) {
    const int planes = image.planes;
    int plane = channel;
    if (planes == 1) {
        if (channel < 3) return 0;
        plane = 0;
    } else if (planes == 3 && channel == 3) {
        return 255;
    }
    const uint8_t* row = image.bits(y);
    const size_t index = size_t(x) * planes + plane;
    if (image.bytesPerChannel == 1) return row[index];
    const bool isAlpha = channel == 3;
    const double scale = isAlpha && !image.hasAlpha ? 1.0 : 2.0;
    const double value = std::min(1.0, scale * reinterpret_cast<const uint16_t*>(row)[index] / 65535.0);
    return double(std::lround(value * 255.0));
}

// The framebuffer's pixels, row 0 at the bottom, 4 bytes each.
inline std::vector<uint8_t> ReadFramebuffer(int width, int height) {
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace kvtest
