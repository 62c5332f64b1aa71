/*
 * Draws one row of a list or tree with a QPainter, taking colour, depth, shadow and expansion from
 * the control each time a row is painted. paint() works from the back forwards: selection
 * highlight, disclosure triangle, blurred shadow, text, then the control's own row painter on top.
 * The rectangles all derive from IndentedRect(), so the triangle that is drawn and the area that
 * DisclosureRect() reports to callers agree. The shadow is made in a separate image by blurring
 * only its alpha.
 */
#include "QtListRows.h"

#include <algorithm>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include "QtCanvas.h"
#include "ui/Control.h"

namespace ui {
namespace {

// Each level of a tree, and the column of its disclosure triangles, is this wide.
constexpr int kIndent = 14;
constexpr int kTextMargin = 4;
// The row text's shadow falls 2 right and 2 down, blurred by 2.
constexpr int kShadowBlur = 2;
const QPoint kShadowOffset(2, 2);
const QColor kHighlight(142, 142, 142);
// Shared by the text and its shadow: both must be laid out alike, or the shadow would drift from
// its letters.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

QColor TextColour(RowLook::Colour colour)
{
    switch (colour) {
    case RowLook::Colour::Grey:
        return QColor(175, 175, 175);
    case RowLook::Colour::SystemGrey:
        return QColor(128, 128, 128);
    case RowLook::Colour::Black:
        break;
    }
    return QColor(0, 0, 0);
}

// One pass of a 3-wide box over the alpha of a premultiplied black picture, along one axis.
void BoxPass(std::vector<int>& alpha, int width, int height, bool horizontal)
{
    // Sums are read from a copy, since writing in place would feed already blurred neighbours into
    // the next pixel.
    const std::vector<int> source = alpha;
    const int limit = horizontal ? width : height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int along = horizontal ? x : y;
            int sum = 0;
            // Neighbours beyond the edge are left out of the sum but the divisor stays 3, so the
            // outside counts as transparent and edges fade.
            for (int step = std::max(along - 1, 0); step <= std::min(along + 1, limit - 1); ++step)
                sum += horizontal ? source[y * width + step] : source[step * width + x];
            alpha[y * width + x] = sum / 3;
        }
    }
}

// Two passes each way spread the shadow's edge over its blur of 2.
void Blur(QImage& shadow)
{
    const int width = shadow.width();
    const int height = shadow.height();
    std::vector<int> alpha(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            alpha[y * width + x] = qAlpha(shadow.pixel(x, y));
    }
    // Each round spreads the alpha one pixel further on every side. Along one axis a lone 255
    // becomes 85, 85, 85 and then 28, 56, 85, 56, 28, which reaches two pixels out.
    for (int pass = 0; pass < kShadowBlur; ++pass) {
        BoxPass(alpha, width, height, true);
        BoxPass(alpha, width, height, false);
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            shadow.setPixel(x, y, qRgba(0, 0, 0, alpha[y * width + x]));
    }
}

void DrawShadow(QPainter& painter, const QRect& rect, const QString& text)
{
    const QPoint margin(kShadowBlur, kShadowBlur);
    // The image is larger than the text by the blur's reach on each side, so that the spread is
    // not cut off.
    QImage shadow(rect.size() + QSize(2 * kShadowBlur, 2 * kShadowBlur), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        // The inner scope ends this painter before Blur() reads and writes the image's pixels.
        QPainter shadowPainter(&shadow);
        shadowPainter.setFont(painter.font());
        shadowPainter.setPen(Qt::black);
        shadowPainter.drawText(QRect(margin, rect.size()), kTextFlags, text);
    }
    Blur(shadow);
    // Taking the margin off again puts the shadow's text exactly kShadowOffset away from the real
    // text, whatever the blur's width.
    painter.drawImage(rect.topLeft() + kShadowOffset - margin, shadow);
}

// Pointing right while closed, down while open.
void DrawTriangle(QPainter& painter, const QRect& box, bool open, const QColor& colour)
{
    const QPointF centre = QRectF(box).center();
    constexpr double half = 4.0;
    QPolygonF triangle;
    if (open)
        triangle << centre + QPointF(-half, -half / 2) << centre + QPointF(half, -half / 2) << centre + QPointF(0, half);
    else
        triangle << centre + QPointF(-half / 2, -half) << centre + QPointF(-half / 2, half) << centre + QPointF(half, 0);
    // The hint, pen and brush stay changed on return; paint() undoes them with its restore().
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(triangle);
}

} // namespace

QRect QtListRows::IndentedRect(int row, const QRect& rowRect) const
{
    // A row at level 2 in a tree with a leading column 20 wide starts 20 + 2 * 14 = 48 from the
    // row's left edge.
    const int indent = control_.IsTree() ? control_.ItemLook(row).level * kIndent : 0;
    return rowRect.adjusted(static_cast<int>(control_.LeadingColumnWidth()) + indent, 0, 0, 0);
}

QRect QtListRows::DisclosureRect(int row, const QRect& rowRect) const
{
    if (!control_.IsTree() || !control_.ItemLook(row).expandable)
        return {};
    const QRect indented = IndentedRect(row, rowRect);
    return QRect(indented.left(), indented.top(), kIndent, indented.height());
}

void QtListRows::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    const RowLook look = control_.ItemLook(row);
    const QColor colour = TextColour(look.colour);
    painter->save();
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, kHighlight);
    const QRect triangle = DisclosureRect(row, option.rect);
    if (!triangle.isEmpty())
        DrawTriangle(*painter, triangle, look.expanded, colour);
    // In a tree, rows that do not open also leave the triangle's column free, so that names at one
    // level line up. The row that starts at 48 has its text at 48 + 14 + 4 = 66.
    const QRect text = IndentedRect(row, option.rect).adjusted((control_.IsTree() ? kIndent : 0) + kTextMargin, 0, 0, 0);
    painter->setFont(option.font);
    // Long names are cut in the middle, keeping both ends readable.
    const QString shown = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideMiddle, text.width());
    if (look.shadow)
        DrawShadow(*painter, text, shown);
    painter->setPen(colour);
    painter->drawText(text, kTextFlags, shown);
    painter->restore();

    // A second save and restore gives the row painter the state the caller passed in, without the
    // font and pen set above, and keeps its own changes from reaching the next row.
    painter->save();
    QtCanvas canvas(*painter);
    const QRect r = option.rect;
    control_.PaintRow(row, canvas, {double(r.x()), double(r.y()), double(r.width()), double(r.height())});
    painter->restore();
}

} // namespace ui
