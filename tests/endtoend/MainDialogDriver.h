#pragma once
// The effect's main dialog as a person meets it on the screen: found by its title among a
// program's windows, its preview and navigator panes (each a window of its own, the preview the
// larger), its Apply button, the column of settings below the navigator, and the waits until a
// pane shows a picture or a part of the window changes.

#include <functional>
#include <optional>
#include <string>

#include "ChildProcess.h"
#include "XDisplayConnection.h"
#include "XdotoolInput.h"
#include "platform/RasterImage.h"

namespace kvtest {

class MainDialogDriver {
public:
    // Waits for the dialog of `program`; Found() is false when it did not show.
    MainDialogDriver(const XDisplayConnection& display, const ChildProcess& program);
    MainDialogDriver(const XDisplayConnection& display, pid_t program);

    bool Found() const { return window_ != 0 && preview_ != 0 && navigator_ != 0; }
    XWindowId Window() const { return window_; }
    XWindowId Preview() const { return preview_; }
    XWindowId Navigator() const { return navigator_; }
    // The pane's picture once less than half of it is black (the photo drawn) and it stays the
    // same between two looks, else the last one seen when the time-out ends; saved as
    // <build>/screenshots/<name>.png.
    // A view zoomed out to a small picture is mostly black: `darkLimit` is the share it may have.
    plat::RasterImage WaitForPicture(XWindowId pane, const std::string& name, double darkLimit = 0.5) const;
    // The picture of `part` of `window` (in its coordinates) once it differs from `before` and stays
    // the same between two looks, else the last one seen when the time-out ends; saved as
    // <build>/screenshots/<name>.png.
    plat::RasterImage WaitForChange(XWindowId window, const ScreenRect& part, const plat::RasterImage& before,
                                    const std::string& name) const;
    // The column of settings that scrolls below the navigator, without its scroll bar, in the
    // window's coordinates.
    ScreenRect SettingsColumn() const;
    // The handle of the blur's Amount slider at the value the dialog opens with, in the window's
    // coordinates, while the column is scrolled to its top.
    WindowPoint BlurAmountHandle() const;
    // The point of the pane where the image point (x, y) shows, at the fitted zoom the dialog
    // opens with.
    WindowPoint PaneAtImagePoint(XWindowId pane, int imageWidth, int imageHeight, double x, double y) const;
    bool ClickApply() const;
    bool ClickCancel() const;
    // The blur's pop-up set to `version` (the other one shown) as a person does: the column scrolled
    // to it, the pop-up opened and the item chosen by clicks, the column scrolled back.
    enum class BlurVersion { Classic, Optic };
    bool ChooseBlurVersion(BlurVersion version) const;
    // The zoom stop buttons of the tool bar, left to right.
    enum class ZoomStop { Fit, ActualSize, Double, Quadruple };
    bool ClickZoomStop(ZoomStop stop) const;

private:
    // What the screen shows at `where` once `ready` holds of it and it stays the same between two
    // looks, else the last one seen when the time-out ends; saved as <build>/screenshots/<name>.png.
    plat::RasterImage WaitForScreen(const std::function<std::optional<ScreenRect>()>& where,
                                    const std::function<bool(const plat::RasterImage&)>& ready,
                                    const std::string& name) const;
    // The navigator's place in the window.
    ScreenRect NavigatorInWindow() const;
    // A click at `x` of the window, on the tool bar's line.
    bool ClickInToolBar(int x) const;

    const XDisplayConnection& display_;
    XWindowId window_ = 0;
    XWindowId preview_ = 0;
    XWindowId navigator_ = 0;
    pid_t pid_ = 0;
};

} // namespace kvtest
