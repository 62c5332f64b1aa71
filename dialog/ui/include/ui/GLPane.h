#pragma once
// An OpenGL pane of a window: an EGL context of its own (made with the pane, so that it can draw
// before the window is shown and while it is hidden), a size, its place in the window, redraw
// requests and a cursor. It turns its toolkit's events into neutral records for one listener; the
// rules that make messages of them live above, free of any toolkit. Two backends: a Qt window with
// a context of its own, and a headless one over a HeadlessGLContext and a framebuffer object of
// the pane's size, whose events tests (and silent runs) feed by hand. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/GLContext.h"

class QWidget;
class QWindow;

namespace ui {

enum class PaneButton { Left, Right, Middle };

struct PaneMouseEvent {
    double x = 0; // pane coordinates, top-left origin, y downward
    double y = 0;
    PaneButton button = PaneButton::Left;
    int clicks = 1;        // 2 for the second click of a double click
    bool tablet = false;   // from a stylus
    float pressure = 1.0f; // 0..1
};

struct PaneKeyEvent {
    std::u16string text; // what the key types; empty for dead keys and composition
    bool autoRepeat = false;
};

struct PaneWheelEvent {
    double x = 0;
    double y = 0;
    double dx = 0;
    double dy = 0;
};

// The pane's rectangle in its window, top-left origin.
struct PaneFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// What the pane reports. A key answer of false passes the key on to the window.
class GLPaneListener {
public:
    virtual ~GLPaneListener() = default;
    virtual void PaneResized() = 0;
    virtual void PaneDraw() = 0;
    virtual void PaneMouseDown(const PaneMouseEvent&) = 0;
    virtual void PaneMouseDragged(const PaneMouseEvent&) = 0;
    virtual void PaneMouseUp(const PaneMouseEvent&) = 0;
    // The pointer left the pane's grab mid-drag (a modal window opened).
    virtual void PaneGrabLost() = 0;
    virtual void PaneMouseMoved(const PaneMouseEvent&) = 0;
    virtual void PaneMouseEntered() = 0;
    virtual void PaneMouseExited() = 0;
    virtual bool PaneKey(const PaneKeyEvent&, bool down) = 0;
    virtual void PaneWheel(const PaneWheelEvent&) = 0;
    // The pane is going away: forget it.
    virtual void PaneDestroyed() = 0;
};

enum class PaneCursor { Arrow, Hand, ZoomIn, ZoomOut, ZoomLimit, Crop, Blank };

class GLPane {
public:
    virtual ~GLPane();
    GLPane(const GLPane&) = delete;
    GLPane& operator=(const GLPane&) = delete;

    // A Qt pane when the window layer uses Qt, else a headless one; null with `error` set when no
    // OpenGL context can be made.
    static std::unique_ptr<GLPane> Create(int width, int height, std::string& error);
    // Always headless.
    static std::unique_ptr<GLPane> CreateHeadless(int width, int height, std::string& error);

    void SetListener(GLPaneListener* listener) { listener_ = listener; }
    GLPaneListener* Listener() const { return listener_; }

    virtual bool MakeCurrent() = 0;
    virtual plat::GLContextHandle Context() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual PaneFrame Frame() const = 0;
    // Asks for a draw; requests made before the draw coalesce into one.
    virtual void PostRedraw() = 0;
    // Shows what was drawn (after the draw message).
    virtual void Present() = 0;
    // The cursor over the pane; `image` a 20 x 20 picture with its hot spot at (10, 10), or empty
    // for the system's look of the kind.
    virtual void SetCursor(PaneCursor cursor, const std::string& image = {}) = 0;
    // Whether mouse moves without a button are reported.
    virtual void EnableMouseMoved(bool enable) = 0;
    // Gives the pane keyboard focus.
    virtual void TakeFocus() = 0;
    // The Qt widget that holds the pane; null headless.
    virtual QWidget* Widget() const { return nullptr; }
    // Shows the pane inside a view of a window; headless, or when the view has no widget, nothing
    // changes.
    void PlaceInto(class Control& view);
    // The Qt window that receives the pane's events; null headless.
    virtual QWindow* SurfaceWindow() const { return nullptr; }

    // Whether the application is active (the front one); injectable for tests.
    static bool ApplicationActive();
    static void SetApplicationActiveSource(bool (*source)());

protected:
    GLPane() = default;
    // Tells the listener the pane is going away; each backend calls it first in its destructor.
    void NotifyDestroyed();

private:
    GLPaneListener* listener_ = nullptr;
};

// The headless pane: tests set its size and place, feed its events and count its redraw posts.
class HeadlessGLPane : public GLPane {
public:
    static std::unique_ptr<HeadlessGLPane> New(int width, int height, std::string& error);
    ~HeadlessGLPane() override;

    bool MakeCurrent() override;
    plat::GLContextHandle Context() const override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    PaneFrame Frame() const override { return {left_, top_, width_, height_}; }
    void PostRedraw() override { ++redrawPosts_; }
    void Present() override { ++presents_; }
    void SetCursor(PaneCursor cursor, const std::string& = {}) override { cursors_.push_back(cursor); }
    void EnableMouseMoved(bool enable) override { mouseMoved_ = enable; }
    void TakeFocus() override { focused_ = true; }

    // A new size (the framebuffer follows) and the resize report.
    void Resize(int width, int height);
    void SetOrigin(int left, int top);
    // Draws now if a redraw was posted (or always with `force`): the listener's draw, then Present.
    void Draw(bool force = false);
    int RedrawPosts() const { return redrawPosts_; }
    int Presents() const { return presents_; }
    const std::vector<PaneCursor>& Cursors() const { return cursors_; }
    bool MouseMovedEnabled() const { return mouseMoved_; }
    bool Focused() const { return focused_; }
    // The framebuffer object that stands for the window.
    unsigned Framebuffer() const { return framebuffer_; }
    // The pane's pixels, RGBA, bottom row first.
    std::vector<unsigned char> ReadPixels();

private:
    HeadlessGLPane() = default;
    bool MakeFramebuffer();
    void DeleteFramebuffer();

    std::unique_ptr<plat::HeadlessGLContext> context_;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    unsigned depthStencil_ = 0;
    int width_ = 0;
    int height_ = 0;
    int left_ = 0;
    int top_ = 0;
    int redrawPosts_ = 0;
    int presents_ = 0;
    int drawnPosts_ = 0;
    bool mouseMoved_ = false;
    bool focused_ = false;
    std::vector<PaneCursor> cursors_;
};

} // namespace ui
