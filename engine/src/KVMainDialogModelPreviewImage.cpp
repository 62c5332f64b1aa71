// The small JPEG of the effect that every preset carries.

#include "engine/CBaseJPEG.h"
#include "engine/KVMainDialogModel.h"
#include "shared/LumakErrors.h"
#include "shared/LumakPSImageCache.h"
#include "shared/LumakResultCodes.h"

namespace {

// Both the size asked of the source and the limit the result is checked against, so a cache 256
// pixels wide passes and one of 257 is refused.
constexpr int kPreviewSide = 256;
constexpr int kPreviewQuality = 100;
constexpr int kRGBComponents = 3;

// What the compressor reads: 8-bit RGB in one band, at most the preview's size.
bool IsPreviewCache(const LumakPSImageCache& cache)
{
    // The height test comes before the data tests, so the last-row lookup is never made with a
    // negative index.
    return cache.bytesPerChannel == 1 && cache.planes == kRGBComponents &&
           cache.pixelStride == kRGBComponents && cache.width >= 1 && cache.height >= 1 &&
           cache.width <= kPreviewSide && cache.height <= kPreviewSide && cache.GetData(0) &&
           cache.GetData(cache.height - 1);
}

} // namespace

plat::Plist KVMainDialogModel::PreviewImageDataFromPreview(KVPreviewImageSource* preview)
{
    if (!preview)
        return {};
    LumakPSImageCache* cache = nullptr;
    if (preview->ReadImage(cache, kPreviewSide) != 0 || !cache) {
        // A cache handed over together with an error still has to be released on this early exit.
        LumakPSImageCache::Release(cache);
        return {};
    }
    plat::Plist data;
    if (!IsPreviewCache(*cache)) {
        LUMAK_LOG_ERROR(kLumakErrParam);
    } else {
        CBaseJPEG compressor;
        if (compressor.Compress(cache->GetData(0), kPreviewQuality, cache->width, cache->height,
                                kRGBComponents, cache->rowBytes))
            data = compressor.CopyOutputData();
    }
    // Released only now, because Compress reads the pixels straight from the cache's rows.
    LumakPSImageCache::Release(cache);
    return data;
}
