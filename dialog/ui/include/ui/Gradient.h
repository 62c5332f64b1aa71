#pragma once
// A linear gradient between two colours, drawn across a rectangle at an angle in degrees: 0 runs
// from the left edge to the right, 90 from the bottom edge to the top, -90 from the top to the
// bottom (angles as on a y-up plane).

#include "ui/Painters.h"

class LMWCTGradient {
public:
    static LMWCTGradient gradientWithBeginningColor(const ui::Colour& beginning, const ui::Colour& ending);

    // The colour at the centre of the pixel (x, y) of the rectangle, in view coordinates.
    ui::Colour ColourAt(const ui::RectF& rect, double angle, double x, double y) const;
    // Draws the gradient one pixel row (or column) at a time for angles that are multiples of 90,
    // one pixel at a time otherwise.
    void fillRect(ui::Canvas& canvas, const ui::RectF& rect, double angle) const;

private:
    ui::Colour beginning_;
    ui::Colour ending_;
};
