/*
 * Converts integers, reals, dates and binary data to and from their property-list text, with
 * from_chars and to_chars doing the number work because they ignore the locale. The parsers accept
 * a text only as a whole and write their output argument only on success, so the caller's value
 * survives a refused text. Integers and reals share ParseWhole; dates are cut by position into
 * fixed-width fields, and base64 loses its whitespace before it is decoded.
 */
#include "PlistScalarText.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>

#include "platform/XmlText.h"

namespace plat::plisttext {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// A sign in front of what from_chars reads (which takes only "-"); "+-1" stays refused.
std::string_view WithoutPlus(std::string_view text)
{
    if (text.size() > 1 && text[0] == '+' && text[1] != '-')
        text.remove_prefix(1);
    return text;
}

template <typename T, typename... Format>
bool ParseWhole(std::string_view text, T& value, Format... format)
{
    T parsed{};
    const char* end = text.data() + text.size();
    // from_chars is content with a valid start: for "12x" it yields 12 and stops at the "x". Only
    // a stop at the end proves that the whole text was a number. Overflow shows up in status.
    auto [stop, status] = std::from_chars(text.data(), end, parsed, format...);
    if (text.empty() || status != std::errc() || stop != end)
        return false;
    value = parsed;
    return true;
}

// Reads exactly `digits` decimal digits at `text[at]`.
bool ReadField(std::string_view text, size_t at, size_t digits, int& value)
{
    // The digits are checked first because from_chars would read "-1" as a valid two-character
    // number. The field must lie inside text, which ParseDate ensures with its length check.
    for (size_t i = at; i < at + digits; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return ParseWhole(text.substr(at, digits), value);
}

void AppendField(std::string& out, int value, int digits)
{
    std::array<char, 8> buffer{};
    auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    // A value longer than digits would wrap this count to a huge one; the year range in FormatDate
    // rules that out. With two digits, 7 becomes "07".
    out.append(static_cast<size_t>(digits - (end - buffer.data())), '0');
    out.append(buffer.data(), end);
}

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

std::string WithoutWhitespace(std::string_view text)
{
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (!xmltext::IsWhitespace(c))
            compact += c;
    return compact;
}

} // namespace

std::string FormatInteger(int64_t value)
{
    std::array<char, 24> buffer{};
    auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    return std::string(buffer.data(), end);
}

bool ParseInteger(std::string_view text, int64_t& value)
{
    return ParseWhole(WithoutPlus(text), value, 10);
}

std::string FormatReal(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "+infinity" : "-infinity";
    // The shortest round-trip text of a finite double takes at most 24 characters, so this cannot
    // run out of room.
    std::array<char, 32> buffer{};
    auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    return std::string(buffer.data(), end);
}

bool ParseReal(std::string_view text, double& value)
{
    return ParseWhole(WithoutPlus(text), value, std::chars_format::general);
}

bool FormatDate(double secondsSince1970, std::string& text)
{
    using namespace std::chrono;
    constexpr double kYear0 = -62167219200.0;     // 0000-01-01T00:00:00Z
    constexpr double kYear10000 = 253402300800.0; // 10000-01-01T00:00:00Z
    double whole = std::floor(secondsSince1970);
    // The range is tested in negated form so that NaN, which fails both comparisons, is refused
    // before the cast to an integer.
    if (!(whole >= kYear0 && whole < kYear10000))
        return false;
    auto seconds = static_cast<int64_t>(whole);
    // Division truncates toward zero, so a negative remainder has to move the day down by one. For
    // -1 the day is 0 - 1 = -1 and the second of the day is -1 + 86400 = 86399, which gives
    // 1969-12-31T23:59:59Z.
    int64_t dayCount = seconds / kSecondsPerDay - (seconds % kSecondsPerDay < 0 ? 1 : 0);
    int64_t secondOfDay = seconds - dayCount * kSecondsPerDay;
    year_month_day date{sys_days{days{dayCount}}};
    text.clear();
    AppendField(text, static_cast<int>(date.year()), 4);
    text += '-';
    AppendField(text, static_cast<int>(static_cast<unsigned>(date.month())), 2);
    text += '-';
    AppendField(text, static_cast<int>(static_cast<unsigned>(date.day())), 2);
    text += 'T';
    AppendField(text, static_cast<int>(secondOfDay / 3600), 2);
    text += ':';
    AppendField(text, static_cast<int>(secondOfDay / 60 % 60), 2);
    text += ':';
    AppendField(text, static_cast<int>(secondOfDay % 60), 2);
    text += 'Z';
    return true;
}

bool ParseDate(std::string_view text, double& secondsSince1970)
{
    using namespace std::chrono;
    // Positions in "YYYY-MM-DDTHH:MM:SSZ".
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return false;
    int yearValue = 0, monthValue = 0, dayValue = 0, hour = 0, minute = 0, second = 0;
    if (!ReadField(text, 0, 4, yearValue) || !ReadField(text, 5, 2, monthValue) ||
        !ReadField(text, 8, 2, dayValue) || !ReadField(text, 11, 2, hour) ||
        !ReadField(text, 14, 2, minute) || !ReadField(text, 17, 2, second))
        return false;
    year_month_day date{year{yearValue}, month{static_cast<unsigned>(monthValue)},
                        day{static_cast<unsigned>(dayValue)}};
    // ok() knows month lengths and leap years, so February 30 fails here. A leap second written as
    // 60 is refused too.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59)
        return false;
    int64_t dayCount = sys_days{date}.time_since_epoch().count();
    secondsSince1970 =
        static_cast<double>(dayCount * kSecondsPerDay + hour * 3600 + minute * 60 + second);
    return true;
}

std::string EncodeBase64(const std::vector<uint8_t>& bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t at = 0; at < bytes.size(); at += 3) {
        size_t available = std::min<size_t>(3, bytes.size() - at);
        uint32_t group = uint32_t{bytes[at]} << 16;
        if (available > 1)
            group |= uint32_t{bytes[at + 1]} << 8;
        if (available > 2)
            group |= bytes[at + 2];
        // n source bytes fill n + 1 characters and "=" takes the remaining places. The single byte
        // 0x4D makes the group 0x4D0000, whose first two sextets are 19 and 16, so the text is
        // "TQ==".
        for (size_t i = 0; i < 4; ++i)
            text += i <= available ? kBase64Alphabet[(group >> (18 - 6 * i)) & 0x3F] : '=';
    }
    return text;
}

