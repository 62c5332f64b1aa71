#pragma once
// Text conversions between property-list strings, UTF-16 buffers and UTF-8 text, and lookups in
// the string tables of bundles. Main thread only: the conversion buffer and the lookup cache are
// process-wide and unguarded.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/PropertyList.h"

namespace plat {
class Bundle;
}

// The date-formatter styles of the platform, in the same order.
enum LumakDateFormatterStyle : int {
    kLumakDateFormatterNoStyle = 0,
    kLumakDateFormatterShortStyle = 1,
    kLumakDateFormatterMediumStyle = 2,
    kLumakDateFormatterLongStyle = 3,
    kLumakDateFormatterFullStyle = 4,
};

class LumakStringUtils {
public:
    static constexpr size_t kCStringBufferSize = 1024;
    static constexpr size_t kStdStringBufferSize = 5000;
    static constexpr const char* kDefaultTable = "Localizable";

    // The UTF-8 text of a string in a shared buffer that the next call overwrites; a text too long
    // for the buffer is cut at a character boundary. Throws the int -1 for null or a non-string.
    static const char* CStringFromCFString(const plat::Plist& string);

    // The UTF-8 text of a string, at most kStdStringBufferSize - 1 bytes (cut at a character
    // boundary); empty for null. Throws the int -1 for a non-string.
    static std::string StdStringFromCFString(const plat::Plist& string);

    // Clears `out`, then appends the UTF-8 form of the zero-terminated units (nothing for null).
    static void ToStdString(const uint16_t* text, std::string& out);

    // `out` becomes the UTF-8 text of the string; null (or a non-string) leaves it unchanged.
    static void ToStdString(const plat::Plist& string, std::string& out);

    // Appends the UTF-8 form of at most `maxUnits` units, stopping at a zero unit. A surrogate
    // pair becomes one four-byte sequence; a lone surrogate keeps a three-byte sequence of its own.
    static void AppendUTF16AsUTF8(const uint16_t* units, size_t maxUnits, std::string& out);

    // Every occurrence replaced left to right; the search resumes behind each replacement, so a
    // replacement holding the search text is not replaced again. An empty search changes nothing.
    static std::string FindAndReplace(std::string text, const std::string& search,
                                      const std::string& replacement);

    // A new string with every occurrence replaced when the search string occurs; otherwise the
    // given string itself.
    static plat::Plist FindAndReplace(const plat::Plist& string, const plat::Plist& search,
                                      const plat::Plist& replacement);

    // The localised string of `key` in the table of the bundle with that identifier (the key
    // itself when the table has no entry); null when the key is null or no such bundle is open.
    // A null table means the default table.
    static plat::Plist CopyLocalizedString(const plat::Plist& bundleID, const plat::Plist& table,
                                           const plat::Plist& key);

    // The same lookup as UTF-8; empty when the key is null or the bundle is not found.
    static std::string GetLocalizedStringUTF8(const plat::Plist& bundleID, const plat::Plist& table,
                                              const plat::Plist& key);

    // The current date and time in the user's locale, the style applied to both parts; empty for
    // the style "none" and when no formatter can be made.
    static std::string GetFormattedDateString(LumakDateFormatterStyle style);

    // The text of "(" key ")" in the default table of `bundle` (the main bundle when null), so that
    // a missing entry yields the parenthesised key; cached per key text.
    static std::string GetUTF8Ex(const char* key, const plat::Bundle* bundle);

    // "&", then "<", then ">" escaped, so that the inserted ampersands are not escaped again.
    static std::string MakeStringXMLSafe(std::string text);

    // The exact inverse of MakeStringXMLSafe: "&amp;" is restored last, so that an escaped "&lt;"
    // comes back as the text "&lt;".
    static std::string RestoreStringFromXMLSafe(std::string text);
};
