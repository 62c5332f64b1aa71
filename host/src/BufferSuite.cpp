/*
 * Hands memory to plug-ins in two separate ways: the buffer procedures give out records that wrap
 * a handle and count locks, and the buffer suite gives out plain blocks. Each side keeps a set of
 * what it handed out and looks an ID or pointer up there before using it. A request must fit the
 * fixed space less a reserve, and the suite's blocks also count against an optional budget.
 */
#include "host/BufferSuite.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "platform/Handle.h"
#include "platform/MemoryBlock.h"
#include "pluginapi/PIBarrier.h"
#include "pluginapi/PIResultCodes.h"

namespace {

// Every buffer handed out, so that a stale or foreign buffer ID is refused, not dereferenced.
std::unordered_set<PIBufferRecord*>& LiveBuffers()
{
    static std::unordered_set<PIBufferRecord*> buffers;
    return buffers;
}

PIBufferRecord* LiveBuffer(BufferID buffer)
{
    return buffer && LiveBuffers().contains(buffer) ? buffer : nullptr;
}

bool WithinLimit(int32_t size)
{
    // With a space of 1000 and a reserve of 100, a size of 900 passes and 901 does not. Zero is
    // allowed.
    return size >= 0 && size + BufferSuite::sReserveBytes <= BufferSuite::sSpaceBytes;
}

OSErr AllocateBuffer(int32_t size, BufferID* buffer)
{
    if (!buffer)
        return paramErr;
    *buffer = nullptr;
    if (!WithinLimit(size))
        return memFullErr;
    return PIGuard(
        [&]() -> OSErr {
            // The unique_ptr frees the record on every early exit; it does not own the handle
            // inside.
            auto record = std::make_unique<PIBufferRecord>();
            record->handle = plat::NewHandle(size);
            if (!record->handle)
                return memFullErr;
            // If the insertion throws, the handle has to be disposed of by hand, and the rethrow
            // lets the barrier turn the exception into memFullErr.
            try {
                LiveBuffers().insert(record.get());
            } catch (...) {
                plat::DisposeHandle(record->handle);
                throw;
            }
            *buffer = record.release();
            return noErr;
        },
        OSErr{memFullErr});
}

Ptr LockBuffer(BufferID buffer, PIBoolean)
{
    return PIGuardValue(
        [&]() -> Ptr {
            PIBufferRecord* record = LiveBuffer(buffer);
            if (!record)
                return nullptr;
            // Locks nest: the handle stays locked until as many unlocks have come in.
            ++record->lockCount;
            return static_cast<Ptr>(plat::LockHandle(record->handle));
        },
        Ptr{nullptr});
}

void UnlockBuffer(BufferID buffer)
{
    PIGuardVoid([&] {
        PIBufferRecord* record = LiveBuffer(buffer);
        // After two locks the first unlock brings the count to 1 and returns; the second reaches 0
        // and unlocks the handle.
        if (!record || --record->lockCount > 0)
            return;
        // A surplus unlock takes the count to -1; resetting it makes the next lock count from 1
        // again.
        record->lockCount = 0;
        plat::UnlockHandle(record->handle);
    });
}

void FreeBuffer(BufferID buffer)
{
    PIGuardVoid([&] {
        PIBufferRecord* record = LiveBuffer(buffer);
        if (!record)
            return;
        // The ID leaves the set before its memory goes, so later calls with it are refused. The
        // lock count is not consulted: a locked buffer is freed too.
        LiveBuffers().erase(record);
        plat::DisposeHandle(record->handle);
        delete record;
    });
}

int32_t BufferSpace() { return static_cast<int32_t>(BufferSuite::sSpaceBytes); }

// ---- The buffer suite ----

// Blocks handed out by the suite, so that a foreign pointer is refused rather than freed.
std::unordered_set<void*>& LiveBlocks()
{
    static std::unordered_set<void*> blocks;
    return blocks;
}

// Empty means that no budget applies.
std::optional<int64_t> gSuiteBudget;
int64_t gSuiteBlockBytes = 0;

bool WithinLimit(uint32_t size)
{
    // The budget covers all live blocks together, while the test below looks at this request
    // alone. With a budget of 1000 and 700 in use, 300 passes and 301 fails. The sums are 64-bit,
    // so a large size cannot wrap around.
    if (gSuiteBudget && gSuiteBlockBytes + int64_t{size} > *gSuiteBudget)
        return false;
    return int64_t{size} + BufferSuite::sReserveBytes <= BufferSuite::sSpaceBytes;
}

void* NewLiveBlock(uint32_t size)
{
    void* block = plat::NewBlock(size);
    if (!block)
        return nullptr;
    try {
        LiveBlocks().insert(block);
        // Counted only after the insertion succeeded, so a throw leaves the total unchanged.
        // DisposeBuffer subtracts BlockSize, which must therefore equal the size added here.
        gSuiteBlockBytes += size;
    } catch (...) {
        plat::DisposeBlock(block);
        throw;
    }
    return block;
}

// The size asked for when it fits, else the minimum; *requestedSize receives what was obtained.
Ptr NewBuffer(uint32_t* requestedSize, uint32_t minimumSize)
{
    return PIGuardValue(
        [&]() -> Ptr {
            const uint32_t wanted = requestedSize ? std::max(*requestedSize, minimumSize) : minimumSize;
            void* block = nullptr;
            uint32_t obtained = 0;
            // The second round runs only if the first gave no block. For 5000 wanted and a minimum
            // of 1000, a budget with 2000 left refuses the first and grants the second, and 1000
            // is reported; if both fail, 0 is.
            for (uint32_t size : {wanted, minimumSize}) {
                if (!block && WithinLimit(size) && (block = NewLiveBlock(size)))
                    obtained = size;
            }
            if (requestedSize)
                *requestedSize = obtained;
            return static_cast<Ptr>(block);
        },
        Ptr{nullptr});
}

void DisposeBuffer(Ptr* buffer)
{
    if (!buffer || !*buffer)
        return;
    // A foreign pointer is not freed, yet the caller's variable is still cleared. The size must be
    // read before the block is disposed of.
    if (LiveBlocks().erase(*buffer) == 1) {
        gSuiteBlockBytes -= static_cast<int64_t>(plat::BlockSize(*buffer));
        plat::DisposeBlock(*buffer);
    }
    *buffer = nullptr;
}

uint32_t GetBufferSize(Ptr buffer)
{
    return buffer && LiveBlocks().contains(buffer) ? static_cast<uint32_t>(plat::BlockSize(buffer)) : 0;
}

uint32_t GetBufferSpace() { return static_cast<uint32_t>(BufferSuite::sSpaceBytes); }

} // namespace

const PSBufferSuite1 BufferSuite::sSuite = {NewBuffer, DisposeBuffer, GetBufferSize, GetBufferSpace};

const BufferProcs BufferSuite::sProcs = {
    kCurrentBufferProcsVersion,
    kCurrentBufferProcsCount,
    AllocateBuffer,
    LockBuffer,
    UnlockBuffer,
    FreeBuffer,
    BufferSpace,
};

size_t BufferSuite::LiveCount() { return LiveBuffers().size(); }

// Lowering the budget below what is in use frees nothing; it only makes new requests fail.
void BufferSuite::SetSuiteBudget(std::optional<int64_t> bytes) { gSuiteBudget = bytes; }

int64_t BufferSuite::SuiteBlockBytes() { return gSuiteBlockBytes; }

// Counts the handles of the buffer procedures only; the suite's blocks are in SuiteBlockBytes.
int64_t BufferSuite::LiveBytes()
{
    int64_t bytes = 0;
    for (const PIBufferRecord* record : LiveBuffers())
        bytes += plat::HandleSize(record->handle);
    return bytes;
}
