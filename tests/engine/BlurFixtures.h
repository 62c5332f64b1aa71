#pragma once
// Image caches filled with reproducible noise, read back as plain sample vectors, for the blur
// tests.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/LumakParallel.h"
#include "shared/LumakPSImageCache.h"
#include "support/TileFixtures.h"

namespace kvtest {

struct CacheShape {
    int width;
    int height;
    int planes;
    int extraChannels;
    int bytesPerChannel;
};

// Samples of a cache, row by row, every sample of a pixel (transparency included).
using Samples = std::vector<uint32_t>;

inline Samples CacheSamples(const LumakPSImageCache& cache)
{
    Samples samples;
    const int perRow = cache.width * (cache.planes + cache.extraChannels);
    for (int row = 0; row < cache.height; ++row) {
        const uint8_t* line = cache.GetData(row);
        for (int i = 0; i < perRow; ++i) {
            if (cache.bytesPerChannel == 2) {
                uint16_t sample;
                std::memcpy(&sample, line + 2 * i, 2);
                samples.push_back(sample);
            } else {
                samples.push_back(line[i]);
            }
        }
    }
    return samples;
}

inline void SetCacheSamples(LumakPSImageCache& cache, const Samples& samples)
{
    const int perRow = cache.width * (cache.planes + cache.extraChannels);
    for (int row = 0; row < cache.height; ++row) {
        uint8_t* line = cache.GetData(row);
        for (int i = 0; i < perRow; ++i) {
            const uint32_t sample = samples[size_t(row) * size_t(perRow) + size_t(i)];
            if (cache.bytesPerChannel == 2) {
                const auto wide = static_cast<uint16_t>(sample);
                std::memcpy(line + 2 * i, &wide, 2);
            } else {
                line[i] = static_cast<uint8_t>(sample);
            }
        }
    }
}

// Noise over the whole range of the depth (or `value` everywhere when it is not negative).
inline std::unique_ptr<LumakPSImageCache> MakeCache(const CacheShape& shape, int64_t value = -1)
{
    auto cache = std::make_unique<LumakPSImageCache>(1, false);
    if (cache->Create(3, shape.width, shape.height, shape.bytesPerChannel, shape.planes, shape.extraChannels, 0, 0) != 0)
        return nullptr;
    const uint32_t mask = shape.bytesPerChannel == 2 ? 0xFFFF : 0xFF;
    Samples samples(size_t(shape.width) * size_t(shape.height) * size_t(shape.planes + shape.extraChannels));
    uint32_t state = 12345;
    for (uint32_t& sample : samples) {
        state = state * 1103515245u + 12345u;
        sample = value >= 0 ? uint32_t(value) : (state >> 8) & mask;
    }
    SetCacheSamples(*cache, samples);
    return cache;
}

// The samples of tile rows one row after another.
inline Samples FlattenRows(const SampleRows& rows)
{
    Samples samples;
    for (const auto& row : rows)
        samples.insert(samples.end(), row.begin(), row.end());
    return samples;
}

// Rows of an 11 × 20 tile of two planes (colour, then alpha) in a fixed, uneven pattern.
inline SampleRows TwoPlanePatternRows()
{
    SampleRows rows(20);
    for (int r = 0; r < 20; ++r) {
        for (int i = 0; i < 2 * 11; ++i)
            rows[size_t(r)].push_back((r * 37 + i * 11) % 256);
    }
    return rows;
}

// Pins the number of threads the blurs use for the life of the object.
class ScopedThreadLimit {
public:
    explicit ScopedThreadLimit(int threads) { LumakParallel::SetThreadLimit(threads); }
    ~ScopedThreadLimit() { LumakParallel::SetThreadLimit(0); }
    ScopedThreadLimit(const ScopedThreadLimit&) = delete;
    ScopedThreadLimit& operator=(const ScopedThreadLimit&) = delete;
};

} // namespace kvtest
