#pragma once
// How the control wrappers show and read numbers in text.

#include <string>

// The display rule: two decimals when the fraction is at least 0.005 (or not a number), else the
// whole number. Numbers beyond the range of a long show as whole numbers too, without converting.
std::string LumakFloatText(float value);
// The number a text holds, truncated toward zero and kept within long; 0 for none.
long LumakTruncatedNumber(const std::string& text);
// The number a text holds as a float; 0 for none.
float LumakFloatNumber(const std::string& text);
