/*
 * Picks up image caches that already exist in this process. Their addresses travel as 64-bit
 * integers in the filter's descriptor parameters, and each is turned back into a pointer by
 * itself, so one may be null while the others are set.
 */
#include "engine/KVMainDialogModel.h"

#include "hostbridge/PIUSuites.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LumakErrors.h"
#include "shared/LumakPSImageCache.h"

namespace {

// The live cache whose address the descriptor holds under `key`; null when the key is missing or
// the address names no cache of this process.
LumakPSImageCache* ReadCacheAddress(PIActionDescriptor descriptor, DescriptorKeyID key)
{
    int64_t address = 0;
    if (sPSActionDescriptor->GetInteger64(descriptor, key, &address) != noErr)
        return nullptr;
    return LumakPSImageCache::FromAddress(static_cast<uint64_t>(address));
}

} // namespace

void KVMainDialogModel::ReadHandedOverCaches()
{
    // Without a descriptor the three pointers keep the values they had; with one, a missing key
    // sets its pointer to null.
    if (!filterRecord || !filterRecord->descriptorParameters ||
        !filterRecord->descriptorParameters->descriptor)
        return;
    try {
        PIActionDescriptor descriptor = nullptr;
        const OSErr error = sPSActionDescriptor->HandleToDescriptor(
            filterRecord->descriptorParameters->descriptor, &descriptor);
        if (error != noErr) {
            LUMAK_LOG_ERROR(error);
            return;
        }
        aboveImage_ = ReadCacheAddress(descriptor, kKeyAbove);
        belowImage_ = ReadCacheAddress(descriptor, kKeyBelow);
        focusMaskImage_ = ReadCacheAddress(descriptor, kKeyFocusMask);
        // The pointers read above address caches, not storage inside the descriptor, so they do
        // not depend on it.
        sPSActionDescriptor->Free(descriptor);
    } catch (unsigned int hostError) {
        LUMAK_LOG_ERROR(static_cast<int>(hostError));
    }
}
