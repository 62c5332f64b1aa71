#pragma once
// What the engine asks of the dialog's preview view: a rendering of the current effect. The
// preview view implements it, so the engine never depends on the dialog.

class LumakPSImageCache;

class KVPreviewImageSource {
public:
    virtual ~KVPreviewImageSource() = default;

    // Renders the current effect into an image cache. When `cache` is null on entry a new cache
    // is handed to the caller (who releases it with LumakPSImageCache::Release): for `size` > 0
    // an 8-bit cache fitted into size × size pixels without extra channel or masks, for
    // `size` <= 0 one of the original image's geometry. 0, or an error code already logged.
    virtual int ReadImage(LumakPSImageCache*& cache, int size) = 0;
};
