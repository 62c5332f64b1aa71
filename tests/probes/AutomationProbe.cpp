// An automation plug-in that only counts its calls: no error when it is given a caller and a
// selector, a bad-parameter answer otherwise.

#include <cstdint>
#include <type_traits>

#include "ProbeCounter.h"
#include "pluginapi/PIResultCodes.h"
#include "pluginapi/SPBasic.h"

extern "C" PI_EXPORT int32_t AutoPluginMain(const char* caller, const char* selector,
                                            void* message)
{
    (void)message;
    CountProbeCall();
    if (!caller || !selector)
        return kSPBadParameterError;
    return noErr;
}

static_assert(std::is_same_v<decltype(&AutoPluginMain), AutoPluginMainProc>);
