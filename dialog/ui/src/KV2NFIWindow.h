#pragma once
// A frameless top-level window that wears the skinned frame and does what a window frame does:
// dragging by the title bar, a close box that sends the window's cancel action, and resizing from
// the resize control at the lower right. The content widget fills the frame below the title bar.
// Where no compositing manager draws transparency (Xvfb), the window is cut to the rounded shape,
// so its corners never show black.

#include <functional>

#include <QPoint>
#include <QRect>
#include <QWidget>

#include "KV2NFIFrame.h"

class KV2NFIWindow : public QWidget {
public:
    explicit KV2NFIWindow(QWidget* parent = nullptr);

    KV2NFIFrame& frame() { return frame_; }
    double titleBarHeight() const { return frame_.titleBarHeight(); }
    void setTitleBarHeight(double height);
    double bottomBarHeight() const { return frame_.bottomBarHeight(); }
    void setBottomBarHeight(double height);
    double midBarHeight() const { return frame_.midBarHeight(); }
    double midBarOriginY() const { return frame_.midBarOriginY(); }
    void setMidBarHeight(double height, double origin);

    // What the close box does (the window's cancel); the window never closes itself.
    void setCancelAction(std::function<void()> action) { cancel_ = std::move(action); }
    // Shows the content below the title bar.
    void setContent(QWidget* content);
    // Drawn as the main window (the title at full strength) whatever the window's activation.
    void setShownAsMain(bool main);

    QRect closeBoxRect() const;
    QRect resizeControlRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Gesture { None, Drag, Resize, Close };

    void LayOut();
    bool IsMain() const;

    KV2NFIFrame frame_;
    QWidget* content_ = nullptr;
    std::function<void()> cancel_;
    Gesture gesture_ = Gesture::None;
    QPoint pressGlobal_;
    QRect pressGeometry_;
    int shownAsMain_ = -1;
};
