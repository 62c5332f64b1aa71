// A filter plug-in that only counts its calls: it answers every selector with no error and adds
// one to the data word the host keeps for it.

#include <cstdint>
#include <type_traits>

#include "ProbeCounter.h"
#include "pluginapi/PIFilter.h"
#include "pluginapi/PIResultCodes.h"

extern "C" PI_EXPORT void FilterPluginMain(int16_t selector, FilterRecord* record, intptr_t* data,
                                           int16_t* result)
{
    (void)selector;
    (void)record;
    CountProbeCall();
    if (data)
        ++*data;
    if (result)
        *result = noErr;
}

static_assert(std::is_same_v<decltype(&FilterPluginMain), FilterPluginMainProc>);
