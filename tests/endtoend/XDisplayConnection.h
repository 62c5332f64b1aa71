#pragma once
// A connection of the test's own to the X server the programs under test show their windows on:
// where a window lies, what the screen shows there, and a window manager's close request.

#include <optional>
#include <vector>

#include "XdotoolInput.h"
#include "platform/RasterImage.h"

struct _XDisplay;

namespace kvtest {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class XDisplayConnection {
public:
    // Connects to $DISPLAY; Answers() is false when no server answers.
    XDisplayConnection();
    ~XDisplayConnection();
    XDisplayConnection(const XDisplayConnection&) = delete;
    XDisplayConnection& operator=(const XDisplayConnection&) = delete;

    bool Answers() const { return display_ != nullptr; }
    // The window's place on the screen; nothing when it is gone.
    std::optional<ScreenRect> Frame(XWindowId window) const;
    // The mapped child windows of `window`, largest first (a GL pane is a window of its own).
    std::vector<XWindowId> MappedChildren(XWindowId window) const;
    // What the screen shows in `rect`, as 8-bit RGB.
    plat::RasterImage Grab(const ScreenRect& rect) const;
    // Sends WM_DELETE_WINDOW as a window manager does when the user clicks the close box.
    bool RequestClose(XWindowId window) const;

private:
    _XDisplay* display_ = nullptr;
};

} // namespace kvtest
