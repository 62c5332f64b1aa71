/*
 * Converts strictly between UTF-8 and UTF-16: malformed input makes a call fail instead of
 * yielding replacement characters. One decoder, which checks a single sequence and returns its
 * length or 0, serves both the validity test and the conversion to UTF-16; one encoder serves the
 * way back. The converters build their result locally and move it out at the end, so a failed call
 * leaves the caller's string as it was.
 */
#include "platform/UnicodeText.h"

namespace plat {
namespace {

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

// `at` must lie inside `text`. When the result is 0, `code` may have been changed and must not be
// used.
size_t DecodeUTF8Sequence(std::string_view text, size_t at, uint32_t& code)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length;
    uint32_t minimum;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!IsContinuation(byte))
            return 0;
        code = (code << 6) | (byte & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // `minimum` refuses overlong forms: C0 80 decodes to 0, which is below 0x80 and has a one-byte
    // form.
    return code < minimum || surrogate || code > 0x10FFFF ? 0 : length;
}

// Does not check `code`, so the caller must keep out surrogates and values above 0x10FFFF. U+20AC
// takes the three-byte branch and becomes E2 82 AC.
void AppendUTF8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsWellFormedUTF8(std::string_view text)
{
    uint32_t code = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t length = DecodeUTF8Sequence(text, at, code);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

bool UTF8ToUTF16Strict(std::string_view text, std::u16string& out)
{
    std::u16string units;
    units.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        const size_t length = DecodeUTF8Sequence(text, at, code);
        if (length == 0)
            return false;
        at += length;
        if (code < 0x10000) {
            units.push_back(static_cast<char16_t>(code));
        } else {
            // U+1F600 leaves the offset 0xF600, whose upper bits give D83D and lower ten bits
            // DE00.
            const uint32_t offset = code - 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 | (offset >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 | (offset & 0x3FF)));
        }
    }
    out = std::move(units);
    return true;
}

bool UTF16ToUTF8Strict(std::u16string_view units, std::string& out)
{
    std::string text;
    // Three bytes per unit is the worst case, as a surrogate pair needs only four for its two
    // units.
    text.reserve(units.size() * 3);
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        uint32_t code = unit;
        if (IsHighSurrogate(unit)) {
            if (i + 1 >= units.size() || !IsLowSurrogate(units[i + 1]))
                return false;
            // The increment consumes the low half, so the loop does not meet it again as a stray.
            code = 0x10000 + ((uint32_t{unit} - 0xD800) << 10) + (uint32_t{units[++i]} - 0xDC00);
        } else if (IsLowSurrogate(unit)) {
            return false;
        }
        AppendUTF8(text, code);
    }
    out = std::move(text);
    return true;
}

} // namespace plat
