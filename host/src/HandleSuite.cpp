/*
 * Wraps the platform's handle calls for plug-ins and publishes them in two callback tables that
 * share the same functions. Calls that reach the platform run inside a PIGuard barrier with a
 * fallback result, such as a null handle or memFullErr. RecoverSpace does nothing and is there to
 * fill its slot.
 */
#include "host/HandleSuite.h"

#include "platform/Handle.h"
#include "pluginapi/PIBarrier.h"
#include "pluginapi/PIResultCodes.h"

namespace {

bool WithinLimit(int32_t size)
{
    // The reserve counts towards the limit, so the largest size granted is sSpaceBytes minus
    // sReserveBytes.
    return size >= 0 && size + HandleSuite::sReserveBytes <= HandleSuite::sSpaceBytes;
}

Handle NewPIHandle(int32_t size)
{
    if (!WithinLimit(size))
        return nullptr;
    return PIGuardValue([&] { return plat::NewHandle(size); }, Handle{nullptr});
}

void DisposePIHandle(Handle handle)
{
    PIGuardVoid([&] { plat::DisposeHandle(handle); });
}

int32_t GetPIHandleSize(Handle handle)
{
    return PIGuardValue([&] { return static_cast<int32_t>(plat::HandleSize(handle)); }, int32_t{0});
}

OSErr SetPIHandleSize(Handle handle, int32_t size)
{
    // A null handle is answered with noErr and nothing is resized.
    if (!handle)
        return noErr;
    return PIGuard([&] { return plat::SetHandleSize(handle, size) ? OSErr{noErr} : OSErr{memFullErr}; },
                   OSErr{memFullErr});
}

Ptr LockPIHandle(Handle handle, PIBoolean)
{
    return PIGuardValue([&] { return static_cast<Ptr>(plat::LockHandle(handle)); }, Ptr{nullptr});
}

void UnlockPIHandle(Handle handle)
{
    PIGuardVoid([&] { plat::UnlockHandle(handle); });
}

void RecoverSpace(int32_t) {}

void SetPIHandleLock(Handle handle, PIBoolean lock, Ptr* address, PIBoolean* oldLock)
{
    PIGuardVoid([&] {
        // Read before the lock changes, or the caller would get the new state instead of the old
        // one.
        if (oldLock)
            *oldLock = plat::IsHandleLocked(handle);
        if (lock) {
            Ptr locked = LockPIHandle(handle, false);
            if (address)
                *address = locked;
            return;
        }
        // The caller's address is cleared along with the lock, so it keeps no pointer into an
        // unlocked handle.
        UnlockPIHandle(handle);
        if (address)
            *address = nullptr;
    });
}

} // namespace

const HandleProcs HandleSuite::sProcs = {
    kCurrentHandleProcsVersion,
    kCurrentHandleProcsCount,
    NewPIHandle,
    DisposePIHandle,
    GetPIHandleSize,
    SetPIHandleSize,
    LockPIHandle,
    UnlockPIHandle,
    RecoverSpace,
};

const PSHandleSuite2 HandleSuite::sSuite = {
    NewPIHandle, DisposePIHandle, SetPIHandleLock, GetPIHandleSize, SetPIHandleSize, RecoverSpace,
};
