/*
 * Fits the dialog tests to the backend their binary was built for. A build flag decides whether
 * scripts play real Qt input and whether the screen is looked at; without it the probes pass or
 * return at once. The blank check builds on the screen picture, which is also saved to disk.
 */
#include "DialogTestSupport.h"

#include <filesystem>
#include <set>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include "QtGesturePlayer.h"
#include "support/WaitUntil.h"

namespace kvtest {

bool ExpectsQt()
{
#ifdef KV_EXPECT_QT
    return true;
#else
    return false;
#endif
}

std::unique_ptr<ui::TestScript> MakeScript()
{
    if (ExpectsQt())
        return std::make_unique<ui::TestScript>(std::make_unique<ui::QtGesturePlayer>());
    return std::make_unique<ui::TestScript>();
}

bool BecomesMain(ui::Window& window)
{
    QElapsedTimer timer;
    timer.start();
    // Focus arrives as an event, so events are handled in slices of 10 ms until the window is main
    // or time runs out; elapsed() counts milliseconds.
    while (!window.IsMain() && ExpectsQt() && timer.elapsed() < kPatience.count() * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return window.IsMain();
}

QImage ScreenPicture(ui::Window& window, const std::string& name)
{
    QWidget* widget = window.Widget();
    if (!ExpectsQt() || !widget || !widget->isVisible() || !widget->windowHandle() ||
        !widget->windowHandle()->isExposed())
        return {};
    // Brings the screen up to date before it is read.
    widget->repaint();
    QCoreApplication::processEvents();
    const QRect frame = widget->geometry();
    // Grabs an area of the screen, so a window lying over this one would be in the picture.
    const QImage picture = QGuiApplication::primaryScreen()
                               ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
    const std::string folder = KV_SCREENSHOT_DIR;
    std::filesystem::create_directories(folder);
    picture.save(QString::fromStdString(folder + "/" + name + ".png"), "PNG");
    return picture;
}

bool ShownOnScreen(ui::Window& window, const std::string& name)
{
    if (!ExpectsQt())
        return true;
    const QImage picture = ScreenPicture(window, name);
    if (picture.isNull())
        return false;
    std::set<QRgb> colours;
    bool dark = false;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            colours.insert(pixel);
            dark = dark || qGray(pixel) < 96;
        }
    }
    // A blank window has too few colours, and coloured areas without text lack a pixel of grey
    // below 96.
    return colours.size() > 3 && dark;
}

} // namespace kvtest
