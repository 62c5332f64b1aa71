/*
 * Paints a window frame in layers, from the back to the front, with plain fills, gradients and
 * images. draw clears the bounds, clips to the rounded shape and paints the bars over the
 * background; the middle and bottom bars share one routine. Inside a bar the later fills leave
 * single rows of the earlier ones showing, and those rows are the edge lines, so the order of the
 * fills matters. Drawing changes no member.
 */
#include "KV2NFIFrame.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include "KV2SkinCells.h"
#include "QtCanvas.h"

namespace {

// The bars are specified from their lower edge upward: the rows from `fromBottom` to
// `fromBottom + height` above the bar's lower edge, as a top-down rectangle.
QRectF Rows(const QRectF& bar, double fromBottom, double height, double inset = 0.0)
{
    // QRectF's bottom() is y plus height, one more than QRect's would be. For a bar 25 high at y
    // 0, fromBottom 1 and height 23 give the rows from 1 up to 24.
    return QRectF(bar.x() + inset, bar.bottom() - fromBottom - height, bar.width() - 2 * inset, height);
}

void Fill(QPainter& painter, const QRectF& rect, const QColor& colour)
{
    if (rect.width() > 0 && rect.height() > 0)
        painter.fillRect(rect, colour);
}

ui::Colour ToUi(const QColor& colour) { return {colour.red(), colour.green(), colour.blue()}; }

// At -90 the start colour is at the upper edge, the end colour at the lower edge.
void FillGradient(QPainter& painter, const QRectF& rect, const LMWCTGradient& gradient)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    ui::QtCanvas canvas(painter);
    gradient.fillRect(canvas, ui::RectF{rect.x(), rect.y(), rect.width(), rect.height()}, -90.0);
}

void DrawImage(QPainter& painter, const QPointF& topLeft, const QImage& image)
{
    if (!image.isNull())
        painter.drawImage(topLeft, image);
}

QFont TitleFont()
{
    // Has to come before the font is resolved to an installed family; inserting the same
    // substitute again adds nothing.
    QFont::insertSubstitution("LucidaGrande", "DejaVu Sans");
    QFont font("LucidaGrande");
    font.setPixelSize(13);
    return font;
}

} // namespace

// The outer gradient is darker than the inner one (179 to 139 against 197 to 150), so it shows as
// a side line one pixel wide where the inner one is inset.
KV2NFIFrame::KV2NFIFrame()
    : mInnerGradient(LMWCTGradient::gradientWithBeginningColor(ToUi(gradientStartColor()), ToUi(gradientEndColor()))),
      mOuterGradient(LMWCTGradient::gradientWithBeginningColor(ToUi(gradient2StartColor()), ToUi(gradient2EndColor())))
{
}

QColor KV2NFIFrame::titleColor(bool mainWindow)
{
    QColor colour(0, 0, 0);
    colour.setAlphaF(mainWindow ? 0.9f : 0.5f);
    return colour;
}

void KV2NFIFrame::setMidBarHeight(double height, double origin)
{
    midBarHeight_ = height;
    midBarOriginY_ = origin;
}

QRectF KV2NFIFrame::contentRectForFrameRect(const QRectF& frame)
{
    return frame.adjusted(0, kContentInset, 0, 0);
}

QRectF KV2NFIFrame::frameRectForContentRect(const QRectF& content)
{
    return content.adjusted(0, -kContentInset, 0, 0);
}

QRectF KV2NFIFrame::resizeImageRect(const QRectF& control, const QSizeF& imageSize)
{
    // With the control's lower edge at 200 and an image 11 high, the image's upper edge is 200 - 2
    // - 11 = 187.
    return QRectF(QPointF(control.left() + 3, control.bottom() - 2 - imageSize.height()), imageSize);
}

void KV2NFIFrame::draw(QPainter& painter, const QRectF& bounds, const std::string& title, bool mainWindow) const
{
    painter.save();
    // Source mode replaces the pixels with their alpha; a transparent fill in SourceOver would
    // change nothing. The clip is set only afterwards, so that the corners outside the shape are
    // cleared too.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(bounds, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QPainterPath shape;
    shape.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
    painter.setClipPath(shape);
    Fill(painter, bounds, backgroundColor());
    // Drawn before the other two bars, which therefore cover it where they overlap. In bounds 200
    // high at y 0, a height of 30 and an origin of 40 give the rows from 130 up to 160.
    DrawLowerBar(painter, QRectF(bounds.x(), bounds.bottom() - midBarOriginY_ - midBarHeight_, bounds.width(), midBarHeight_), false);
    DrawTitleBar(painter, QRectF(bounds.x(), bounds.y(), bounds.width(), titleBarHeight()), title, mainWindow);
    DrawLowerBar(painter, QRectF(bounds.x(), bounds.bottom() - bottomBarHeight_, bounds.width(), bottomBarHeight_), true);
    painter.restore();
}

void KV2NFIFrame::DrawTitleBar(QPainter& painter, const QRectF& bar, const std::string& title, bool mainWindow) const
{
    const double h = bar.height();
    Fill(painter, bar, topWindowEdgeColor());
    Fill(painter, Rows(bar, 0, h - 1), bottomEdgeColor());
    // With h = 25, row 0 keeps the top edge colour, rows 1 to 23 get the gradient and row 24 keeps
    // the bottom edge colour.
    FillGradient(painter, Rows(bar, 1, h - 2), mOuterGradient);
    FillGradient(painter, Rows(bar, 1, h - 2, 1), mInnerGradient);
    const QImage left = KV2SkinImage("IWWindowCornerTL");
    const QImage right = KV2SkinImage("IWWindowCornerTR");
    DrawImage(painter, bar.topLeft(), left);
    DrawImage(painter, QPointF(bar.right() - right.width(), bar.top()), right);
    // Text needs the application's fonts; without one (headless) the title is not drawn.
    if (title.empty() || h <= 0 || !QGuiApplication::instance())
        return;
    painter.setFont(TitleFont());
    const QString text = QString::fromStdString(title);
    // The white copy, one pixel lower, goes first: the title then covers it and leaves only a
    // light rim under the letters.
    painter.setPen(Qt::white);
    painter.drawText(bar.translated(0, 1), Qt::AlignCenter, text);
    painter.setPen(titleColor(mainWindow));
    painter.drawText(bar, Qt::AlignCenter, text);
}

void KV2NFIFrame::DrawLowerBar(QPainter& painter, const QRectF& bar, bool corners) const
{
    const double h = bar.height();
    if (h > 0) {
        // With h = 20, this colour stays visible in row 19 only; row 0 shows bottomEdgeColor, row
        // 1 edgeColor, and rows 2 to 18 the gradient.
        Fill(painter, bar, bottomWindowEdgeColor());
        Fill(painter, Rows(bar, 1, h - 1), bottomEdgeColor());
        Fill(painter, Rows(bar, 2, h - 3), edgeColor());
        FillGradient(painter, Rows(bar, 1, h - 3), mOuterGradient);
        FillGradient(painter, Rows(bar, 1, h - 3, 1), mInnerGradient);
    }
    if (!corners)
        return;
    // The frame's lower corners, drawn also for a bar of height 0.
    const QImage left = KV2SkinImage("IWWindowCornerBL");
    const QImage right = KV2SkinImage("IWWindowCornerBR");
    DrawImage(painter, QPointF(bar.left(), bar.bottom() - left.height()), left);
    DrawImage(painter, QPointF(bar.right() - right.width(), bar.bottom() - right.height()), right);
}
