/*
 * Asks the X server through Xlib where windows lie and what the screen shows, and sends close
 * requests. All methods share the connection that the constructor opens and the destructor closes;
 * without one they answer with an empty result or false. Frame gives root window coordinates,
 * which are what Grab takes. Because protocol errors are ignored, a failed request shows only in
 * the return values.
 */
#include "XDisplayConnection.h"

#include <algorithm>
#include <bit>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kvtest {
namespace {

// Shifts the colour field down and scales it to 0-255, whatever its width. For mask 0xF800 the
// maximum is 31, so a field of 31 gives 255 and one of 16 gives 131.
uint8_t Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    const unsigned long value = (pixel & mask) >> std::countr_zero(mask);
    const unsigned long maximum = mask >> std::countr_zero(mask);
    return uint8_t(value * 255 / maximum);
}

// A window of the program under test may go away between two requests: the request fails, and
// the test goes on (Xlib's own handler would end the test program).
int IgnoreError(Display*, XErrorEvent*) { return 0; }

} // namespace

XDisplayConnection::XDisplayConnection() : display_(XOpenDisplay(nullptr))
{
    // Xlib keeps one error handler for the whole process, so this also covers any other connection
    // in the test program.
    XSetErrorHandler(IgnoreError);
}

XDisplayConnection::~XDisplayConnection()
{
    if (display_)
        XCloseDisplay(display_);
}

std::optional<ScreenRect> XDisplayConnection::Frame(XWindowId window) const
{
    XWindowAttributes attributes{};
    if (!display_ || !XGetWindowAttributes(display_, window, &attributes))
        return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame, so the window's own origin is translated to the root window instead.
    XTranslateCoordinates(display_, window, attributes.root, 0, 0, &x, &y, &child);
    return ScreenRect{x, y, attributes.width, attributes.height};
}

std::vector<XWindowId> XDisplayConnection::MappedChildren(XWindowId window) const
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<std::pair<long, XWindowId>> sized;
    if (display_ && XQueryTree(display_, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            // A child that has gone since the tree was read fails this request and is left out.
            if (XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable)
                sized.emplace_back(long(attributes.width) * attributes.height, children[i]);
        }
        XFree(children);
    }
    // The sort is stable, so children of equal area keep the server's stacking order, bottom
    // first.
    std::stable_sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<XWindowId> windows;
    for (const auto& entry : sized)
        windows.push_back(entry.second);
    return windows;
}

plat::RasterImage XDisplayConnection::Grab(const ScreenRect& rect) const
{
    plat::RasterImage raster;
    if (!display_ || rect.width < 1 || rect.height < 1)
        return raster;
    // Reading the root window captures what is visible, including other windows lying over the
    // area. A rectangle reaching off the screen makes the request fail, and the raster comes back
    // empty.
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), rect.x, rect.y, unsigned(rect.width),
                              unsigned(rect.height), AllPlanes, ZPixmap);
    if (!image)
        return raster;
    raster.width = uint32_t(rect.width);
    raster.height = uint32_t(rect.height);
    raster.depth = 8;
    raster.colourMode = plat::kColourModeRGB;
    raster.channels = 3;
    raster.samples.resize(raster.RowBytes() * raster.height);
    uint8_t* sample = raster.samples.data();
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            *sample++ = Channel(pixel, image->red_mask);
            *sample++ = Channel(pixel, image->green_mask);
            *sample++ = Channel(pixel, image->blue_mask);
        }
    }
    XDestroyImage(image);
    return raster;
}

bool XDisplayConnection::RequestClose(XWindowId window) const
{
    if (!display_)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window. The result
    // says that the event was sent, not that the program acted on it.
    const bool sent = XSendEvent(display_, window, False, NoEventMask, &event) != 0;
    // No reply is awaited, so without the flush the request could stay in Xlib's buffer.
    XFlush(display_);
    return sent;
}

} // namespace kvtest
