#pragma once
// Views that draw through painters: each painter draws one thing into the view's bounds, in the
// order the painters were added. A canvas takes the drawing: the Qt view's painter, or a record
// that tests read.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {
struct RasterImage;
}

namespace plat {
struct RasterImage;
}

namespace ui {

struct Colour {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Colour&) const = default;
};

struct PointF {
    double x = 0;
    double y = 0;
    bool operator==(const PointF&) const = default;
};

// View coordinates: origin top-left, y down.
struct RectF {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const RectF&) const = default;
};

// The largest rectangle of a picture's aspect (width by height) inside the well, centred in it;
// the well itself for a picture without area.
RectF FittedRect(const RectF& well, double width, double height);

class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void FillRect(const RectF& rect, const Colour& colour) = 0;
    virtual void FrameRect(const RectF& rect, const Colour& colour) = 0;
    virtual void Line(const PointF& from, const PointF& to, const Colour& colour) = 0;
    // Width of the lines that follow; 1 until set.
    virtual void SetLineWidth(double) {}
    // The image scaled into the rectangle.
    virtual void DrawImage(const RectF&, const plat::RasterImage&) {}
};

// Keeps every operation as a line of text, for tests.
class RecordingCanvas final : public Canvas {
public:
    void FillRect(const RectF& rect, const Colour& colour) override;
    void FrameRect(const RectF& rect, const Colour& colour) override;
    void Line(const PointF& from, const PointF& to, const Colour& colour) override;
    void SetLineWidth(double width) override;
    void DrawImage(const RectF& rect, const plat::RasterImage& image) override;
    std::vector<std::string> operations;
};

class Painter {
public:
    virtual ~Painter() = default;
    virtual void Paint(Canvas& canvas, const RectF& bounds) const = 0;
};

using PainterRef = std::shared_ptr<const Painter>;

// Draws on the graphics context of the plug-in interface's display context (a Qt painter) and
// leaves the painter's state as it was; a null context draws nothing.
void DrawOnGraphicsContext(void* graphicsContext, const std::function<void(Canvas&)>& draw);

} // namespace ui

// The framework's painters, each made with its colours.
struct LMWFillRectPainter {
    static ui::PainterRef painterWithColor(const ui::Colour& colour);
};
struct LMWFrameRectPainter {
    static ui::PainterRef painterWithColor(const ui::Colour& colour);
};
struct LMWLinePainter {
    static ui::PainterRef painterWithColor(const ui::Colour& colour, const ui::PointF& from, const ui::PointF& to);
};
struct LMWTopLinePainter {
    static ui::PainterRef painterWithColor(const ui::Colour& colour);
};
struct LMWBottomLinePainter {
    static ui::PainterRef painterWithColor(const ui::Colour& colour);
};
struct LMWLeftLinePainter {
    static ui::PainterRef painterWithColor(const ui::Colour& colour);
};
// Fills a spacer's bounds.
struct LMWSpacerPainter {
    static ui::PainterRef painterWithColor(const ui::Colour& colour);
};
// Fills the bounds and strokes its bottom edge.
struct LMWToolbarPainter {
    static ui::PainterRef painterWithFillColor(const ui::Colour& fill, const ui::Colour& stroke);
};
