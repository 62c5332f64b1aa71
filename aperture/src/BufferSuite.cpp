/*
 * Gives plug-ins memory buffers through a table of C callbacks, each buffer being a record that
 * owns a platform handle. A record enters the live set on allocation and leaves it when freed, and
 * the calls that take an ID check it against that set first. Exceptions are stopped by the PIGuard
 * wrappers before they reach the plug-in.
 */
#include "aperture/BufferSuite.h"

#include <memory>
#include <unordered_set>

#include "platform/Handle.h"
#include "pluginapi/PIBarrier.h"
#include "pluginapi/PIResultCodes.h"

namespace {

// Every buffer handed out, so that a stale or foreign buffer ID is refused, not dereferenced.
std::unordered_set<PIBufferRecord*>& LiveBuffers()
{
    static std::unordered_set<PIBufferRecord*> buffers;
    return buffers;
}

// The lookup compares addresses only, so an unknown pointer is refused without being read.
PIBufferRecord* LiveBuffer(BufferID buffer)
{
    return buffer && LiveBuffers().contains(buffer) ? buffer : nullptr;
}

bool WithinLimit(int32_t size)
{
    // Zero is accepted, and so is a size that together with the reserve exactly fills the space.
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
            auto record = std::make_unique<PIBufferRecord>();
            record->handle = plat::NewHandle(size);
            if (!record->handle)
                return memFullErr;
            // The unique_ptr would free only the record, so the handle is disposed here if the
            // insertion throws. Ownership passes to the caller only after the record is in the
            // set.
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
            ++record->lockCount;
            return static_cast<Ptr>(plat::LockHandle(record->handle));
        },
        Ptr{nullptr});
}

void UnlockBuffer(BufferID buffer)
{
    PIGuardVoid([&] {
        PIBufferRecord* record = LiveBuffer(buffer);
        // Locks nest: going from 2 to 1 keeps the handle locked, and going from 1 to 0 unlocks it.
        // A surplus unlock reaches -1 and is set back to 0, so the next lock counts correctly.
        if (!record || --record->lockCount > 0)
            return;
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
        // Removed from the set before deletion, so the set does not keep a dangling pointer. The
        // lock count is not consulted.
        LiveBuffers().erase(record);
        plat::DisposeHandle(record->handle);
        delete record;
    });
}

// Reports the fixed total; live buffers are not subtracted.
int32_t BufferSpace() { return static_cast<int32_t>(BufferSuite::sSpaceBytes); }

} // namespace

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

// Sums the handles' current sizes; the records themselves are not counted.
int64_t BufferSuite::LiveBytes()
{
    int64_t bytes = 0;
    for (const PIBufferRecord* record : LiveBuffers())
        bytes += plat::HandleSize(record->handle);
    return bytes;
}
