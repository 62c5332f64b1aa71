/*
 * Carries out canvas calls on a QPainter it borrows. DrawOnGraphicsContext takes an opaque
 * context, which must be a QPainter since the cast is unchecked, and restores its state after
 * drawing, so pens and render hints set here do not leak to the caller.
 */
#include "QtCanvas.h"

#include <QPainter>
#include <QPen>

#include "QtRasterImage.h"

namespace ui {
namespace {

QColor QtColour(const Colour& colour) { return QColor(colour.red, colour.green, colour.blue); }

// Saves the painter's state for one drawing and restores it after, however the drawing ends.
class SavedPainterState {
public:
    explicit SavedPainterState(QPainter& painter) : painter_(painter) { painter_.save(); }
    ~SavedPainterState() { painter_.restore(); }
    SavedPainterState(const SavedPainterState&) = delete;
    SavedPainterState& operator=(const SavedPainterState&) = delete;

private:
    QPainter& painter_;
};

} // namespace

void QtCanvas::FillRect(const RectF& r, const Colour& c) { painter_.fillRect(QRectF(r.x, r.y, r.width, r.height), QtColour(c)); }

void QtCanvas::FrameRect(const RectF& r, const Colour& c)
{
    painter_.setPen(QtColour(c));
    painter_.setBrush(Qt::NoBrush);
    // Qt's one-pixel outline reaches one pixel past the given size: a width of 10 is passed as 9
    // to cover columns 0 to 9.
    painter_.drawRect(QRectF(r.x, r.y, r.width - 1, r.height - 1));
}

void QtCanvas::Line(const PointF& from, const PointF& to, const Colour& c)
{
    QPen pen(QtColour(c));
    // The width lives in the canvas because each line makes a new pen; FrameRect's pen ignores it.
    pen.setWidthF(lineWidth_);
    painter_.setPen(pen);
    painter_.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
}

void QtCanvas::SetLineWidth(double width)
{
    lineWidth_ = width;
    // Stays on for later drawing too, until the painter's state is restored.
    painter_.setRenderHint(QPainter::Antialiasing, true);
}

void QtCanvas::DrawImage(const RectF& r, const plat::RasterImage& image) { DrawImage(r, ToQImage(image)); }

void QtCanvas::DrawImage(const RectF& r, const QImage& image)
{
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter_.drawImage(QRectF(r.x, r.y, r.width, r.height), image);
}

void DrawOnGraphicsContext(void* graphicsContext, const std::function<void(Canvas&)>& draw)
{
    if (!graphicsContext)
        return;
    QPainter& painter = *static_cast<QPainter*>(graphicsContext);
    const SavedPainterState saved(painter);
    QtCanvas canvas(painter);
    draw(canvas);
}

} // namespace ui
