/*
 * Makes painters out of small drawing functions, and records canvas calls as text. A painter holds
 * copies of its colours and points but learns its bounds only when Paint is called, so it can
 * outlive the arguments it was made from and serve views of different sizes. Given a
 * RecordingCanvas, painting appends one string per call to operations, in drawing order.
 */
#include "ui/Painters.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "platform/RasterImage.h"

namespace ui {
namespace {

// A 10 by 20 fill at the origin in red 255, green 128, blue 0 becomes "fill 0 0 10 20 #ff8000"; %g
// keeps six significant digits, so large coordinates lose detail.
std::string Describe(const char* operation, double a, double b, double c, double d, const Colour& colour)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s %g %g %g %g #%02x%02x%02x", operation, a, b, c, d, colour.red,
                  colour.green, colour.blue);
    return text;
}

// A painter from a drawing function.
class FunctionPainter final : public Painter {
public:
    using Draw = std::function<void(Canvas&, const RectF&)>;
    explicit FunctionPainter(Draw draw) : draw_(std::move(draw)) {}
    void Paint(Canvas& canvas, const RectF& bounds) const override { draw_(canvas, bounds); }

private:
    Draw draw_;
};

PainterRef Make(FunctionPainter::Draw draw) { return std::make_shared<FunctionPainter>(std::move(draw)); }

// The last row or column of pixels inside the bounds.
double Right(const RectF& r) { return r.x + r.width - 1; }
// With y 10 and height 5 the rows are 10 to 14, so this gives 14; y plus height would fall just
// outside.
double Bottom(const RectF& r) { return r.y + r.height - 1; }

} // namespace

// The smaller ratio is the scale, so neither side overflows the well: 400 by 100 in a 200 by 100
// well scales by 0.5 to 200 by 50, centred 25 below the top.
RectF FittedRect(const RectF& well, double width, double height)
{
    if (width <= 0 || height <= 0)
        return well;
    const double scale = std::min(well.width / width, well.height / height);
    const double fittedWidth = width * scale;
    const double fittedHeight = height * scale;
    return {well.x + (well.width - fittedWidth) / 2, well.y + (well.height - fittedHeight) / 2, fittedWidth,
            fittedHeight};
}

void RecordingCanvas::FillRect(const RectF& r, const Colour& colour)
{
    operations.push_back(Describe("fill", r.x, r.y, r.width, r.height, colour));
}

void RecordingCanvas::FrameRect(const RectF& r, const Colour& colour)
{
    operations.push_back(Describe("frame", r.x, r.y, r.width, r.height, colour));
}

void RecordingCanvas::Line(const PointF& from, const PointF& to, const Colour& colour)
{
    operations.push_back(Describe("line", from.x, from.y, to.x, to.y, colour));
}

void RecordingCanvas::SetLineWidth(double width)
{
    char text[48];
    std::snprintf(text, sizeof text, "width %g", width);
    operations.push_back(text);
}

// Pixels are left out: two pictures of equal size drawn in the same place record the same text.
void RecordingCanvas::DrawImage(const RectF& r, const plat::RasterImage& image)
{
    char text[96];
    std::snprintf(text, sizeof text, "image %dx%d %g %g %g %g", image.width, image.height, r.x, r.y, r.width,
                  r.height);
    operations.push_back(text);
}

} // namespace ui

using ui::Canvas;
using ui::Colour;
using ui::PointF;
using ui::RectF;

ui::PainterRef LMWFillRectPainter::painterWithColor(const Colour& colour)
{
    return ui::Make([colour](Canvas& canvas, const RectF& bounds) { canvas.FillRect(bounds, colour); });
}

ui::PainterRef LMWFrameRectPainter::painterWithColor(const Colour& colour)
{
    return ui::Make([colour](Canvas& canvas, const RectF& bounds) { canvas.FrameRect(bounds, colour); });
}

// The points are canvas coordinates; the bounds are ignored, so the line does not follow the
// view's size.
ui::PainterRef LMWLinePainter::painterWithColor(const Colour& colour, const PointF& from, const PointF& to)
{
    return ui::Make([=](Canvas& canvas, const RectF&) { canvas.Line(from, to, colour); });
}

ui::PainterRef LMWTopLinePainter::painterWithColor(const Colour& colour)
{
    return ui::Make([colour](Canvas& canvas, const RectF& b) {
        canvas.Line({b.x, b.y}, {ui::Right(b), b.y}, colour);
    });
}

ui::PainterRef LMWBottomLinePainter::painterWithColor(const Colour& colour)
{
    return ui::Make([colour](Canvas& canvas, const RectF& b) {
        canvas.Line({b.x, ui::Bottom(b)}, {ui::Right(b), ui::Bottom(b)}, colour);
    });
}

ui::PainterRef LMWLeftLinePainter::painterWithColor(const Colour& colour)
{
    return ui::Make([colour](Canvas& canvas, const RectF& b) {
        canvas.Line({b.x, b.y}, {b.x, ui::Bottom(b)}, colour);
    });
}

ui::PainterRef LMWSpacerPainter::painterWithColor(const Colour& colour)
{
    return LMWFillRectPainter::painterWithColor(colour);
}

ui::PainterRef LMWToolbarPainter::painterWithFillColor(const Colour& fill, const Colour& stroke)
{
    return ui::Make([fill, stroke](Canvas& canvas, const RectF& b) {
        // The fill goes first, since it covers the bottom row too and would hide the line.
        canvas.FillRect(b, fill);
        canvas.Line({b.x, ui::Bottom(b)}, {ui::Right(b), ui::Bottom(b)}, stroke);
    });
}
