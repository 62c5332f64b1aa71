#pragma once
// Strict conversions between UTF-8 and UTF-16, as the system's string objects make them: text
// that is not well-formed is refused as a whole, never repaired or cut.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Decodes the sequence at `text[at]`: its length in bytes, or 0 when it is malformed, cut short,
// overlong, a surrogate or beyond U+10FFFF.
size_t DecodeUTF8Sequence(std::string_view text, size_t at, uint32_t& code);

// True when the whole text is well-formed UTF-8.
bool IsWellFormedUTF8(std::string_view text);

// Appends the UTF-8 form of a code point below U+110000.
void AppendUTF8(std::string& out, uint32_t code);

// False, with `out` unchanged, for ill-formed UTF-8.
bool UTF8ToUTF16Strict(std::string_view text, std::u16string& out);

// False, with `out` unchanged, for an unpaired surrogate.
bool UTF16ToUTF8Strict(std::u16string_view units, std::string& out);

} // namespace plat
