// The test host's ZString suite: the emulated host's strings (and their making from UTF-16), with every string it hands out
// counted until its last reference is released.

#include <algorithm>
#include <cstdint>
#include <string>

#include "SuiteCall.h"
#include "host/ZStringSuite.h"
#include "hosttest/TestHost.h"
#include "platform/UnicodeText.h"
#include "pluginapi/PIResultCodes.h"

namespace kvtest {
namespace {

// Gate for the procedures that take a ZString. A handle absent from liveZStrings, such as one
// whose last reference was released, is noted through Misuse and answered with false, so the
// caller never passes it on to the emulated suite.
bool IsLiveZString(TestHost& host, ASZString zstring)
{
    if (host.liveZStrings.contains(zstring))
        return true;
    host.Misuse(zstring ? "unknown ZString" : "null ZString");
    return false;
}

// Runs a procedure of the emulated suite that makes a string into *out and counts the string.
template <typename Make>
ASErr Made(const char* call, ASZString* out, Make make)
{
    // The out-pointer is checked before make() runs, because counting the new string afterwards
    // has to read it.
    return SuiteCall<ASErr>(call, [&](TestHost& host) -> ASErr {
        if (!out) {
            host.Misuse(std::string(call) + " without an out-parameter");
            return kSuiteFailed;
        }
        const ASErr result = make();
        // Only a result of 0 promises a string in *out. Its count starts at 1, the reference the
        // caller now owns and gives back through Release; a failed make adds nothing to the map.
        if (result == 0)
            host.liveZStrings[*out] = 1;
        return result;
    });
}

// Shared path for procedures that work on an existing string and answer a code: the body runs only
// for a live handle, otherwise the caller gets kSuiteFailed and the string is left alone.
template <typename Body>
ASErr OnZString(const char* call, ASZString zstring, Body body)
{
    return SuiteCall<ASErr>(call, [&](TestHost& host) -> ASErr {
        return IsLiveZString(host, zstring) ? body() : ASErr{kSuiteFailed};
    });
}

// Procedures that answer a value, not a code, cannot fail and are not counted.
template <typename Value, typename Body>
Value Query(ASZString zstring, Value fallback, Body body)
{
    // With no code to return, a bad handle shows only as recorded misuse, and the caller goes on
    // with the fallback its procedure chose.
    return IsLiveZString(TestHost::Current(), zstring) ? body() : fallback;
}

// The emulated host keeps no UTF-16 strings; the test host makes them from strict UTF-16 (`length`
// units, none for 0).
ASErr MakeFromUnicode(const uint16_t* text, size_t length, ASZString* out)
{
    return Made("ZString.MakeFromUnicode", out, [&]() -> ASErr {
        std::string utf8;
        // Null text is accepted only with length 0, where an empty view over it is valid. The test
        // stands first so that no view is ever built over null with a length. Text that cannot be
        // converted ends in an error code, so Made counts nothing.
        if ((!text && length > 0) ||
            !plat::UTF16ToUTF8Strict(std::u16string_view(reinterpret_cast<const char16_t*>(text), length), utf8))
            return kSPBadParameterError;
        return MakeZString(utf8, out);
    });
}

ASErr MakeFromCString(const char* text, size_t length, ASZString* out)
{
    return Made("ZString.MakeFromCString", out, [&] { return gASZStringSuite.MakeFromCString(text, length, out); });
}

ASErr MakeFromPascalString(const uint8_t* text, size_t maximum, ASZString* out)
{
    return Made("ZString.MakeFromPascalString", out,
                [&] { return gASZStringSuite.MakeFromPascalString(text, maximum, out); });
}

ASErr MakeRomanizationOfInteger(int32_t value, ASZString* out)
{
    return Made("ZString.MakeRomanizationOfInteger", out,
                [&] { return gASZStringSuite.MakeRomanizationOfInteger(value, out); });
}

ASErr MakeRomanizationOfFixed(Fixed value, int16_t places, PIBoolean trim, PIBoolean isSigned, ASZString* out)
{
    return Made("ZString.MakeRomanizationOfFixed", out,
                [&] { return gASZStringSuite.MakeRomanizationOfFixed(value, places, trim, isSigned, out); });
}

ASErr MakeRomanizationOfDouble(double value, ASZString* out)
{
    return Made("ZString.MakeRomanizationOfDouble", out,
                [&] { return gASZStringSuite.MakeRomanizationOfDouble(value, out); });
}

// There is no result code here, so a null answer is the only sign of failure; it is passed on
// without an entry in the map.
ASZString GetEmpty()
{
    ASZString empty = gASZStringSuite.GetEmpty();
    if (empty)
        TestHost::Current().liveZStrings[empty] = 1;
    return empty;
}

// Made checks the out-pointer and the lambda checks the source. A refused source returns
// kSuiteFailed from inside make, which keeps Made from reading and counting an unset *copy.
ASErr Copy(ASZString source, ASZString* copy)
{
    return Made("ZString.Copy", copy, [&]() -> ASErr {
        if (!IsLiveZString(TestHost::Current(), source))
            return kSuiteFailed;
        return gASZStringSuite.Copy(source, copy);
    });
}

ASErr Replace(ASZString zstring, uint32_t index, ASZString replacement)
{
    return OnZString("ZString.Replace", zstring,
                     [&] { return gASZStringSuite.Replace(zstring, index, replacement); });
}

// Member picks the emulated procedure and Name carries its call name. Both are template arguments,
// so each instance is a plain function that captures nothing and fits a slot of the suite table.
template <ASZEditProc const ASZStringSuite::*Member, CallName Name>
ASErr Edit(ASZString zstring)
{
    return OnZString(Name.text, zstring, [&] { return (gASZStringSuite.*Member)(zstring); });
}

ASErr AddRef(ASZString zstring)
{
    return OnZString("ZString.AddRef", zstring, [&] {
        const ASErr result = gASZStringSuite.AddRef(zstring);
        // Raised only after the emulated suite accepted the reference, to keep both counts in
        // step. A made string stands at 1, AddRef makes it 2, and it then takes two Releases
        // before the handle stops being live.
        if (result == 0)
            ++TestHost::Current().liveZStrings[zstring];
        return result;
    });
}

ASErr Release(ASZString zstring)
{
    TestHost& host = TestHost::Current();
    if (!IsLiveZString(host, zstring))
        return kSuiteFailed;
    // The entry goes as soon as the count reaches 0, so one more Release of the same handle is
    // caught by IsLiveZString and does not reach the emulated suite.
    if (--host.liveZStrings[zstring] == 0)
        host.liveZStrings.erase(zstring);
    return gASZStringSuite.Release(zstring);
}

PIBoolean IsAllWhiteSpace(ASZString zstring)
{
    return Query(zstring, PIBoolean{false}, [&] { return gASZStringSuite.IsAllWhiteSpace(zstring); });
}

PIBoolean IsEmpty(ASZString zstring)
{
    // A handle that is not live reads as empty, which agrees with the 0 that Length answers for
    // it.
    return Query(zstring, PIBoolean{true}, [&] { return gASZStringSuite.IsEmpty(zstring); });
}

PIBoolean WillReplace(ASZString zstring, uint32_t index)
{
    return Query(zstring, PIBoolean{false}, [&] { return gASZStringSuite.WillReplace(zstring, index); });
}

template <ASZLengthProc const ASZStringSuite::*Member>
uint32_t Length(ASZString zstring)
{
    return Query(zstring, uint32_t{0}, [&] { return (gASZStringSuite.*Member)(zstring); });
}

uint32_t LengthAsUnicodeCString(ASZString zstring)
{
    // The sum is taken in signed 64 bits so that a negative skew cannot wrap round. A length of 3
    // with a skew of -5 gives -2 and is answered as 0; with a skew of 2 it is answered as 5.
    const int64_t length = Length<&ASZStringSuite::LengthAsUnicodeCString>(zstring);
    return static_cast<uint32_t>(std::max<int64_t>(length + TestHost::Current().unicodeLengthSkew, 0));
}

ASErr AsUnicodeCString(ASZString zstring, uint16_t* buffer, uint32_t size, PIBoolean checkSize)
{
    // The skew is not applied here, so a test can make the announced length disagree with what
    // this call is asked to copy.
    return OnZString("ZString.AsUnicodeCString", zstring,
                     [&] { return gASZStringSuite.AsUnicodeCString(zstring, buffer, size, checkSize); });
}

ASErr AsCString(ASZString zstring, char* buffer, uint32_t size, PIBoolean checkSize)
{
    return OnZString("ZString.AsCString", zstring,
                     [&] { return gASZStringSuite.AsCString(zstring, buffer, size, checkSize); });
}

ASErr AsPascalString(ASZString zstring, uint8_t* buffer, uint32_t size, PIBoolean checkSize)
{
    return OnZString("ZString.AsPascalString", zstring,
                     [&] { return gASZStringSuite.AsPascalString(zstring, buffer, size, checkSize); });
}

} // namespace

// Filled by position, so the order must match the fields of ASZStringSuite. The three edits,
// AddRef and Release share one signature, and swapping two of them would still compile.
const ASZStringSuite gTestZStringSuite = {
    MakeFromUnicode,
    MakeFromCString,
    MakeFromPascalString,
    MakeRomanizationOfInteger,
    MakeRomanizationOfFixed,
    MakeRomanizationOfDouble,
    GetEmpty,
    Copy,
    Replace,
    Edit<&ASZStringSuite::TrimEllipsis, "ZString.TrimEllipsis">,
    Edit<&ASZStringSuite::TrimSpaces, "ZString.TrimSpaces">,
    Edit<&ASZStringSuite::RemoveAccelerators, "ZString.RemoveAccelerators">,
    AddRef,
    Release,
    IsAllWhiteSpace,
    IsEmpty,
    WillReplace,
    LengthAsUnicodeCString,
    AsUnicodeCString,
    Length<&ASZStringSuite::LengthAsCString>,
    AsCString,
    Length<&ASZStringSuite::LengthAsPascalString>,
    AsPascalString,
};

} // namespace kvtest
