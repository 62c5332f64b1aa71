/*
 * Gets a cache pointer out of an event in two steps: the handle becomes a descriptor that its
 * holder frees, then the address under a key is read and checked.
 */
#include "HiddenTransferAddress.h"

#include <cstdint>

#include "hostbridge/PIUSuites.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LumakErrors.h"
#include "shared/LumakPSImageCache.h"

OSErr ReadTransferCache(PIActionDescriptor descriptor, DescriptorKeyID key, LumakPSImageCache*& cache)
{
    cache = nullptr;
    PIBoolean hasKey = false;
    if (const OSErr result = sPSActionDescriptor->HasKey(descriptor, key, &hasKey))
        return result;
    // A missing key is no failure: the caller sees success with a null cache and can go on to its
    // next key.
    if (!hasKey)
        return noErr;
    int64_t address = 0;
    if (const OSErr result = sPSActionDescriptor->GetInteger64(descriptor, key, &address))
        return result;
    cache = LumakPSImageCache::FromAddress(static_cast<uint64_t>(address));
    if (!cache) {
        LUMAK_LOG_ERROR(paramErr);
        return paramErr;
    }
    return noErr;
}

HiddenEventDescriptor::~HiddenEventDescriptor()
{
    if (descriptor_)
        sPSActionDescriptor->Free(descriptor_);
}

OSErr HiddenEventDescriptor::Read(PIDescriptorHandle handle)
{
    return sPSActionDescriptor->HandleToDescriptor(handle, &descriptor_);
}
