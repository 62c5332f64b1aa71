// The hidden selection plug-in: makes the host's selection from the mask plane of the cache under
// 'SetI'. The transfer's result goes into that cache's status, which its player reads.

#include <type_traits>

#include "HiddenTransferAddress.h"
#include "hostbridge/LumakPSFilterIO.h"
#include "hostbridge/LumakPSImageIO.h"
#include "hostbridge/PIUSuites.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIResultCodes.h"
#include "pluginapi/PISelection.h"
#include "shared/LumakPSImageCache.h"

namespace {

// 0 also when the event names no cache: then no selection changes. A refused address answers
// paramErr, any other failure -1.
OSErr Execute(PISelectionParams& params)
{
    const PIDescriptorParameters* parameters = params.descriptorParameters;
    if (!parameters || !parameters->descriptor)
        return noErr;
    HiddenEventDescriptor descriptor;
    if (descriptor.Read(parameters->descriptor) != noErr)
        return kHiddenPluginFailed;
    LumakPSImageCache* cache = nullptr;
    if (const OSErr result = ReadTransferCache(descriptor.get(), kKeySetImage, cache))
        return result == paramErr ? result : kHiddenPluginFailed;
    if (cache)
        cache->status = LumakPSFilterIO::SetSelection(cache, &params);
    return noErr;
}

} // namespace

extern "C" PI_EXPORT void SelectionPluginMain(int16_t selector, PISelectionParams* params, intptr_t* data,
                                              int16_t* result)
{
    (void)data;
    if (!result)
        return;
    *result = noErr;
    if (selector != selectionSelectorExecute || !params)
        return;
    *result = RunHiddenPlugin(params->sSPBasic, [&] { return Execute(*params); });
}

static_assert(std::is_same_v<decltype(&SelectionPluginMain), SelectionPluginMainProc>);
