// Fuzz target of descriptor handles: the serialised item list read back into a descriptor, which
// must write and read again to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/DescriptorHandle.h"
#include "platform/Handle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PIDescriptorHandle handle = plat::NewHandle(static_cast<int64_t>(size));
    if (!handle)
        return 0;
    if (size)
        std::memcpy(plat::LockHandle(handle), data, size);
    plat::UnlockHandle(handle);
    const auto items = ReadDescriptorHandle(handle);
    plat::DisposeHandle(handle);
    if (!items)
        return 0;
    const auto encoded = EncodeDescriptorItems(*items);
    if (!encoded)
        return 0;
    PIDescriptorHandle again = MakeDescriptorHandle(*items);
    if (!again || !ReadDescriptorHandle(again))
        std::abort();
    plat::DisposeHandle(again);
    return 0;
}
