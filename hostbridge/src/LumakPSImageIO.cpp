#include "hostbridge/LumakPSImageIO.h"

#include <cstdint>

#include "hostbridge/LumakPSFilterIO.h"
#include "hostbridge/PSActionsLayerCreation.h"
#include "hostbridge/PSActionsSelection.h"
#include "hostbridge/PSActionsShared.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LumakErrors.h"
#include "shared/LumakPSImageCache.h"
#include "shared/LumakResultCodes.h"

namespace {

// Plays the hidden plug-in's event with the cache's address under `key`: 0, the host's result,
// or -1 when a suite cannot be used.
int32_t PlayTransferEvent(const char* event, DescriptorKeyID key, const LumakPSImageCache& cache)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSCheck(sPSActionDescriptor->PutInteger64(descriptor, key, static_cast<int64_t>(reinterpret_cast<uintptr_t>(&cache))));
        PSPlay(PSStringID(event), descriptor);
    });
}

// The played plug-in reports its transfer in the cache's status; it starts as a failure, so that
// an event nobody carried out is no success.
void MarkPending(const LumakPSImageCache& cache)
{
    const_cast<LumakPSImageCache&>(cache).status = kLumakErrNotTransferred;
}

int TransferStatus(const LumakPSImageCache& cache)
{
    if (cache.status != 0)
        LUMAK_LOG_ERROR(cache.status);
    return cache.status;
}

// Writes through the hidden plug-in's event: only 0 is success; a host error is answered as it
// is, any other failure as -1.
int PutThroughEvent(const char* event, const LumakPSImageCache& cache)
{
    MarkPending(cache);
    const int32_t result = PlayTransferEvent(event, kKeySetImage, cache);
    if (result != 0)
        return result;
    return TransferStatus(cache);
}

int GetThroughEvent(LumakPSImageCache& cache)
{
    int32_t result = RasterizeLayer();
    if (result != 0) {
        result = result == kLumakErrFailed ? kLumakErrUnexpected : result;
        LUMAK_LOG_ERROR(result);
        return result;
    }
    // A host that cannot tell the mask's state answers so for a layer without a mask: the layer
    // is then read without one rather than not at all.
    unsigned char hasMask = 0, enabled = 1;
    if (const int32_t status = GetLayerMaskStatus(hasMask, enabled)) {
        LUMAK_LOG_ERROR(status);
        enabled = 0;
    }
    cache.useLayerMask = hasMask && enabled;

    MarkPending(cache);
    result = PlayTransferEvent(LumakPSImageIO::kHiddenFilterEvent, kKeyGetImage, cache);
    if (result != 0 && result != errTransferEventAnswered) {
        result = result == kLumakErrFailed ? kLumakErrUnexpected : result;
        LUMAK_LOG_ERROR(result);
        return result;
    }
    return TransferStatus(cache);
}

} // namespace

int LumakPSImageIO::GetImageFromPS(LumakPSImageCache* cache, FilterRecord* record)
{
    if (!cache) {
        LUMAK_LOG_ERROR(kLumakErrFailed);
        return kLumakErrFailed;
    }
    return record ? LumakPSFilterIO::GetImage(cache, record) : GetThroughEvent(*cache);
}

int LumakPSImageIO::PutImageToPS(const LumakPSImageCache* cache, FilterRecord* record)
{
    if (!cache) {
        LUMAK_LOG_ERROR(kLumakErrFailed);
        return kLumakErrFailed;
    }
    return record ? LumakPSFilterIO::SetImage(cache, record) : PutThroughEvent(kHiddenFilterEvent, *cache);
}

int LumakPSImageIO::PutSelectionToPS(const LumakPSImageCache* cache, PISelectionParams* params)
{
    if (!cache || !cache->GetMask(0))
        return 0;
    return params ? LumakPSFilterIO::SetSelection(cache, params) : PutThroughEvent(kHiddenSelectionEvent, *cache);
}
