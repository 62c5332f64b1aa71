#pragma once
// The pixel rows of an image cache or tile as the blurs work on them: every row's address taken
// once on the calling thread, so that worker threads never go through the image's accessors.

#include <cstddef>
#include <cstdint>
#include <vector>

class LumakImageTile;
class LumakPSImageCache;

struct LumakBlurImage {
    int width = 0;
    int height = 0;
    int samplesPerPixel = 0; // interleaved samples of a pixel, transparency included
    int channels = 0;        // the leading samples that are blurred
    int bytesPerChannel = 0;
    std::vector<uint8_t*> rows;

    // 0, or 1003 (logged) for a null image or a row that is missing.
    int Take(LumakPSImageCache* cache);
    int Take(LumakImageTile* tile);

    template <typename Sample>
    Sample* Row(int row) const { return reinterpret_cast<Sample*>(rows[static_cast<size_t>(row)]); }

private:
    int collectRows(uint8_t* (*rowOf)(void*, int), void* image);
};
