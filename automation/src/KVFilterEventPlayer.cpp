/*
 * Plays the filter's event with the cache addresses packed into its descriptor, then swaps the
 * caller's descriptor for the one that came back. The addresses are plain numbers, so the caches
 * must stay alive until the play returns. Once the event has been named, the caller's old
 * descriptor is freed here and must not be used again.
 */
#include "automation/KVFilterEventPlayer.h"

#include "hostbridge/PIUSuites.h"
#include "pluginapi/PIActions.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace {

int64_t AddressOf(const LumakPSImageCache* cache) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(cache)); }

// The host's descriptor, or a new one; null when none could be made (the event then plays without).
PIActionDescriptor DescriptorWithCaches(PIActionParameters& parameters, const KVFilterEventCaches& caches)
{
    PIActionDescriptor descriptor = parameters.descriptor;
    if (!descriptor && sPSActionDescriptor->Make(&descriptor) != 0)
        return nullptr;
    if (!descriptor)
        return nullptr;
    // An absent cache is still written, as address 0, so a descriptor from an earlier recording
    // keeps no old address.
    sPSActionDescriptor->PutInteger64(descriptor, kKeyAbove, AddressOf(caches.above));
    sPSActionDescriptor->PutInteger64(descriptor, kKeyBelow, AddressOf(caches.below));
    sPSActionDescriptor->PutInteger64(descriptor, kKeyFocusMask, AddressOf(caches.mask));
    return descriptor;
}

} // namespace

int PlayKestrovaneFilterEvent(PIActionParameters& parameters, const KVFilterEventCaches& caches)
{
    DescriptorEventID event = 0;
    if (const OSErr named = sPSActionControl->StringIDToTypeID(kKestrovaneFilterEvent, &event))
        return static_cast<int16_t>(named);
    PIActionDescriptor played = DescriptorWithCaches(parameters, caches);
    PIActionDescriptor returned = nullptr;
    const int16_t result =
        static_cast<int16_t>(sPSActionControl->Play(&returned, event, played, parameters.playInfo));
    if (played)
        sPSActionDescriptor->Free(played);
    // Done after a failed play too, since the old descriptor is already freed.
    parameters.descriptor = returned;
    return result;
}
