/*
 * Converts between whole percents or degrees and fractions or radians, returning no value when the
 * result would not be representable.
 */
#include "engine/KVParameterUnits.h"

#include <cmath>
#include <limits>

namespace KVParameterUnits {

float PercentToFraction(int percent)
{
    return static_cast<float>(percent) * 0.01f;
}

float DegreesToRadians(int degrees)
{
    return static_cast<float>(degrees) * kPi / 180.0f;
}

std::optional<int> RoundHalfAwayFromZero(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Shifting by half and truncating turns 2.5 into 3 and -2.5 into -3. The range is tested in
    // double, because casting an out-of-range value to int is undefined.
    const double rounded = std::trunc(value < 0 ? value - 0.5 : value + 0.5);
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(rounded);
}

std::optional<float> NarrowToFloat(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(value);
}

std::optional<int> FractionToPercent(double fraction)
{
    const auto value = NarrowToFloat(fraction);
    if (!value)
        return std::nullopt;
    // A fraction of 1e38 fits a float but overflows to infinity here, which the rounding then
    // refuses.
    return RoundHalfAwayFromZero(100.0f * *value);
}

std::optional<int> RadiansToDegrees(double radians)
{
    const auto value = NarrowToFloat(radians);
    if (!value)
        return std::nullopt;
    return RoundHalfAwayFromZero(180.0f * *value / kPi);
}

} // namespace KVParameterUnits
