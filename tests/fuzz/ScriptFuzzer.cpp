// Fuzz target of the script texts the request runner takes: the bytes parsed as a script; what is
// taken names an application on one line and a time-out that can be waited for.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ScriptRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<plat::ParsedScript> script =
        plat::ScriptRunner::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!script)
        return 0;
    if (script->application.empty() || script->application.find_first_of("\"\n") != std::string::npos)
        std::abort();
    if (script->timeoutSeconds && *script->timeoutSeconds <= 0)
        std::abort();
    return 0;
}
