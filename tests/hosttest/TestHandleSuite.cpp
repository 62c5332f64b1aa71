// The test host's handle suite over the process's handles, which the platform counts.

#include "SuiteCall.h"
#include "hosttest/TestHost.h"
#include "platform/Handle.h"

namespace kvtest {
namespace {

// Every member that takes a handle asks here first, so a null or unknown handle never reaches the
// platform call; it is logged as a misuse and the member gives up.
bool IsLiveHandle(Handle handle)
{
    if (plat::IsLiveHandle(handle))
        return true;
    TestHost::Current().Misuse(handle ? "unknown handle" : "null handle");
    return false;
}

Handle New(int32_t size) { return PIGuardValue([&] { return plat::NewHandle(size); }, Handle{nullptr}); }

void Dispose(Handle handle)
{
    if (IsLiveHandle(handle))
        plat::DisposeHandle(handle);
}

void SetLock(Handle handle, PIBoolean lock, Ptr* address, PIBoolean* oldLock)
{
    if (!IsLiveHandle(handle))
        return;
    // Read before the lock or unlock below changes the state.
    if (oldLock)
        *oldLock = plat::IsHandleLocked(handle);
    // Unlocking leaves *address as the caller had it, since bytes may only be used while locked.
    if (!lock) {
        plat::UnlockHandle(handle);
        return;
    }
    void* bytes = plat::LockHandle(handle);
    if (address)
        *address = static_cast<Ptr>(bytes);
}

int32_t GetSize(Handle handle)
{
    // A 0 can also mean an empty handle; only the logged misuse tells a dead one apart.
    return IsLiveHandle(handle) ? static_cast<int32_t>(plat::HandleSize(handle)) : 0;
}

OSErr SetSize(Handle handle, int32_t size)
{
    return SuiteCall("Handle.SetSize", [&](TestHost&) {
        if (!IsLiveHandle(handle))
            return kSuiteFailed;
        return plat::SetHandleSize(handle, size) ? kSuiteOK : static_cast<OSErr>(memFullErr);
    });
}

void RecoverSpace(int32_t) {}

} // namespace

const PSHandleSuite2 gTestHandleSuite = {New, Dispose, SetLock, GetSize, SetSize, RecoverSpace};

} // namespace kvtest
