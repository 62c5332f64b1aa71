#include "host/BasicSuiteProcs.h"

#include <cstring>

#include "pluginapi/PIResultCodes.h"

namespace basicsuite {

PIBoolean IsEqual(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    return std::strcmp(a, b) == 0;
}

// Plug-ins of this system take their memory elsewhere; the block procedures say so.
SPErr AllocateBlock(size_t, void**) { return kSPUnimplementedError; }
SPErr FreeBlock(void*) { return kSPUnimplementedError; }
SPErr ReallocateBlock(void*, size_t, void**) { return kSPUnimplementedError; }
SPErr Undefined() { return 0; }

} // namespace basicsuite
