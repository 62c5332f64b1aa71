/*
 * Does by hand what a system frame would do for a window that has none. A resize lays out the
 * content and cuts the mask; a paint lets the frame object draw the bars and the title, then puts
 * the close box and the grip on top. A mouse press picks one gesture from the place hit and stores
 * the pointer and the geometry, moves apply that gesture to the stored values, and the release
 * ends it and may call the cancel action.
 */
#include "KV2NFIWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "KV2SkinCells.h"

namespace {
constexpr int kCloseBoxSize = 12;
constexpr int kResizeControlSize = 16;
constexpr int kMinimumSide = 120;
} // namespace

KV2NFIWindow::KV2NFIWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumSize(kMinimumSide, kMinimumSide / 2);
}

void KV2NFIWindow::setTitleBarHeight(double height)
{
    frame_.setTitleBarHeight(height);
    update();
}

void KV2NFIWindow::setBottomBarHeight(double height)
{
    frame_.setBottomBarHeight(height);
    update();
}

void KV2NFIWindow::setMidBarHeight(double height, double origin)
{
    frame_.setMidBarHeight(height, origin);
    update();
}

void KV2NFIWindow::setContent(QWidget* content)
{
    // The content must not be null. As its Qt parent, the window deletes it along with itself.
    content_ = content;
    content_->setParent(this);
    LayOut();
}

void KV2NFIWindow::setShownAsMain(bool main)
{
    // Replaces the initial -1, under which IsMain follows the window's activation.
    shownAsMain_ = main ? 1 : 0;
    update();
}

bool KV2NFIWindow::IsMain() const { return shownAsMain_ < 0 ? isActiveWindow() : shownAsMain_ == 1; }

QRect KV2NFIWindow::closeBoxRect() const
{
    // (25 - 12) / 2 = 6 in whole numbers. It is based on the fixed content inset, so the box stays
    // put when the title bar's height changes.
    const int top = (int(KV2NFIFrame::kContentInset) - kCloseBoxSize) / 2;
    return QRect(8, top, kCloseBoxSize, kCloseBoxSize);
}

QRect KV2NFIWindow::resizeControlRect() const
{
    return QRect(width() - kResizeControlSize, height() - kResizeControlSize, kResizeControlSize, kResizeControlSize);
}

void KV2NFIWindow::LayOut()
{
    // The 16 rows left free at the bottom keep the content off the resize control, since a child
    // widget there would get the mouse presses first. A window of 400 x 300 gives the content 398
    // x 259 at (1, 25).
    if (content_)
        content_->setGeometry(KV2NFIFrame::contentRectForFrameRect(QRectF(rect())).toRect().adjusted(1, 0, -1, -kResizeControlSize));
    // Without a compositor the transparent corners would show black: the window is cut to its shape.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), KV2NFIFrame::kCornerRadius, KV2NFIFrame::kCornerRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void KV2NFIWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    frame_.draw(painter, QRectF(rect()), windowTitle().toStdString(), IsMain());
    // The close box: a grey disc with a cross, like the frame a person expects.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(90, 90, 90));
    painter.setBrush(QColor(235, 235, 235));
    painter.drawEllipse(closeBoxRect());
    painter.drawLine(closeBoxRect().adjusted(3, 3, -3, -3).topLeft(), closeBoxRect().adjusted(3, 3, -3, -3).bottomRight());
    painter.drawLine(closeBoxRect().adjusted(3, 3, -3, -3).topRight(), closeBoxRect().adjusted(3, 3, -3, -3).bottomLeft());
    const QImage grip = KV2SkinImage("IWWindowResizeControl");
    if (!grip.isNull())
        painter.drawImage(KV2NFIFrame::resizeImageRect(QRectF(resizeControlRect()), grip.size()), grip);
}

void KV2NFIWindow::resizeEvent(QResizeEvent*) { LayOut(); }

void KV2NFIWindow::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    pressGlobal_ = event->globalPosition().toPoint();
    pressGeometry_ = geometry();
    // Tested before the drag, because the box lies within the rows of a title bar of the default
    // height.
    if (closeBoxRect().contains(at))
        gesture_ = Gesture::Close;
    else if (resizeControlRect().contains(at))
        gesture_ = Gesture::Resize;
    else if (at.y() < titleBarHeight())
        gesture_ = Gesture::Drag;
    else
        gesture_ = Gesture::None;
}

void KV2NFIWindow::mouseMoveEvent(QMouseEvent* event)
{
    // Measured from the press, in global coordinates because a dragged window moves under the
    // pointer. No error adds up between events: from a width of 400, a delta of -300 stops at the
    // minimum of 120, and coming back to -250 gives 150 at once.
    const QPoint delta = event->globalPosition().toPoint() - pressGlobal_;
    if (gesture_ == Gesture::Drag)
        move(pressGeometry_.topLeft() + delta);
    else if (gesture_ == Gesture::Resize)
        resize(std::max(minimumWidth(), pressGeometry_.width() + delta.x()),
               std::max(minimumHeight(), pressGeometry_.height() + delta.y()));
}

void KV2NFIWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the box calls the close off. The gesture is reset before the action runs,
    // so the action finds none in progress.
    const bool close = gesture_ == Gesture::Close && closeBoxRect().contains(event->position().toPoint());
    gesture_ = Gesture::None;
    if (close && cancel_)
        cancel_();
}
