// Fuzz target of the recorded file names: the bytes as an alias record in a handle, resolved, and
// as the recorded 'Path' text of the filter (a file URL or a path).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "launch/LumakPhotoshopUtils.h"
#include "platform/Alias.h"
#include "platform/FileRef.h"
#include "platform/Handle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Handle alias = plat::NewHandle(static_cast<int64_t>(size));
    if (!alias)
        return 0;
    if (size)
        std::memcpy(plat::LockHandle(alias), data, size);
    plat::UnlockHandle(alias);
    plat::FileRef target;
    plat::ResolveAlias(alias, target);
    plat::DisposeHandle(alias);

    std::string path;
    LumakPhotoshopUtils::PresetPathFromURLText(std::string(reinterpret_cast<const char*>(data), size),
                                               path);
    return 0;
}
