#pragma once
// The skinned window frame: a light-grey rounded shape with a gradient title bar at the top,
// optional middle and bottom bars of the same make, corner images and the resize control. It
// only measures and draws (onto any QPainter, so an image can stand in for the window).
// Coordinates are Qt's: y grows downward; the title bar is at the top.

#include <string>

#include <QColor>
#include <QRectF>

#include "ui/Gradient.h"

class QPainter;

class KV2NFIFrame {
public:
    KV2NFIFrame();

    static constexpr double kCornerRadius = 5.0;
    // The content rectangle is always this much lower than the frame, whatever the title bar's
    // height.
    static constexpr double kContentInset = 25.0;

    static QColor backgroundColor() { return Grey(224); }
    static QColor gradientStartColor() { return Grey(197); }
    static QColor gradientEndColor() { return Grey(150); }
    static QColor gradient2StartColor() { return Grey(179); }
    static QColor gradient2EndColor() { return Grey(139); }
    static QColor edgeColor() { return Grey(226); }
    static QColor bottomEdgeColor() { return Grey(102); }
    static QColor topWindowEdgeColor() { return Grey(222); }
    static QColor bottomWindowEdgeColor() { return Grey(65); }
    // Black at 0.9 for the main window, 0.5 for any other.
    static QColor titleColor(bool mainWindow);

    // The stored height plus the shown toolbar's.
    double titleBarHeight() const { return titleBarHeight_ + toolbarHeight_; }
    void setTitleBarHeight(double height) { titleBarHeight_ = height; }
    double bottomBarHeight() const { return bottomBarHeight_; }
    void setBottomBarHeight(double height) { bottomBarHeight_ = height; }
    double midBarHeight() const { return midBarHeight_; }
    // The middle bar's origin counts from the frame's lower edge.
    double midBarOriginY() const { return midBarOriginY_; }
    void setMidBarHeight(double height, double origin);
    // The shown toolbar's distance to the title bar; 0 while none is shown.
    void setToolbarHeight(double height) { toolbarHeight_ = height; }

    static QRectF contentRectForFrameRect(const QRectF& frame);
    static QRectF frameRectForContentRect(const QRectF& content);
    // Where the resize image goes for the resize control's rectangle: its lower-left corner 3 to
    // the right of and 2 above the rectangle's.
    static QRectF resizeImageRect(const QRectF& control, const QSizeF& imageSize);

    // Draws the frame over the bounds; all outside the rounded shape becomes transparent.
    void draw(QPainter& painter, const QRectF& bounds, const std::string& title, bool mainWindow) const;

private:
    static QColor Grey(int level) { return QColor(level, level, level); }
    void DrawTitleBar(QPainter& painter, const QRectF& bar, const std::string& title, bool mainWindow) const;
    void DrawLowerBar(QPainter& painter, const QRectF& bar, bool corners) const;

    double titleBarHeight_ = 25.0;
    double bottomBarHeight_ = 0.0;
    double midBarHeight_ = 0.0;
    double midBarOriginY_ = 0.0;
    double toolbarHeight_ = 0.0;
    LMWCTGradient mInnerGradient;
    LMWCTGradient mOuterGradient;
};
