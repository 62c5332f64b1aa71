#pragma once
// The preview view's rendering, as the engine asks for it: an 8-bit RGB cache of a chosen size
// filled with a deterministic pattern, or a logged failure.

#include <cstdint>

#include "engine/KVPreviewImageSource.h"
#include "shared/LumakPSImageCache.h"

namespace kvtest {

class PreviewImageDouble : public KVPreviewImageSource {
public:
    PreviewImageDouble(int width, int height, int result = 0)
        : width_(width), height_(height), result_(result)
    {
    }

    int ReadImage(LumakPSImageCache*& cache, int size) override
    {
        lastSize = size;
        if (result_ != 0)
            return result_;
        cache = new LumakPSImageCache(0, false);
        const int created = cache->Create(3, width_, height_, 1, 3, 0, 0, 0);
        if (created != 0)
            return created;
        uint32_t state = 12345;
        for (int y = 0; y < height_; ++y) {
            uint8_t* row = cache->GetData(y);
            for (uint64_t i = 0; i < cache->rowBytes; ++i) {
                state = state * 1664525u + 1013904223u;
                row[i] = uint8_t(state >> 24);
            }
        }
        return 0;
    }

    int lastSize = 0;

private:
    int width_;
    int height_;
    int result_;
};

} // namespace kvtest
