/*
 * Makes the image names for the skinned controls' states and paints a bezel from three images.
 * KV2DrawBezel looks the images up, has KV2ThreeSliceLayout turn the cap sizes into positions, and
 * draws the pieces that exist.
 */
#include "KV2SkinCells.h"

#include <QPainter>

std::string KV2StateLetter(bool enabled, bool highlighted) { return !enabled ? "D" : highlighted ? "P" : "N"; }

std::string KV2CheckboxImageName(bool on, const std::string& letter)
{
    return std::string("Checkbox") + (on ? "On" : "Off") + letter + ".tiff";
}

KV2BezelImages KV2BezelImageNames(const std::string& prefix, const std::string& letter)
{
    return {prefix + "Left" + letter + ".tiff", prefix + "Fill" + letter, prefix + "Right" + letter};
}

KV2ThreeSlice KV2ThreeSliceLayout(const QRectF& cell, double leftWidth, double leftHeight, double rightWidth)
{
    // A cell of 100 x 30 at the origin with caps 10 wide and 22 high gives leftX 5, middleX 15,
    // middleWidth 70, rightX 85 and bottom 26: the left cap is centred in height and 5 stay free
    // at each end.
    KV2ThreeSlice slice;
    slice.bottom = cell.y() + (cell.height() + leftHeight) / 2.0;
    slice.leftX = cell.x() + leftWidth / 2.0;
    slice.middleX = cell.x() + 1.5 * leftWidth;
    slice.middleWidth = cell.width() - 1.5 * leftWidth - 1.5 * rightWidth;
    slice.rightX = cell.x() + cell.width() - 1.5 * rightWidth;
    return slice;
}

void KV2DrawBezel(QPainter& painter, const QRectF& cell, const KV2BezelImages& images)
{
    const QImage left = KV2SkinImage(images.left);
    const QImage fill = KV2SkinImage(images.fill);
    const QImage right = KV2SkinImage(images.right);
    const KV2ThreeSlice slice = KV2ThreeSliceLayout(cell, left.width(), left.height(), right.width());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!left.isNull())
        painter.drawImage(QPointF(slice.leftX, slice.bottom - left.height()), left);
    // The middle's width is zero or negative in a cell no wider than one and a half times both
    // caps together.
    if (!fill.isNull() && slice.middleWidth > 0)
        painter.drawImage(QRectF(slice.middleX, slice.bottom - fill.height(), slice.middleWidth, fill.height()), fill);
    if (!right.isNull())
        painter.drawImage(QPointF(slice.rightX, slice.bottom - right.height()), right);
}
