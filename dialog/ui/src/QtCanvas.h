#pragma once
// Draws a view's painters through Qt's painter.

#include "ui/Painters.h"

class QImage;
class QPainter;

namespace ui {

class QtCanvas final : public Canvas {
public:
    explicit QtCanvas(QPainter& painter) : painter_(painter) {}
    void FillRect(const RectF& rect, const Colour& colour) override;
    void FrameRect(const RectF& rect, const Colour& colour) override;
    void Line(const PointF& from, const PointF& to, const Colour& colour) override;
    void SetLineWidth(double width) override;
    void DrawImage(const RectF& rect, const plat::RasterImage& image) override;
    // An image already converted for Qt, scaled into the rectangle.
    void DrawImage(const RectF& rect, const QImage& image);

private:
    QPainter& painter_;
    double lineWidth_ = 1.0;
};

} // namespace ui
