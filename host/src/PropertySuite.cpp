/*
 * Answers property queries from the test host's settings and the current emulator's document name.
 * GetProperty picks the value by signature and key: the version goes out as a plain integer, the
 * two names as bytes in a new handle. Both exported tables share the same two functions.
 */
#include "host/PropertySuite.h"

#include <cstring>

#include "host/PSEmulator.h"
#include "platform/Handle.h"
#include "platform/UnicodeText.h"
#include "pluginapi/PIBarrier.h"

namespace {

// Common answer for a foreign signature, an unknown key, a missing output pointer, an empty value
// and an exception.
constexpr OSErr kPropertyUnavailable = 1;

const TestHost& CurrentHost()
{
    // Static because the function returns a reference, which must stay valid after the call when
    // no emulator is current.
    static const TestHost kDefaults;
    return PSEmulator::sCurrentEmulator ? PSEmulator::sCurrentEmulator->GetTestHost() : kDefaults;
}

// A complex property: the bytes in a new handle.
OSErr AnswerBytes(const void* bytes, size_t size, Handle* complexProperty)
{
    if (size == 0 || !complexProperty)
        return kPropertyUnavailable;
    Handle handle = plat::NewHandle(static_cast<int64_t>(size));
    if (!handle)
        return memFullErr;
    // The caller's handle is set only after this copy, so a failed allocation leaves it untouched.
    // Nothing here keeps the new handle.
    std::memcpy(plat::LockHandle(handle), bytes, size);
    plat::UnlockHandle(handle);
    *complexProperty = handle;
    return 0;
}

// Its UTF-8 bytes without a NUL.
OSErr GetHostName(Handle* complexProperty)
{
    const std::string& name = CurrentHost().hostName;
    return AnswerBytes(name.data(), name.size(), complexProperty);
}

// UTF-16 units without a terminator.
OSErr GetDocumentName(Handle* complexProperty)
{
    if (!PSEmulator::sCurrentEmulator)
        return kPropertyUnavailable;
    std::u16string name;
    if (!plat::UTF8ToUTF16Strict(PSEmulator::sCurrentEmulator->documentName, name))
        return kPropertyUnavailable;
    // The handle is sized in bytes, not units: a name of 3 UTF-16 units takes 6.
    return AnswerBytes(name.data(), name.size() * sizeof(char16_t), complexProperty);
}

OSErr GetProperty(PIFourCharCode signature, PIFourCharCode key, int32_t, intptr_t* simpleProperty,
                  Handle* complexProperty)
{
    if (signature != kPhotoshopSignature)
        return kPropertyUnavailable;
    if (key == kPropertyHostName)
        return PIGuard([&] { return GetHostName(complexProperty); }, OSErr{kPropertyUnavailable});
    if (key == propUnicodeName)
        return PIGuard([&] { return GetDocumentName(complexProperty); }, OSErr{kPropertyUnavailable});
    if (key != propVersion || !simpleProperty)
        return kPropertyUnavailable;
    *simpleProperty = CurrentHost().hostVersion;
    return 0;
}

OSErr SetProperty(PIFourCharCode, PIFourCharCode, int32_t, intptr_t, Handle)
{
    // Every property is read-only, including those GetProperty answers.
    return kPropertyUnavailable;
}

} // namespace

const PSPropertySuite1 gPropertySuite = {GetProperty, SetProperty};
const PropertyProcs gPropertyProcs = {kCurrentPropertyProcsVersion, kCurrentPropertyProcsCount, GetProperty,
                                      SetProperty};
