/* The deterministic 6000 x 4000 RGB test image of the peer comparison, shared by our programs
 * (C++) and the peers' (C), so that every program works on the same pixels without timing any
 * file loading: smooth gradients, a checker of large squares, fine noise and a lattice of small
 * bright highlights that a lens blur turns into iris shapes. */
#ifndef KV_BENCH_TEST_IMAGE_H
#define KV_BENCH_TEST_IMAGE_H

#include <stdint.h>

#define kTestImageWidth 6000
#define kTestImageHeight 4000

static inline uint32_t TestImageHash(uint32_t x, uint32_t y)
{
    uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

/* Sample c (0 red, 1 green, 2 blue) of pixel (x, y). */
static inline uint8_t TestImageSample(int x, int y, int c)
{
    const int dx = x % 300 - 150, dy = y % 300 - 150;
    if (dx * dx + dy * dy < 30)
        return 255;
    const int checker = ((x / 500 + y / 500) & 1) ? 60 : 0;
    const int noise = (int)(TestImageHash((uint32_t)x, (uint32_t)y) >> (8 * c)) & 31;
    int value;
    switch (c) {
    case 0: value = x * 160 / kTestImageWidth; break;
    case 1: value = y * 160 / kTestImageHeight; break;
    default: value = 160 - (x + y) * 160 / (kTestImageWidth + kTestImageHeight); break;
    }
    return (uint8_t)(value + checker + noise);
}

/* Row y of the image into `row`, `planes` bytes a pixel of which the first three are set. */
static inline void TestImageRow(uint8_t* row, int y, int planes)
{
    for (int x = 0; x < kTestImageWidth; ++x)
        for (int c = 0; c < 3; ++c)
            row[(long)x * planes + c] = TestImageSample(x, y, c);
}

#endif
