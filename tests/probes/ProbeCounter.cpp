#include "ProbeCounter.h"

#include <cstdint>

#include "pluginapi/PITypes.h"
#include "shared/LumakMemoryAllocator.h"

namespace {

int32_t gCounter = 0;
// A block of gCounter bytes held with this module's copy of the support library's allocator.
void* gBlock = nullptr;

} // namespace

void CountProbeCall() { ++gCounter; }

extern "C" {

// Sets the counter and replaces the held block by one of `value` bytes; answers that block, or
// null for a value below 1 or when no memory is to be had.
PI_EXPORT void* ProbeSetCounter(int32_t value)
{
    gCounter = value;
    if (gBlock)
        LumakMemoryAllocator::Free(gBlock);
    gBlock = value > 0 ? LumakMemoryAllocator::Alloc(static_cast<uint64_t>(value),
                                                     kLumakMemorySystem)
                       : nullptr;
    return gBlock;
}

PI_EXPORT int32_t ProbeGetCounter() { return gCounter; }

// The size this module's allocator recorded for `block`; 0 for a block it did not hand out.
PI_EXPORT uint64_t ProbeRecordedSize(void* block)
{
    return LumakMemoryAllocator::GetBufSize(block);
}

} // extern "C"
