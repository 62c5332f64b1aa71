/*
 * Holds one block of memory from the C heap, an anonymous mapping or the host's buffer suite, and
 * gives it back the way it came. A successful allocation records address, size and source
 * together, and Free picks the release route from that source. A failed allocation returns null
 * and leaves the record alone. Allocating again overwrites the record without releasing the old
 * block, so Free must come first.
 */
#include "shared/LumakMemoryBlock.h"

#include <cerrno>
#include <cstdlib>

#include <sys/mman.h>

#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {

LumakMemoryBlock::SystemCalls gSystemCalls = {std::malloc, std::free, ::mmap, ::munmap};

} // namespace

// A system-memory block is refused when this much cannot still be had after it.
bool LumakMemoryBlock::HeadroomRemains()
{
    void* probe = gSystemCalls.heapAlloc(kHeadroomBytes);
    if (!probe)
        return false;
    gSystemCalls.heapFree(probe);
    return true;
}

// A block is released through the table in force at that moment, so swap tables only while no
// block is held.
LumakMemoryBlock::SystemCalls LumakMemoryBlock::ReplaceSystemCallsForTesting(const SystemCalls& calls)
{
    SystemCalls previous = gSystemCalls;
    gSystemCalls = calls;
    return previous;
}

LumakMemoryBlock::~LumakMemoryBlock()
{
    // Free keeps the record when a release fails; Reset then clears it, since nothing can retry
    // after destruction.
    Free();
    Reset();
}

void* LumakMemoryBlock::AllocFromSystem(uint64_t size)
{
    void* address = gSystemCalls.heapAlloc(size);
    if (!address) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return nullptr;
    }
    // The new block is still held here, so the probe measures what is left beside it.
    if (!HeadroomRemains()) {
        LumakErrors::LogEntry("LumakMemoryBlock::AllocFromSystem> Allocation would not leave enough headroom!\n");
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        gSystemCalls.heapFree(address);
        return nullptr;
    }
    record(address, size, kLumakMemorySystem);
    return address;
}

void* LumakMemoryBlock::AllocFromMemoryMap(uint64_t size)
{
    // Cleared so that a failure does not log a stale errno.
    errno = 0;
    void* address = gSystemCalls.map(nullptr, size, PROT_READ | PROT_WRITE, MAP_ANONYMOUS | MAP_SHARED, -1, 0);
    if (address == MAP_FAILED) {
        if (errno != 0)
            LUMAK_LOG_ERROR(errno);
        return nullptr;
    }
    record(address, size, kLumakMemoryMap);
    return address;
}

void* LumakMemoryBlock::AllocFromPS(uint64_t size, const PSBufferSuite1* suite)
{
    if (!suite) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return nullptr;
    }
    constexpr uint64_t kLargestHostBuffer = UINT32_MAX;
    // New takes a 32-bit size: 4294967296 would be cut to 0, so larger sizes are refused before
    // the call.
    Ptr address = size <= kLargestHostBuffer ? suite->New(nullptr, static_cast<uint32_t>(size)) : nullptr;
    if (!address) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return nullptr;
    }
    record(address, size, kLumakMemoryHost);
    suite_ = suite;
    return address;
}

int LumakMemoryBlock::FreeFromPS()
{
    if (!suite_) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    if (address_) {
        Ptr address = static_cast<Ptr>(address_);
        suite_->Dispose(&address);
        address_ = nullptr;
    }
    return kLumakNoErr;
}

int LumakMemoryBlock::Free()
{
    switch (source_) {
    case kLumakMemoryHost:
        // FreeFromPS clears only the address; Reset then drops size, source and suite.
        if (const int result = FreeFromPS())
            return result;
        Reset();
        return kLumakNoErr;
    case kLumakMemoryMap:
        return FreeFromMemoryMap();
    case kLumakMemorySystem:
        FreeFromSystem();
        return kLumakNoErr;
    default:
        Reset();
        return kLumakNoErr;
    }
}

void LumakMemoryBlock::FreeFromSystem()
{
    if (!address_)
        return;
    gSystemCalls.heapFree(address_);
    Reset();
}

int LumakMemoryBlock::FreeFromMemoryMap()
{
    if (!address_)
        return kLumakNoErr;
    // Unmapping needs the recorded size. On failure the record stays, so that Free can be tried
    // again.
    if (gSystemCalls.unmap(address_, size_) != 0) {
        constexpr int kUnmapFailed = -1;
        LUMAK_LOG_ERROR(kUnmapFailed);
        return kUnmapFailed;
    }
    Reset();
    return kLumakNoErr;
}

// Forgets the block without releasing it, so calling this on a block still held leaks it.
void LumakMemoryBlock::Reset()
{
    record(nullptr, 0, 0);
    suite_ = nullptr;
}

const char* LumakMemoryBlock::SourceName(int source)
{
    switch (source) {
    case kLumakMemoryHost:
        return "Photoshop Memory";
    case kLumakMemoryMap:
        return "Memory Map";
    case kLumakMemorySystem:
        return "System Memory";
    default:
        return "UNKNOWN!";
    }
}

void LumakMemoryBlock::record(void* address, uint64_t size, int source)
{
    address_ = address;
    size_ = size;
    source_ = source;
}
