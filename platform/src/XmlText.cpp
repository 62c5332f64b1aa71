/*
 * Turns text into XML character data and back, and checks that raw bytes are legal XML 1.0
 * characters. Reading goes through DecodeReferences, which copies plain runs and hands what stands
 * between "&" and ";" to DecodeReference. Writing goes through one of two escapers, chosen by
 * whether the text is element content or an attribute value. IsXmlChar is the shared rule for raw
 * characters and for numeric references, so a reference cannot bring in a character that would be
 * refused when written directly. No state is kept between calls.
 */
#include "platform/XmlText.h"

#include <charconv>
#include <cstdint>

#include "platform/UnicodeText.h"

namespace plat::xmltext {
namespace {

// Char ::= #x9 | #xA | #xD | [#x20-#xD7FF] | [#xE000-#xFFFD] | [#x10000-#x10FFFF]
bool IsXmlChar(uint32_t code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// `name` is what stands between "&" and ";".
bool DecodeReference(std::string_view name, std::string& out)
{
    // These five names are the entities that XML predefines. The match is exact and
    // case-sensitive, so "AMP" is refused.
    static constexpr std::pair<std::string_view, char> kPredefined[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [entity, character] : kPredefined) {
        if (name == entity) {
            out += character;
            return true;
        }
    }
    // The shortest numeric form is "#" and one digit. For example, "#65" and "#x41" both append
    // "A".
    if (name.size() < 2 || name[0] != '#')
        return false;
    // Only a lowercase x selects hexadecimal. With "#X41" the X stays in the digits and the
    // decimal parse fails.
    bool hex = name[1] == 'x';
    std::string_view digits = name.substr(hex ? 2 : 1);
    uint32_t code = 0;
    auto [end, status] =
        std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    // from_chars stops quietly at the first bad digit, so the end check is what refuses "#12z".
    // The status check catches values too large for 32 bits, and IsXmlChar refuses "#0" and
    // surrogates such as "#xD800".
    if (digits.empty() || status != std::errc() || end != digits.data() + digits.size() ||
        !IsXmlChar(code))
        return false;
    AppendUTF8(out, code);
    return true;
}

} // namespace

// The result is a view into the caller's storage and lives no longer than it. Blank text gives an
// empty view.
std::string_view TrimWhitespace(std::string_view text)
{
    while (!text.empty() && IsWhitespace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhitespace(text.back()))
        text.remove_suffix(1);
    return text;
}

// On failure `offset` is the byte position where the bad sequence starts; on success neither
// output is touched.
bool CheckCharacters(std::string_view text, size_t& offset, std::string& problem)
{
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        size_t length = DecodeUTF8Sequence(text, at, code);
        if (length == 0 || !IsXmlChar(code)) {
            offset = at;
            problem = length == 0 ? "invalid UTF-8" : "a character that XML 1.0 does not allow";
            return false;
        }
        at += length;
    }
    return true;
}

// Decodes in a single pass, so "&amp;lt;" gives "&lt;" and not "<". On failure `out` keeps what
// was decoded before the bad reference.
bool DecodeReferences(std::string_view raw, std::string& out, std::string& error)
{
    out.clear();
    out.reserve(raw.size());
    for (size_t at = 0; at < raw.size();) {
        size_t amp = raw.find('&', at);
        // Without a further "&", amp is npos and the huge count is clamped by substr, which takes
        // the whole tail.
        out.append(raw.substr(at, amp - at));
        if (amp == std::string_view::npos)
            break;
        size_t semicolon = raw.find(';', amp);
        std::string_view name = raw.substr(amp + 1, semicolon - amp - 1);
        // The missing semicolon is tested first, so DecodeReference never sees an unterminated
        // name. The message quotes at most 16 bytes of it.
        if (semicolon == std::string_view::npos || !DecodeReference(name, out)) {
            error = "unknown or malformed reference \"&" + std::string(name.substr(0, 16)) + "\"";
            return false;
        }
        at = semicolon + 1;
    }
    return true;
}

void AppendEscaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // A parser turns a literal carriage return into a line feed, so only a reference survives
        // being read back.
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
}

// Escapes both quote characters, so the value fits in either kind of quotes. Tab and line feed
// become references because attribute normalization would turn them into spaces.
void AppendEscapedValue(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
}

} // namespace plat::xmltext
