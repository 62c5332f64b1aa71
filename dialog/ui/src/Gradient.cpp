/*
 * Fills a rectangle with a linear blend of two colours at a given angle. ColourAt projects a
 * pixel's centre onto the gradient's direction and mixes the colours by the result; fillRect asks
 * it once per row, column or pixel, depending on the angle.
 */
#include "ui/Gradient.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

int Mix(int from, int to, double t) { return static_cast<int>(std::lround(from + (to - from) * t)); }

} // namespace

LMWCTGradient LMWCTGradient::gradientWithBeginningColor(const ui::Colour& beginning, const ui::Colour& ending)
{
    LMWCTGradient gradient;
    gradient.beginning_ = beginning;
    gradient.ending_ = ending;
    return gradient;
}

ui::Colour LMWCTGradient::ColourAt(const ui::RectF& rect, double angle, double x, double y) const
{
    const double radians = angle * std::numbers::pi / 180.0;
    const double dx = std::cos(radians);
    const double dy = std::sin(radians);
    // Pixel centres relative to the rectangle's centre, on a y-up plane.
    const double px = x + 0.5 - (rect.x + rect.width / 2.0);
    const double py = (rect.y + rect.height / 2.0) - (y + 0.5);
    // Half the rectangle's length along the direction, so t spans it from edge to edge. At 90
    // degrees and height 10 the extent is 5: the bottom row's centre has py -4.5 and t 0.05, the
    // top row's t is 0.95, so the beginning colour lies at the bottom.
    const double extent = (std::fabs(dx) * rect.width + std::fabs(dy) * rect.height) / 2.0;
    const double t = extent > 0 ? std::clamp((px * dx + py * dy) / (2.0 * extent) + 0.5, 0.0, 1.0) : 0.0;
    return {Mix(beginning_.red, ending_.red, t), Mix(beginning_.green, ending_.green, t),
            Mix(beginning_.blue, ending_.blue, t)};
}

void LMWCTGradient::fillRect(ui::Canvas& canvas, const ui::RectF& rect, double angle) const
{
    // Along an axis a whole row or column shares one colour, so one strip each is enough. Angles
    // such as -90 and 270 count as vertical too.
    const bool vertical = std::fmod(std::fabs(angle), 180.0) == 90.0;
    const bool horizontal = std::fmod(std::fabs(angle), 180.0) == 0.0;
    const int width = static_cast<int>(rect.width);
    const int height = static_cast<int>(rect.height);
    if (vertical) {
        for (int row = 0; row < height; ++row)
            canvas.FillRect({rect.x, rect.y + row, rect.width, 1}, ColourAt(rect, angle, rect.x, rect.y + row));
    } else if (horizontal) {
        for (int column = 0; column < width; ++column)
            canvas.FillRect({rect.x + column, rect.y, 1, rect.height}, ColourAt(rect, angle, rect.x + column, rect.y));
    } else {
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                canvas.FillRect({rect.x + column, rect.y + row, 1, 1},
                                ColourAt(rect, angle, rect.x + column, rect.y + row));
    }
}
