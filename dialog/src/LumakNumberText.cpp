/*
 * Turns numbers into field text and back. Text that does not begin with a number reads as 0.
 */
#include "dialog/LumakNumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Whether a whole number fits a long (its conversion is defined).
bool FitsLong(double whole)
{
    // The upper bound is the negated minimum, a power of two that a double holds exactly; a 64-bit
    // maximum would be rounded.
    return whole >= static_cast<double>(std::numeric_limits<long>::min()) &&
           whole < -static_cast<double>(std::numeric_limits<long>::min());
}

} // namespace

std::string LumakFloatText(float value)
{
    const float whole = std::floor(value);
    const float fraction = value - whole;
    char text[64];
    // 3.25 keeps its decimals, while 3.004 is shown as "3". Infinity comes here too, because its
    // fraction is NaN.
    if (std::isnan(fraction) || static_cast<double>(fraction) >= 0.005)
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    else if (FitsLong(whole))
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(whole));
    else
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(whole));
    return text;
}

long LumakTruncatedNumber(const std::string& text)
{
    const double number = std::trunc(std::strtod(text.c_str(), nullptr));
    if (std::isnan(number))
        return 0;
    if (!FitsLong(number))
        return number < 0 ? std::numeric_limits<long>::min() : std::numeric_limits<long>::max();
    return static_cast<long>(number);
}

float LumakFloatNumber(const std::string& text) { return std::strtof(text.c_str(), nullptr); }
