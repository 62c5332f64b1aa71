// A module that works on image caches by address, as the plug-ins of one process do with the
// addresses they find in scripting events. Built twice, so that a cache made by one module can be
// filled, kept and released by the other with its own copy of the support library.

#include <cstdint>
#include <cstring>

#include "pluginapi/PITypes.h"
#include "shared/LumakPSImageCache.h"

namespace {

constexpr int kRGB = 3;

// No exception leaves the module.
template <typename Result, typename Body>
Result Guarded(Result failure, Body body)
{
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

} // namespace

extern "C" {

// The address of a new 8-bit RGB cache with a selection mask, or 0.
PI_EXPORT uint64_t ImageCacheProbeMake(int32_t width, int32_t height)
{
    return Guarded<uint64_t>(0, [&]() -> uint64_t {
        auto* cache = new LumakPSImageCache(0, true);
        if (cache->Create(kRGB, width, height, 1, 3, 0, 1, 0) != 0) {
            LumakPSImageCache::Release(cache);
            return 0;
        }
        return reinterpret_cast<uint64_t>(cache);
    });
}

// Sets every pixel and mask byte of the cache at `address`; -1 when that is no live cache.
PI_EXPORT int32_t ImageCacheProbeFill(uint64_t address, uint8_t value)
{
    return Guarded<int32_t>(-1, [&]() -> int32_t {
        LumakPSImageCache* cache = LumakPSImageCache::FromAddress(address);
        if (!cache)
            return -1;
        for (int row = 0; row < cache->height; ++row) {
            std::memset(cache->GetData(row), value, cache->rowBytes);
            if (uint8_t* mask = cache->GetMask(row))
                std::memset(mask, value, static_cast<size_t>(cache->width));
        }
        cache->status = 0;
        return 0;
    });
}

// The sum of every pixel and mask byte; -1 when `address` is no live cache.
PI_EXPORT int64_t ImageCacheProbeSum(uint64_t address)
{
    return Guarded<int64_t>(-1, [&]() -> int64_t {
        const LumakPSImageCache* cache = LumakPSImageCache::FromAddress(address);
        if (!cache)
            return -1;
        int64_t sum = 0;
        for (int row = 0; row < cache->height; ++row) {
            const uint8_t* pixels = cache->GetData(row);
            for (uint64_t i = 0; i < cache->rowBytes; ++i)
                sum += pixels[i];
            if (const uint8_t* mask = cache->GetMask(row))
                for (int x = 0; x < cache->width; ++x)
                    sum += mask[x];
        }
        return sum;
    });
}

// Takes one reference; -1 when `address` is no live cache.
PI_EXPORT int32_t ImageCacheProbeRetain(uint64_t address)
{
    return Guarded<int32_t>(-1, [&]() -> int32_t {
        LumakPSImageCache* cache = LumakPSImageCache::FromAddress(address);
        if (!cache)
            return -1;
        ++cache->refCount;
        return 0;
    });
}

// Drops one reference, destroying the cache at the last; -1 when `address` is no live cache.
PI_EXPORT int32_t ImageCacheProbeRelease(uint64_t address)
{
    return Guarded<int32_t>(-1, [&]() -> int32_t {
        LumakPSImageCache* cache = LumakPSImageCache::FromAddress(address);
        if (!cache)
            return -1;
        LumakPSImageCache::Release(cache);
        return 0;
    });
}

// The bytes of the caches this module made that are still live.
PI_EXPORT uint64_t ImageCacheProbeTotalSize()
{
    return Guarded<uint64_t>(0, [] { return LumakPSImageCache::GetTotalCacheSize(); });
}

} // extern "C"
