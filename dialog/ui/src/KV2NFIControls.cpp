/*
 * Qt controls that paint themselves in place of the platform style. The button, pop-up and check
 * box choose a skin image by their state, draw it, and put the text on top; the label draws etched
 * text alone. Size hints add fixed room for the artwork to the measured text width.
 */
#include "KV2NFIControls.h"

#include <QAbstractItemView>
#include <QPainter>

#include "KV2SkinCells.h"

namespace {

// The etched look: the text once in the shadow colour one pixel lower, then in its own colour.
void DrawEtched(QPainter& painter, const QRectF& rect, int flags, const QString& text, const QColor& shadow,
                const QColor& colour)
{
    // The shadow goes first so that the text covers it where they overlap.
    painter.setPen(shadow);
    painter.drawText(rect.translated(0, 1), flags, text);
    painter.setPen(colour);
    painter.drawText(rect, flags, text);
}

std::string Letter(const QAbstractButton& button) { return KV2StateLetter(button.isEnabled(), button.isDown()); }

} // namespace

KV2NFIButton::KV2NFIButton(const QString& title, QWidget* parent) : QPushButton(title, parent)
{
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(11.5);
    setFont(bold);
}

QSize KV2NFIButton::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()) + 40, 25};
}

void KV2NFIButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    KV2DrawBezel(painter, rect(), KV2BezelImageNames("Button", Letter(*this)));
    // The colour group is named outright, so an enabled button keeps its active text colour even
    // when its window is in the background.
    const QColor colour = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    // Moved up one pixel, which puts the shadow at the exact centre and the text just above it.
    DrawEtched(painter, QRectF(rect()).translated(0, -1), Qt::AlignCenter, text(), Qt::white, colour);
}

KV2NFIPopUpButton::KV2NFIPopUpButton(QWidget* parent) : QComboBox(parent) {}

QSize KV2NFIPopUpButton::sizeHint() const
{
    // Measuring all items, not just the current one, keeps the width steady when the choice
    // changes. An empty list gives 50.
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(i)));
    return {widest + 50, 25};
}

void KV2NFIPopUpButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // An open list counts as the pressed state.
    KV2DrawBezel(painter, rect(), KV2BezelImageNames("PopUp", KV2StateLetter(isEnabled(), view()->isVisible())));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // The text leaves out 14 pixels at the left and 28 at the right, 42 of the 50 that sizeHint
    // adds.
    painter.drawText(QRectF(rect()).adjusted(14, -1, -28, -1), Qt::AlignVCenter | Qt::AlignLeft, currentText());
}

KV2NFICheckBox::KV2NFICheckBox(const QString& title, QWidget* parent) : QCheckBox(title, parent) {}

QSize KV2NFICheckBox::sizeHint() const { return {fontMetrics().horizontalAdvance(text()) + 26, 20}; }

void KV2NFICheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage image = KV2SkinImage(KV2CheckboxImageName(isChecked(), Letter(*this)));
    // The image rectangle is the square at the control's left; the image goes 2 pixels in from
    // its left edge, centred vertically.
    const QRectF box(0, 0, height(), height());
    if (!image.isNull())
        painter.drawImage(QPointF(box.left() + 2, box.center().y() - image.height() / 2.0), image);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    // The text starts 8 pixels past the image's width: at x 24 for an image 16 wide, or at 8 when
    // there is no image.
    painter.drawText(QRectF(rect()).adjusted(image.width() + 8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

KV2EtchedText::KV2EtchedText(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void KV2EtchedText::setShadowColor(const QColor& colour)
{
    shadowColor_ = colour;
    // Only schedules a repaint; the new colour shows at the next paint event.
    update();
}

void KV2EtchedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawEtched(painter, contentsRect(), static_cast<int>(alignment()), text(), shadowColor_,
               palette().color(QPalette::WindowText));
}
