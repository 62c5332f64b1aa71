/*
 * Converts text between UTF-16, UTF-8 and property-list strings, and builds on that for
 * replacement, XML escaping, localized lookup and dates. Size limits count UTF-8 bytes and are cut
 * back to a whole character. The ICU calls run twice, once to measure and once to fill. Two
 * functions keep static state without a lock: the C string conversion has one shared buffer, and
 * the keyed lookup has a cache of texts already found.
 */
#include "shared/LumakStringUtils.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/ustring.h>

#include "platform/Bundle.h"

namespace {

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Calls `emit` with each code point of the units, up to `maxUnits` or a zero unit. Only a high
// surrogate directly followed by a low one forms a pair; any other surrogate stands for itself.
template <class Emit>
void ForEachCodePoint(const uint16_t* units, size_t maxUnits, Emit emit)
{
    // The limit is tested before the unit is read, so units[maxUnits] is never touched. With
    // SIZE_MAX as the limit, the terminating zero is what ends the loop.
    for (size_t i = 0; i < maxUnits && units[i] != 0; ++i) {
        uint32_t codePoint = units[i];
        if (IsHighSurrogate(codePoint) && i + 1 < maxUnits && IsLowSurrogate(units[i + 1])) {
            // Each half carries ten bits, offset by 0x10000. D83D DE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            // The low half is consumed here, otherwise the next round would emit it again as a
            // lone surrogate.
            ++i;
        }
        emit(codePoint);
    }
}

size_t UTF8Length(uint32_t codePoint)
{
    if (codePoint < 0x80)
        return 1;
    if (codePoint < 0x800)
        return 2;
    return codePoint < 0x10000 ? 3 : 4;
}

void AppendUTF8(uint32_t codePoint, std::string& out)
{
    const size_t length = UTF8Length(codePoint);
    // Indexed by sequence length. Entry 0 is only a filler, because UTF8Length returns at least 1.
    static constexpr unsigned char kLeadMarks[] = {0, 0x00, 0xC0, 0xE0, 0xF0};
    // The lead byte takes the top bits and each following byte six more. U+20AC has length 3: 0xE0
    // | 2 gives E2, then come 82 and AC.
    out += static_cast<char>(kLeadMarks[length] | (codePoint >> (6 * (length - 1))));
    for (size_t shift = 6 * (length - 1); shift > 0; shift -= 6)
        out += static_cast<char>(0x80 | ((codePoint >> (shift - 6)) & 0x3F));
}

// The longest prefix of `text` of at most `maxBytes` bytes that does not end inside a UTF-8
// sequence.
size_t UTF8PrefixLength(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    // text[length] is the first byte left out. If it is a continuation byte, the cut would split a
    // character, so the cut moves back to that character's lead byte. Four bytes 61 E2 82 AC with
    // a limit of 3 keep only the 61.
    size_t length = maxBytes;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

const std::string& StringOrThrow(const plat::Plist& string)
{
    // The exception is a plain int, so a caller has to catch int; a handler for std::exception
    // does not see it.
    if (string.type() != plat::PlistType::String)
        throw -1;
    return string.stringValue();
}

bool IsString(const plat::Plist& value) { return value.type() == plat::PlistType::String; }

// The table named by `table`, the default table when it names none.
std::string TableName(const plat::Plist& table)
{
    if (IsString(table) && !table.stringValue().empty())
        return table.stringValue();
    return LumakStringUtils::kDefaultTable;
}

struct DateFormatCloser {
    void operator()(UDateFormat* format) const { udat_close(format); }
};
using DateFormatPtr = std::unique_ptr<UDateFormat, DateFormatCloser>;

// No formatter for the style "none": with neither part shown there is nothing to format (the
// formatting library would fall back to a pattern of its own).
DateFormatPtr OpenDateFormat(LumakDateFormatterStyle style)
{
    // Indexed by the distance from the short style, so the enum values from short to full must
    // stay consecutive and in this order. The range test has to come before the lookup.
    static constexpr UDateFormatStyle kStyles[] = {UDAT_SHORT, UDAT_MEDIUM, UDAT_LONG, UDAT_FULL};
    if (style < kLumakDateFormatterShortStyle || style > kLumakDateFormatterFullStyle)
        return nullptr;
    const UDateFormatStyle icuStyle = kStyles[style - kLumakDateFormatterShortStyle];
    UErrorCode status = U_ZERO_ERROR;
    // One style serves both time and date. The null locale and null time zone select ICU's
    // defaults.
    DateFormatPtr format(udat_open(icuStyle, icuStyle, nullptr, nullptr, -1, nullptr, 0, &status));
    return U_SUCCESS(status) ? std::move(format) : nullptr;
}

std::string UTF16ToUTF8(const std::vector<UChar>& units, int32_t count)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // Measuring run: with no buffer, ICU reports the needed length and sets the overflow status,
    // which is therefore the expected outcome here and not a failure.
    u_strToUTF8(nullptr, 0, &length, units.data(), count, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return {};
    std::string text(static_cast<size_t>(length), '\0');
    // ICU functions return at once when they are handed a failed status, so the overflow left by
    // the measuring run must be cleared.
    status = U_ZERO_ERROR;
    u_strToUTF8(text.data(), length, nullptr, units.data(), count, &status);
    return U_SUCCESS(status) ? text : std::string();
}

} // namespace

const char* LumakStringUtils::CStringFromCFString(const plat::Plist& string)
{
    // Every call writes to this one buffer, so a returned pointer holds its text only until the
    // next call. Copy the text to keep it.
    static char buffer[kCStringBufferSize];
    const std::string& text = StringOrThrow(string);
    // One byte is held back for the terminator written below.
    const size_t length = UTF8PrefixLength(text, kCStringBufferSize - 1);
    text.copy(buffer, length);
    buffer[length] = '\0';
    return buffer;
}

std::string LumakStringUtils::StdStringFromCFString(const plat::Plist& string)
{
    // A null value yields an empty string before StringOrThrow is reached; a value of another
    // non-string type still throws.
    if (string.isNull())
        return {};
    const std::string& text = StringOrThrow(string);
    return text.substr(0, UTF8PrefixLength(text, kStdStringBufferSize - 1));
}

void LumakStringUtils::ToStdString(const uint16_t* text, std::string& out)
{
    // Cleared first because the append returns early on null, so null text gives an empty result
    // instead of the old contents.
    out.clear();
    AppendUTF16AsUTF8(text, SIZE_MAX, out);
}

void LumakStringUtils::ToStdString(const plat::Plist& string, std::string& out)
{
    // Anything but a string leaves `out` as it was, unlike the UTF-16 overload, which clears it.
    if (IsString(string))
        out = string.stringValue();
}

void LumakStringUtils::AppendUTF16AsUTF8(const uint16_t* units, size_t maxUnits, std::string& out)
{
    if (!units)
        return;
    // The first pass only adds up the UTF-8 length, so that the second appends into storage
    // reserved in one step. Both must walk the same units with the same limit.
    size_t length = 0;
    ForEachCodePoint(units, maxUnits, [&](uint32_t codePoint) { length += UTF8Length(codePoint); });
    out.reserve(out.size() + length);
    ForEachCodePoint(units, maxUnits, [&](uint32_t codePoint) { AppendUTF8(codePoint, out); });
}

std::string LumakStringUtils::FindAndReplace(std::string text, const std::string& search,
                                             const std::string& replacement)
{
    // An empty search matches at every position, so the loop below would never end.
    if (search.empty())
        return text;
    // The search resumes behind the inserted text. Replacing "&" with "&amp;" would otherwise find
    // its own ampersand again and never finish.
    for (size_t position = text.find(search); position != std::string::npos;
         position = text.find(search, position + replacement.size()))
        text.replace(position, search.size(), replacement);
    return text;
}

plat::Plist LumakStringUtils::FindAndReplace(const plat::Plist& string, const plat::Plist& search,
                                             const plat::Plist& replacement)
{
    // Where there is nothing to replace, or an argument is not a string, the caller gets its own
    // value back and no new string is built.
    if (!IsString(string) || !IsString(search) || !IsString(replacement) ||
        search.stringValue().empty() ||
        string.stringValue().find(search.stringValue()) == std::string::npos)
        return string;
    return plat::Plist::string(
        FindAndReplace(string.stringValue(), search.stringValue(), replacement.stringValue()));
}

plat::Plist LumakStringUtils::CopyLocalizedString(const plat::Plist& bundleID,
                                                  const plat::Plist& table, const plat::Plist& key)
{
    if (!IsString(key) || !IsString(bundleID))
        return {};
    const auto bundle = plat::Bundle::WithIdentifier(bundleID.stringValue());
    if (!bundle)
        return {};
    return plat::Plist::string(bundle->localizedString(key.stringValue(), "", TableName(table)));
}

std::string LumakStringUtils::GetLocalizedStringUTF8(const plat::Plist& bundleID,
                                                     const plat::Plist& table,
                                                     const plat::Plist& key)
{
    const plat::Plist localized = CopyLocalizedString(bundleID, table, key);
    return IsString(localized) ? localized.stringValue() : std::string();
}

std::string LumakStringUtils::GetFormattedDateString(LumakDateFormatterStyle style)
{
    const DateFormatPtr format = OpenDateFormat(style);
    if (!format)
        return {};
    // The time is read once for both passes. A second reading could format to a longer text than
    // the one measured.
    const UDate now = ucal_getNow();
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = udat_format(format.get(), now, nullptr, 0, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return {};
    // One unit more than measured leaves room for the terminating zero.
    std::vector<UChar> units(static_cast<size_t>(length) + 1);
    status = U_ZERO_ERROR;
    udat_format(format.get(), now, units.data(), static_cast<int32_t>(units.size()), nullptr,
                &status);
    return U_SUCCESS(status) ? UTF16ToUTF8(units, length) : std::string();
}

std::string LumakStringUtils::GetUTF8Ex(const char* key, const plat::Bundle* bundle)
{
    static std::unordered_map<std::string, std::string> cache;
    if (!key)
        return {};
    auto cached = cache.find(key);
    // An empty cached text counts as a miss, so a key whose lookup gave nothing is asked for again
    // on the next call.
    if (cached != cache.end() && !cached->second.empty())
        return cached->second;

    const std::string wrapped = std::string("(") + key + ")";
    std::shared_ptr<plat::Bundle> mainBundle;
    if (!bundle) {
        // The shared pointer is kept outside the block so that the raw pointer taken from it stays
        // valid for the lookup below.
        mainBundle = plat::Bundle::Main();
        bundle = mainBundle.get();
    }
    // Without a bundle the key stays uncached, so that a bundle set later is still asked.
    if (!bundle)
        return wrapped;
    std::string text = bundle->localizedString(wrapped, "", kDefaultTable);
    cache[key] = text;
    return text;
}

std::string LumakStringUtils::MakeStringXMLSafe(std::string text)
{
    // The ampersand goes first. Done last, it would also escape the ampersands of the new
    // entities, turning "<" into "&amp;lt;".
    text = FindAndReplace(std::move(text), "&", "&amp;");
    text = FindAndReplace(std::move(text), "<", "&lt;");
    return FindAndReplace(std::move(text), ">", "&gt;");
}

std::string LumakStringUtils::RestoreStringFromXMLSafe(std::string text)
{
    // The reverse order of MakeStringXMLSafe, with the ampersand last. Done first, "&amp;lt;"
    // would become "&lt;" and then "<", instead of stopping at the original "&lt;".
    text = FindAndReplace(std::move(text), "&gt;", ">");
    text = FindAndReplace(std::move(text), "&lt;", "<");
    return FindAndReplace(std::move(text), "&amp;", "&");
}
