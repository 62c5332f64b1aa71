#include "host/ZStringSuite.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "platform/UnicodeText.h"
#include "pluginapi/PIBarrier.h"
#include "pluginapi/PIResultCodes.h"

namespace {

// The suite lists no failure of its own beyond bad arguments and memory; an unforeseen exception
// is reported as a bad argument rather than as success.
constexpr ASErr kUnexpectedFailure = kSPBadParameterError;
constexpr size_t kPascalMaxLength = 255;

template <typename Body>
ASErr Guarded(Body&& body)
{
    return PIGuard(std::forward<Body>(body), ASErr{kUnexpectedFailure});
}

// Lengths are answered in 32 bits and converted by 32-bit interfaces, so texts stay below 2 GiB.
constexpr size_t kMaxTextBytes = INT32_MAX;

// The text as UTF-16 units, or nothing when it is not well-formed UTF-8.
std::optional<std::u16string> DecodeUTF8(const std::string& text)
{
    std::u16string decoded;
    if (!plat::UTF8ToUTF16Strict(text, decoded))
        return std::nullopt;
    return decoded;
}

// A copy with checkSize into a zero-size buffer has no room even for its terminator.
bool NothingFits(uint32_t size, PIBoolean checkSize) { return checkSize && size == 0; }

// How many of `available` units or bytes a copy writes before its terminator: all of them without
// checkSize, else what fits in `size` (at least 1) with the terminator.
size_t CopyableCount(size_t available, uint32_t size, PIBoolean checkSize)
{
    return checkSize ? std::min<size_t>(available, size - 1) : available;
}

// A length byte can count no more than 255 characters.
size_t PascalLength(const ASZStringRecord& z) { return std::min(z.text.size(), kPascalMaxLength); }

ASErr NotImplemented() { return kSPUnimplementedError; }

ASErr MakeFromUnicode(const uint16_t*, size_t, ASZString*) { return NotImplemented(); }
ASErr MakeRomanizationOfInteger(int32_t, ASZString*) { return NotImplemented(); }
ASErr MakeRomanizationOfFixed(Fixed, int16_t, PIBoolean, PIBoolean, ASZString*) { return NotImplemented(); }
ASErr MakeRomanizationOfDouble(double, ASZString*) { return NotImplemented(); }
ASErr Replace(ASZString, uint32_t, ASZString) { return NotImplemented(); }
ASErr EditNotImplemented(ASZString) { return NotImplemented(); }

ASErr MakeFromCString(const char* text, size_t length, ASZString* out)
{
    if (!text || !out)
        return kSPBadParameterError;
    return Guarded([&] {
        return MakeZString(std::string_view(text, length != 0 ? length : std::strlen(text)), out);
    });
}

ASErr MakeFromPascalString(const uint8_t* text, size_t maximum, ASZString* out)
{
    if (!text || !out)
        return kSPBadParameterError;
    return Guarded([&] {
        const size_t length = std::min<size_t>(text[0], maximum);
        return MakeZString(std::string_view(reinterpret_cast<const char*>(text + 1), length), out);
    });
}

ASZString GetEmpty()
{
    ASZString empty = nullptr;
    MakeZString({}, &empty);
    return empty;
}

ASErr Copy(ASZString source, ASZString* copy)
{
    if (!source || !copy)
        return kSPBadParameterError;
    return Guarded([&] { return MakeZString(source->text, copy); });
}

ASErr AddRef(ASZString z)
{
    if (!z)
        return kSPBadParameterError;
    ++z->refCount;
    return 0;
}

ASErr Release(ASZString z)
{
    if (!z)
        return kSPBadParameterError;
    if (--z->refCount <= 0)
        delete z;
    return 0;
}

PIBoolean IsAllWhiteSpace(ASZString) { return false; }
PIBoolean WillReplace(ASZString, uint32_t) { return false; }
PIBoolean IsEmpty(ASZString z) { return !z || z->text.empty(); }

uint32_t LengthAsUnicodeCString(ASZString z)
{
    return PIGuardValue(
        [&]() -> uint32_t {
            if (!z)
                return 0;
            const auto decoded = DecodeUTF8(z->text);
            return decoded ? static_cast<uint32_t>(decoded->size() + 1) : 0;
        },
        uint32_t{0});
}

// Undecodable text is refused before anything is written, so that a caller never mistakes a
// half-written or empty buffer for the string.
ASErr AsUnicodeCString(ASZString z, uint16_t* buffer, uint32_t size, PIBoolean checkSize)
{
    if (!z || !buffer)
        return kSPBadParameterError;
    return Guarded([&]() -> ASErr {
        const auto decoded = DecodeUTF8(z->text);
        if (!decoded)
            return kSPBadParameterError;
        if (NothingFits(size, checkSize))
            return 0;
        const size_t count = CopyableCount(decoded->size(), size, checkSize);
        std::copy_n(decoded->begin(), count, buffer);
        buffer[count] = 0;
        return 0;
    });
}

uint32_t LengthAsCString(ASZString z) { return z ? static_cast<uint32_t>(z->text.size()) : 0; }

ASErr AsCString(ASZString z, char* buffer, uint32_t size, PIBoolean checkSize)
{
    if (!z || !buffer)
        return kSPBadParameterError;
    if (NothingFits(size, checkSize))
        return 0;
    const size_t count = CopyableCount(z->text.size(), size, checkSize);
    std::memcpy(buffer, z->text.data(), count);
    buffer[count] = '\0';
    return 0;
}

uint32_t LengthAsPascalString(ASZString z) { return z ? static_cast<uint32_t>(PascalLength(*z) + 1) : 0; }

ASErr AsPascalString(ASZString z, uint8_t* buffer, uint32_t size, PIBoolean checkSize)
{
    if (!z || !buffer)
        return kSPBadParameterError;
    if (NothingFits(size, checkSize))
        return 0;
    const size_t count = CopyableCount(PascalLength(*z), size, checkSize);
    buffer[0] = static_cast<uint8_t>(count);
    std::memcpy(buffer + 1, z->text.data(), count);
    return 0;
}

} // namespace

ASErr MakeZString(std::string_view text, ASZString* out)
{
    if (text.size() > kMaxTextBytes)
        return kSPBadParameterError;
    try {
        *out = new ASZStringRecord{1, std::string(text)};
        return 0;
    } catch (const std::bad_alloc&) {
        return kASOutOfMemoryError;
    }
}

const ASZStringSuite gASZStringSuite = {
    MakeFromUnicode,
    MakeFromCString,
    MakeFromPascalString,
    MakeRomanizationOfInteger,
    MakeRomanizationOfFixed,
    MakeRomanizationOfDouble,
    GetEmpty,
    Copy,
    Replace,
    EditNotImplemented, // TrimEllipsis
    EditNotImplemented, // TrimSpaces
    EditNotImplemented, // RemoveAccelerators
    AddRef,
    Release,
    IsAllWhiteSpace,
    IsEmpty,
    WillReplace,
    LengthAsUnicodeCString,
    AsUnicodeCString,
    LengthAsCString,
    AsCString,
    LengthAsPascalString,
    AsPascalString,
};
