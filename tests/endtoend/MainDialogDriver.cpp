#include "MainDialogDriver.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "PictureMeasures.h"
#include "Screenshots.h"
#include "support/WaitUntil.h"

namespace kvtest {
namespace {

using std::chrono::steady_clock;

constexpr auto kDialogPatience = std::chrono::seconds(90);
constexpr auto kPicturePatience = std::chrono::seconds(30);
// The pause between two looks at a pane that is still drawing.
constexpr auto kLookInterval = std::chrono::milliseconds(200);
// The tool bar lies just above the preview (lower when the dialog shows a menu bar of its own),
// the Apply button at its right end.
constexpr int kApplyFromRight = 60;
// Cancel sits left of Apply.
constexpr int kCancelFromRight = 145;
constexpr int kApplyAbovePreview = 37;
// The zoom stop buttons lead the bar, from the preview's left edge on.
constexpr int kFirstZoomStop = 40;
constexpr int kZoomStopStep = 95;
// The column of settings starts below the navigator's frame, ends above the window's lower
// margin, and keeps its scroll bar at the navigator's right edge.
constexpr int kColumnBelowNavigator = 20;
constexpr int kColumnAboveWindowBottom = 24;
constexpr int kScrollBarWidth = 16;
// From the navigator's lower left corner.
constexpr WindowPoint kBlurAmountHandle{86, 431};
// The blur's pop-up lies below the column's first screen: three notches of the wheel over the
// column bring it up to here.
constexpr int kNotchesToBlurPopUp = 3;
constexpr WindowPoint kBlurVersionPopUp{136, 307};
// A point of the column over no control, where the wheel scrolls it.
constexpr WindowPoint kColumnLabels{10, 300};
// Any of the program's windows: an open pop-up's list is one more.
constexpr const char* kAnyTitle = ".*";

} // namespace

MainDialogDriver::MainDialogDriver(const XDisplayConnection& display, const ChildProcess& program)
    : MainDialogDriver(display, program.Pid())
{
}

MainDialogDriver::MainDialogDriver(const XDisplayConnection& display, pid_t program) : display_(display), pid_(program)
{
    // The dialog's window shows before its panes are mapped, and a window of that title may come
    // and go before it.
    const auto deadline = steady_clock::now() + kDialogPatience;
    while (steady_clock::now() < deadline) {
        for (XWindowId window : XdotoolInput::WaitForWindows(program, "^Kestrovane 2 - ", kDialogPatience)) {
            const std::vector<XWindowId> panes = display_.MappedChildren(window);
            // The launch progress window blocks the dialog's input while it shows.
            if (panes.size() >= 2 && XdotoolInput::WaitForWindowsGone(program, "^Kestrovane 2$", kDialogPatience)) {
                window_ = window;
                preview_ = panes[0];
                navigator_ = panes[1];
                return;
            }
        }
        std::this_thread::sleep_for(kLookInterval);
    }
}

plat::RasterImage MainDialogDriver::WaitForPicture(XWindowId pane, const std::string& name, double darkLimit) const
{
    return WaitForScreen([this, pane] { return display_.Frame(pane); },
                         [darkLimit](const plat::RasterImage& seen) { return DarkFraction(seen) < darkLimit; }, name);
}

plat::RasterImage MainDialogDriver::WaitForChange(XWindowId window, const ScreenRect& part,
                                                  const plat::RasterImage& before, const std::string& name) const
{
    auto where = [this, window, part]() -> std::optional<ScreenRect> {
        const std::optional<ScreenRect> frame = display_.Frame(window);
        if (!frame)
            return std::nullopt;
        return ScreenRect{frame->x + part.x, frame->y + part.y, part.width, part.height};
    };
    return WaitForScreen(where, [&before](const plat::RasterImage& seen) { return seen.samples != before.samples; },
                         name);
}

plat::RasterImage MainDialogDriver::WaitForScreen(const std::function<std::optional<ScreenRect>()>& where,
                                                  const std::function<bool(const plat::RasterImage&)>& ready,
                                                  const std::string& name) const
{
    const auto deadline = steady_clock::now() + kPicturePatience;
    plat::RasterImage picture;
    for (;;) {
        const std::optional<ScreenRect> rect = where();
        plat::RasterImage seen = rect ? display_.Grab(*rect) : plat::RasterImage{};
        // Settled: the same picture twice in a row, while the window may still be laid out.
        const bool settled = rect && ready(seen) && seen.samples == picture.samples;
        picture = std::move(seen);
        if (settled || steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(kLookInterval);
    }
    SaveScreenshot(picture, name);
    return picture;
}

ScreenRect MainDialogDriver::SettingsColumn() const
{
    const ScreenRect navigator = NavigatorInWindow();
    const ScreenRect frame = display_.Frame(window_).value_or(ScreenRect{});
    const int top = navigator.y + navigator.height + kColumnBelowNavigator;
    return {navigator.x, top, navigator.width - kScrollBarWidth, frame.height - kColumnAboveWindowBottom - top};
}

WindowPoint MainDialogDriver::BlurAmountHandle() const
{
    const ScreenRect navigator = NavigatorInWindow();
    return {navigator.x + kBlurAmountHandle.x, navigator.y + navigator.height + kBlurAmountHandle.y};
}

ScreenRect MainDialogDriver::NavigatorInWindow() const
{
    const ScreenRect frame = display_.Frame(window_).value_or(ScreenRect{});
    const ScreenRect navigator = display_.Frame(navigator_).value_or(ScreenRect{});
    return {navigator.x - frame.x, navigator.y - frame.y, navigator.width, navigator.height};
}

WindowPoint MainDialogDriver::PaneAtImagePoint(XWindowId pane, int imageWidth, int imageHeight, double x,
                                                double y) const
{
    const ScreenRect frame = display_.Frame(pane).value_or(ScreenRect{});
    const double scale = std::min(double(frame.width) / imageWidth, double(frame.height) / imageHeight);
    const double left = (frame.width - imageWidth * scale) / 2;
    const double top = (frame.height - imageHeight * scale) / 2;
    return {int(left + x * scale), int(top + y * scale)};
}

bool MainDialogDriver::ClickApply() const
{
    const std::optional<ScreenRect> frame = display_.Frame(window_);
    return frame && ClickInToolBar(frame->width - kApplyFromRight);
}

bool MainDialogDriver::ClickCancel() const
{
    const std::optional<ScreenRect> frame = display_.Frame(window_);
    return frame && ClickInToolBar(frame->width - kCancelFromRight);
}

bool MainDialogDriver::ChooseBlurVersion(BlurVersion version) const
{
    const ScreenRect navigator = NavigatorInWindow();
    const int below = navigator.y + navigator.height;
    const WindowPoint labels{navigator.x + kColumnLabels.x, below + kColumnLabels.y};
    if (!XdotoolInput::Scroll(window_, labels, kNotchesToBlurPopUp))
        return false;
    const auto windows = [this] { return XdotoolInput::WaitForWindows(pid_, kAnyTitle, kPicturePatience); };
    const std::vector<XWindowId> closed = windows();
    if (!XdotoolInput::Click(window_, {navigator.x + kBlurVersionPopUp.x, below + kBlurVersionPopUp.y}))
        return false;
    // The open list is the program's one new window; it holds Classic, then Optic, in rows of one
    // height.
    XWindowId list = 0;
    WaitUntil(
        [&] {
            for (XWindowId window : windows())
                if (std::find(closed.begin(), closed.end(), window) == closed.end())
                    list = window;
            return list != 0;
        },
        kPicturePatience);
    const std::optional<ScreenRect> frame = list ? display_.Frame(list) : std::nullopt;
    const int row = version == BlurVersion::Classic ? 0 : 1;
    const bool chosen = frame && XdotoolInput::Click(list, {frame->width / 2, frame->height * (2 * row + 1) / 4}) &&
                        WaitUntil([&] { return windows().size() == closed.size(); }, kPicturePatience);
    return XdotoolInput::Scroll(window_, labels, -kNotchesToBlurPopUp) && chosen;
}

bool MainDialogDriver::ClickZoomStop(ZoomStop stop) const
{
    const std::optional<ScreenRect> frame = display_.Frame(window_);
    const std::optional<ScreenRect> preview = display_.Frame(preview_);
    return frame && preview &&
           ClickInToolBar(preview->x - frame->x + kFirstZoomStop + int(stop) * kZoomStopStep);
}

bool MainDialogDriver::ClickInToolBar(int x) const
{
    const std::optional<ScreenRect> frame = display_.Frame(window_);
    const std::optional<ScreenRect> preview = display_.Frame(preview_);
    return frame && preview && XdotoolInput::Click(window_, {x, preview->y - frame->y - kApplyAbovePreview});
}

} // namespace kvtest
