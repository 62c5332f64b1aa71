#pragma once
// The unit conversions of the stored forms of the effect's parameters (preset files, preferences,
// recorded actions): whole per cent and degrees in the model, fractions and radians outside.
// A stored value that is not a finite number, or whose conversion leaves the int range, is
// refused rather than converted.

#include <optional>

namespace KVParameterUnits {

// Single-precision π as the stored forms use it.
inline constexpr float kPi = 3.1415927f;

// percent × 0.01 and degrees × π / 180, in single precision.
float PercentToFraction(int percent);
float DegreesToRadians(int degrees);

// v + 0.5 (v - 0.5 when negative) truncated toward zero; none for a value that is not finite or
// whose result does not fit an int.
std::optional<int> RoundHalfAwayFromZero(double value);

// The single-precision value; none for a value that is not finite or beyond a float.
std::optional<float> NarrowToFloat(double value);

// 100 × fraction, computed in single precision, then rounded half away from zero.
std::optional<int> FractionToPercent(double fraction);
// 180 × radians / π, computed in single precision, then rounded half away from zero.
std::optional<int> RadiansToDegrees(double radians);

} // namespace KVParameterUnits
