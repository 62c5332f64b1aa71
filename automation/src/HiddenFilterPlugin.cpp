// The hidden image-transfer filter: fills the cache under 'GetI' from the host's target layer and
// writes the cache under 'SetI' into it. Each transfer's result goes into that cache's status,
// which its player reads; the filter itself answers whether it understood the event.

#include <new>
#include <type_traits>

#include "HiddenTransferAddress.h"
#include "hostbridge/LumakPSFilterIO.h"
#include "hostbridge/LumakPSImageIO.h"
#include "hostbridge/PIUSuites.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIFilter.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LumakPSImageCache.h"

namespace {

// The event's transfers; paramErr until one of the keys is found.
OSErr RunTransfers(FilterRecord& record)
{
    const PIDescriptorParameters* parameters = record.descriptorParameters;
    if (!parameters || !parameters->descriptor)
        return paramErr;
    HiddenEventDescriptor descriptor;
    if (const OSErr result = descriptor.Read(parameters->descriptor))
        return result;

    OSErr answer = paramErr;
    LumakPSImageCache* cache = nullptr;
    if (const OSErr result = ReadTransferCache(descriptor.get(), kKeyGetImage, cache))
        return result;
    if (cache) {
        cache->status = LumakPSFilterIO::GetImage(cache, &record);
        answer = noErr;
    }
    if (const OSErr result = ReadTransferCache(descriptor.get(), kKeySetImage, cache))
        return result;
    if (cache) {
        cache->status = LumakPSFilterIO::SetImage(cache, &record);
        answer = noErr;
    }
    return answer;
}

OSErr Start(FilterRecord& record)
{
    return RunHiddenPlugin(record.sSPBasic, [&] { return RunTransfers(record); });
}

// No tiles are left for the host to deliver after the call.
void ClearRects(FilterRecord& record)
{
    record.inRect = PIRect16{0, 0, 0, 0};
    record.outRect = PIRect16{0, 0, 0, 0};
    record.maskRect = PIRect16{0, 0, 0, 0};
}

} // namespace

extern "C" PI_EXPORT void FilterPluginMain(int16_t selector, FilterRecord* record, intptr_t* data, int16_t* result)
{
    (void)data;
    if (!result)
        return;
    *result = noErr;
    if (!record)
        return;
    if (selector == filterSelectorStart)
        *result = Start(*record);
    // About's parameter block is no filter record.
    if (selector != filterSelectorAbout)
        ClearRects(*record);
}

static_assert(std::is_same_v<decltype(&FilterPluginMain), FilterPluginMainProc>);
