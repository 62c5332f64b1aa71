#pragma once
// Text forms of property-list numbers, dates and data, always in the C locale: a file written
// under one user's locale reads the same under any other.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::plisttext {

std::string FormatInteger(int64_t value);
// Decimal digits with an optional sign, nothing else.
bool ParseInteger(std::string_view text, int64_t& value);

// The shortest text that reads back as the same bits (NaN as "nan", infinities as "+infinity" and
// "-infinity").
std::string FormatReal(double value);
// Decimal or exponent form with an optional sign, "nan", "inf" or "infinity"; a value beyond the
// range of a double is refused.
bool ParseReal(std::string_view text, double& value);

// "YYYY-MM-DDTHH:MM:SSZ" in UTC; a fraction of a second is dropped. False outside years 0-9999.
bool FormatDate(double secondsSince1970, std::string& text);
bool ParseDate(std::string_view text, double& secondsSince1970);

std::string EncodeBase64(const std::vector<uint8_t>& bytes);
// Standard alphabet with "=" padding; XML whitespace anywhere is ignored, anything else refused.
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& bytes);

} // namespace plat::plisttext