bool DecodeBase64(std::string_view text, std::vector<uint8_t>& bytes)
{
    std::string compact = WithoutWhitespace(text);
    if (compact.size() % 4 != 0)
        return false;
    size_t padding = 0;
    // At most two "=" count as padding. A third one, or one in the middle, reaches Base64Value and
    // is refused there. Empty text has no padding and decodes to no bytes.
    while (padding < 2 && padding < compact.size() && compact[compact.size() - 1 - padding] == '=')
        ++padding;
    std::vector<uint8_t> decoded;
    decoded.reserve(compact.size() / 4 * 3);
    uint32_t group = 0;
    for (size_t i = 0; i < compact.size() - padding; ++i) {
        int value = Base64Value(compact[i]);
        if (value < 0)
            return false;
        group = (group << 6) | static_cast<uint32_t>(value);
        if (i % 4 == 3) {
            decoded.push_back(static_cast<uint8_t>(group >> 16));
            decoded.push_back(static_cast<uint8_t>(group >> 8));
            decoded.push_back(static_cast<uint8_t>(group));
            group = 0;
        }
    }
    // The last group holds one byte per padding "=" fewer than three.
    if (padding == 2)
        decoded.push_back(static_cast<uint8_t>(group >> 4));
    else if (padding == 1) {
        // Three characters hold 18 bits: two bytes, then two filler bits, hence the shifts by 10
        // and 2. Two characters hold 12 bits, one byte above four filler bits.
        decoded.push_back(static_cast<uint8_t>(group >> 10));
        decoded.push_back(static_cast<uint8_t>(group >> 2));
    }
    bytes = std::move(decoded);
    return true;
}

} // namespace plat::plisttext
