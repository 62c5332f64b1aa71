// A plug-in for the tests of the plug-in host: its entries report the resource map they run with,
// and throw when asked to, as a faulty plug-in would.

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "HostCallProbe.h"
#include "platform/ResourceMap.h"
#include "pluginapi/PITypes.h"

namespace {

// The PiPL resources of the current map: the bundle's own while the host calls an entry.
int16_t CurrentPiPLCount() { return plat::Count1Resources(plat::MakeResType("PiPL")); }

} // namespace

extern "C" PI_EXPORT void FilterPluginMain(int16_t selector, void* filterRecord, intptr_t* data,
                                           int16_t* result)
{
    (void)filterRecord;
    if (selector == kProbeThrowSelector)
        throw std::runtime_error("probe failure");
    if (selector == kProbeBadAllocSelector)
        throw std::bad_alloc();
    *data = plat::CurrentResourceMap();
    *result = CurrentPiPLCount();
}

extern "C" PI_EXPORT int32_t AutoPluginMain(const char* caller, const char* selector, void* message)
{
    if (std::strcmp(selector, kProbeThrowText) == 0)
        throw std::runtime_error("probe failure");
    if (std::strcmp(selector, kProbeBadAllocText) == 0)
        throw std::bad_alloc();
    *static_cast<int32_t*>(message) = plat::CurrentResourceMap();
    return std::strcmp(caller, kProbeCaller) == 0 ? CurrentPiPLCount() : -2;
}
