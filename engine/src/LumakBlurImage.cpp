/*
 * Describes an image from either of two sources in one form: its size, its sample layout and a
 * pointer to each row. Both Take overloads fill the layout first, because collectRows checks it
 * and uses the height. The rows point into the source's memory, so the source must outlive their
 * use.
 */
#include "LumakBlurImage.h"

#include "shared/LumakErrors.h"
#include "shared/LumakImageTile.h"
#include "shared/LumakPSImageCache.h"
#include "shared/LumakResultCodes.h"

int LumakBlurImage::Take(LumakPSImageCache* cache)
{
    if (!cache) {
        LUMAK_LOG_ERROR(kLumakErrUnavailable);
        return kLumakErrUnavailable;
    }
    width = cache->width;
    height = cache->height;
    samplesPerPixel = cache->planes + cache->extraChannels;
    // One extra channel is left out of the count but still takes up space: 3 planes and 2 extra
    // channels give 5 samples and 4 channels.
    channels = cache->extraChannels > 0 ? samplesPerPixel - 1 : samplesPerPixel;
    bytesPerChannel = cache->bytesPerChannel;
    return collectRows([](void* image, int row) { return static_cast<LumakPSImageCache*>(image)->GetData(row); },
                       cache);
}

int LumakBlurImage::Take(LumakImageTile* tile)
{
    if (!tile) {
        LUMAK_LOG_ERROR(kLumakErrUnavailable);
        return kLumakErrUnavailable;
    }
    width = tile->pixelWidth();
    height = tile->rowCount();
    samplesPerPixel = tile->planes;
    channels = tile->hasAlpha ? samplesPerPixel - 1 : samplesPerPixel;
    bytesPerChannel = tile->bytesPerChannel;
    return collectRows([](void* image, int row) { return static_cast<LumakImageTile*>(image)->bits(row); }, tile);
}

int LumakBlurImage::collectRows(uint8_t* (*rowOf)(void*, int), void* image)
{
    rows.clear();
    if (width < 0 || height < 0 || channels < 0) {
        LUMAK_LOG_ERROR(kLumakErrUnavailable);
        return kLumakErrUnavailable;
    }
    rows.reserve(static_cast<size_t>(height));
    for (int row = 0; row < height; ++row) {
        uint8_t* data = rowOf(image, row);
        // A missing row ends the call with `rows` partly filled, so use them just after success.
        if (!data) {
            LUMAK_LOG_ERROR(kLumakErrUnavailable);
            return kLumakErrUnavailable;
        }
        rows.push_back(data);
    }
    return kLumakNoErr;
}
