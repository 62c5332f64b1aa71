/*
 * Answers property queries through two tables that share the same pair of functions. A read takes
 * its values from the current emulator's test host, or from a default one when no emulator is
 * current. Only the host name, returned in a handle, and the version, returned as a number, can be
 * read; writes are refused.
 */
#include "aperture/PropertySuite.h"

#include <cstring>

#include "aperture/PSEmulator.h"
#include "platform/Handle.h"
#include "pluginapi/PIBarrier.h"

namespace {

constexpr OSErr kPropertyUnavailable = 1;

const TestHost& CurrentHost()
{
    static const TestHost kDefaults;
    return PSEmulator::sCurrentEmulator ? PSEmulator::sCurrentEmulator->GetTestHost() : kDefaults;
}

OSErr GetHostName(Handle* complexProperty)
{
    const std::string& name = CurrentHost().hostName;
    if (name.empty() || !complexProperty)
        return kPropertyUnavailable;
    // The handle holds exactly the name's bytes with no terminating zero, so a reader must take
    // the length from the handle's size.
    Handle handle = plat::NewHandle(static_cast<int64_t>(name.size()));
    if (!handle)
        return memFullErr;
    std::memcpy(plat::LockHandle(handle), name.data(), name.size());
    plat::UnlockHandle(handle);
    *complexProperty = handle;
    return 0;
}

OSErr GetProperty(PIFourCharCode signature, PIFourCharCode key, int32_t, intptr_t* simpleProperty,
                  Handle* complexProperty)
{
    if (signature != kPhotoshopSignature)
        return kPropertyUnavailable;
    if (key == kPropertyHostName)
        return PIGuard([&] { return GetHostName(complexProperty); }, OSErr{kPropertyUnavailable});
    if (key != propVersion || !simpleProperty)
        return kPropertyUnavailable;
    *simpleProperty = CurrentHost().hostVersion;
    return 0;
}

OSErr SetProperty(PIFourCharCode, PIFourCharCode, int32_t, intptr_t, Handle)
{
    return kPropertyUnavailable;
}

} // namespace

const PSPropertySuite1 gPropertySuite = {GetProperty, SetProperty};
const PropertyProcs gPropertyProcs = {kCurrentPropertyProcsVersion, kCurrentPropertyProcsCount, GetProperty,
                                      SetProperty};
