#pragma once
// The Qt backend of GLPane: a QWindow with an OpenGL surface and a context of its own, held in a
// widget container so that windows can place it like any control.

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

#include "ui/GLPane.h"

namespace ui {

class QtGLPane : public GLPane {
public:
    // Null with `error` set when the context cannot be made or made current.
    static std::unique_ptr<GLPane> New(int width, int height, std::string& error);
    static bool QtApplicationActive();
    ~QtGLPane() override;

    bool MakeCurrent() override;
    plat::GLContextHandle Context() const override { return handle_; }
    int Width() const override;
    int Height() const override;
    PaneFrame Frame() const override;
    void PostRedraw() override;
    void Present() override;
    void SetCursor(PaneCursor cursor, const std::string& image = {}) override;
    void EnableMouseMoved(bool enable) override;
    void TakeFocus() override;
    QWidget* Widget() const override;
    QWindow* SurfaceWindow() const override;

    class Surface;
    // The surface window is going away: forget it and tell the listener.
    void SurfaceGone();

private:
    QtGLPane() = default;

    Surface* surface_ = nullptr; // owned by the container widget
    QPointer<QWidget> container_; // the window may take it along
    plat::GLContextHandle handle_;
};

} // namespace ui
