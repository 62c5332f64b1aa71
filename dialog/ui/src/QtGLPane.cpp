#include "QtGLPane.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPixmap>
#include <QPointer>
#include <QTabletEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include "QtEventHook.h"
#include "platform/WindowFramebuffer.h"

namespace ui {

namespace {

PaneButton ButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return PaneButton::Right;
    case Qt::MiddleButton: return PaneButton::Middle;
    default: return PaneButton::Left;
    }
}

Qt::CursorShape ShapeOf(PaneCursor cursor)
{
    switch (cursor) {
    case PaneCursor::Hand: return Qt::OpenHandCursor;
    case PaneCursor::ZoomIn:
    case PaneCursor::ZoomOut:
    case PaneCursor::ZoomLimit: return Qt::CrossCursor;
    case PaneCursor::Crop: return Qt::CrossCursor;
    case PaneCursor::Blank: return Qt::BlankCursor;
    default: return Qt::ArrowCursor;
    }
}

// Another view's GL work may pump events (a progress window shows a message in the middle of a
// build): a pane that handles one there makes its own context current to draw, and must hand the
// interrupted work its context back, or what that work makes next lands in the pane's context.
class CurrentContextKept {
public:
    CurrentContextKept() : saved_(plat::CurrentGLContext()) {}
    ~CurrentContextKept()
    {
        if (!saved_.isNull() && plat::CurrentGLContext().context != saved_.context)
            plat::MakeGLContextCurrent(saved_);
    }
    CurrentContextKept(const CurrentContextKept&) = delete;
    CurrentContextKept& operator=(const CurrentContextKept&) = delete;

private:
    plat::GLContextHandle saved_;
};

} // namespace

class QtGLPane::Surface : public QWindow {
public:
    ~Surface() override { pane_.SurfaceGone(); }

    explicit Surface(QtGLPane& pane) : pane_(pane)
    {
        setSurfaceType(QWindow::OpenGLSurface);
        // The keyboard stays with the top-level window, whose focus widget the container becomes:
        // a window manager gives the keyboard to the top-level window at each click, and Qt would
        // give it back to the pane at every second click only.
        setFlag(Qt::WindowDoesNotAcceptFocus);
        QSurfaceFormat format;
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setStencilBufferSize(8);
        format.setDepthBufferSize(24);
        format.setRenderableType(QSurfaceFormat::OpenGL);
        setFormat(format);
    }

    QOpenGLContext context;
    bool mouseMoved = false;

protected:
    bool event(QEvent* e) override
    {
        const CurrentContextKept kept;
        return Handle(e);
    }

private:
    bool Handle(QEvent* e)
    {
        GLPaneListener* listener = pane_.Listener();
        switch (e->type()) {
        case QEvent::Paint:
        case QEvent::UpdateRequest:
            // Drawn also while hidden: the views render for Apply then.
            if (listener)
                listener->PaneDraw();
            return true;
        case QEvent::Enter:
            if (listener)
                listener->PaneMouseEntered();
            return true;
        case QEvent::Leave:
            if (listener)
                listener->PaneMouseExited();
            return true;
        case QEvent::WindowBlocked:
        case QEvent::FocusOut:
            EndDrag();
            break;
        default:
            break;
        }
        return QWindow::event(e);
    }

protected:
    void exposeEvent(QExposeEvent*) override
    {
        if (isExposed())
            requestUpdate();
    }

    void resizeEvent(QResizeEvent*) override
    {
        if (pane_.Listener())
            pane_.Listener()->PaneResized();
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton || dragging_)
            return;
        // Qt follows the second press of a double click with a double-click event of its own;
        // counting here sends one down per click, with its click count.
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        const bool second = lastPress_ != 0 && e->timestamp() - lastPress_ <= ulong(interval) &&
                            (e->position() - lastPressAt_).manhattanLength() <= 4;
        lastPress_ = second ? 0 : e->timestamp();
        lastPressAt_ = e->position();
        dragging_ = true;
        if (pane_.Listener())
            pane_.Listener()->PaneMouseDown(Record(e, second ? 2 : 1));
    }

    void mouseDoubleClickEvent(QMouseEvent*) override {}

    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!pane_.Listener())
            return;
        if (dragging_)
            pane_.Listener()->PaneMouseDragged(Record(e, 0));
        else if (mouseMoved)
            pane_.Listener()->PaneMouseMoved(Record(e, 0));
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton || !dragging_)
            return;
        dragging_ = false;
        if (pane_.Listener())
            pane_.Listener()->PaneMouseUp(Record(e, 0));
    }

    void tabletEvent(QTabletEvent* e) override
    {
        // A stylus is taken here, with its pressure; Qt then makes no mouse event of it.
        const bool stylus = e->pointerType() == QPointingDevice::PointerType::Pen ||
                            e->pointerType() == QPointingDevice::PointerType::Eraser;
        if (!stylus) {
            e->ignore();
            return;
        }
        e->accept();
        PaneMouseEvent record;
        record.x = e->position().x();
        record.y = e->position().y();
        record.tablet = true;
        record.pressure = float(e->pressure());
        GLPaneListener* listener = pane_.Listener();
        switch (e->type()) {
        case QEvent::TabletPress:
            if (e->button() == Qt::LeftButton && !dragging_) {
                dragging_ = true;
                if (listener)
                    listener->PaneMouseDown(record);
            }
            break;
        case QEvent::TabletMove:
            if (listener && dragging_)
                listener->PaneMouseDragged(record);
            else if (listener && mouseMoved)
                listener->PaneMouseMoved(record);
            break;
        case QEvent::TabletRelease:
            if (e->button() == Qt::LeftButton && dragging_) {
                dragging_ = false;
                if (listener)
                    listener->PaneMouseUp(record);
            }
            break;
        default:
            break;
        }
    }

    void keyPressEvent(QKeyEvent* e) override { Key(e, true); }

    void keyReleaseEvent(QKeyEvent* e) override { Key(e, false); }

public:
    // A key that reaches the pane, through its surface or its container; auto-repeated releases
    // are dropped.
    void Key(QKeyEvent* e, bool down)
    {
        if (!down && e->isAutoRepeat())
            return;
        // A key pressed with Control, Alt or Meta is the window's key equivalent, never a character
        // typed into the pane: the window offers it to its menus, as it does from its own widgets.
        const bool equivalent = down && (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!equivalent && Typed(e, down))
            return;
        // Other keys go on to the window that holds the pane.
        QWidget* holder = pane_.Widget();
        QWidget* target = holder ? holder->window() : nullptr;
        if (target && target != holder) {
            QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), e->count());
            QCoreApplication::sendEvent(target, &copy);
        }
    }

protected:
    void wheelEvent(QWheelEvent* e) override
    {
        if (!pane_.Listener())
            return;
        PaneWheelEvent wheel;
        wheel.x = e->position().x();
        wheel.y = e->position().y();
        wheel.dx = e->angleDelta().x();
        wheel.dy = e->angleDelta().y();
        pane_.Listener()->PaneWheel(wheel);
    }

private:
    static PaneMouseEvent Record(QMouseEvent* e, int clicks)
    {
        PaneMouseEvent record;
        record.x = e->position().x();
        record.y = e->position().y();
        record.button = ButtonOf(e->button());
        record.clicks = clicks;
        return record;
    }

    // True when the listener took the key.
    bool Typed(QKeyEvent* e, bool down)
    {
        PaneKeyEvent key;
        key.text = e->text().toStdU16String();
        key.autoRepeat = e->isAutoRepeat();
        return pane_.Listener() && pane_.Listener()->PaneKey(key, down);
    }

    void EndDrag()
    {
        if (!dragging_)
            return;
        dragging_ = false;
        if (pane_.Listener())
            pane_.Listener()->PaneGrabLost();
    }

    QtGLPane& pane_;
    bool dragging_ = false;
    ulong lastPress_ = 0;
    QPointF lastPressAt_;
};

std::unique_ptr<GLPane> QtGLPane::New(int width, int height, std::string& error)
{
    std::unique_ptr<QtGLPane> pane(new QtGLPane);
    auto* surface = new Surface(*pane);
    pane->surface_ = surface;
    surface->resize(width, height);
    surface->create();
    surface->context.setFormat(surface->requestedFormat());
    if (!surface->context.create() || !surface->context.makeCurrent(surface)) {
        error = "The pane's OpenGL context could not be made.";
        pane->surface_ = nullptr;
        delete surface;
        return nullptr;
    }
    pane->handle_ = plat::CurrentGLContext();
    QPointer<QOpenGLContext> context(&surface->context);
    plat::SetWindowFramebufferProvider(pane->handle_, [context] {
        return context ? context->defaultFramebufferObject() : 0u;
    });
    pane->container_ = QWidget::createWindowContainer(surface);
    pane->container_->setMinimumSize(1, 1);
    pane->container_->resize(width, height);
    pane->container_->setFocusPolicy(Qt::StrongFocus);
    new EventHook(pane->container_, [surface](QEvent* event) {
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (key)
            surface->Key(static_cast<QKeyEvent*>(event), event->type() == QEvent::KeyPress);
        return key;
    });
    return pane;
}

bool QtGLPane::QtApplicationActive()
{
    return QGuiApplication::instance() && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

QtGLPane::~QtGLPane()
{
    SurfaceGone();
    delete container_.data();
}

void QtGLPane::SurfaceGone()
{
    // Either the pane goes, or the window that held it took the surface along.
    Surface* surface = surface_;
    if (!surface)
        return;
    surface_ = nullptr;
    if (surface->context.makeCurrent(surface)) {
        plat::SetWindowFramebufferProvider(handle_, {});
        surface->context.doneCurrent();
    }
    NotifyDestroyed();
}

bool QtGLPane::MakeCurrent()
{
    return surface_ && surface_->context.makeCurrent(surface_);
}

int QtGLPane::Width() const { return surface_ ? surface_->width() : 0; }
int QtGLPane::Height() const { return surface_ ? surface_->height() : 0; }

PaneFrame QtGLPane::Frame() const
{
    if (!container_)
        return {};
    const QWidget* top = container_->window();
    const QPoint corner = container_->mapTo(top, QPoint(0, 0));
    return {corner.x(), corner.y(), container_->width(), container_->height()};
}

void QtGLPane::PostRedraw()
{
    if (surface_)
        surface_->requestUpdate();
}

void QtGLPane::Present()
{
    if (surface_ && surface_->isExposed() && MakeCurrent())
        surface_->context.swapBuffers(surface_);
}

void QtGLPane::SetCursor(PaneCursor cursor, const std::string& image)
{
    if (!surface_)
        return;
    // Set on the pane, not as an override cursor, which would outlive the dialog.
    const QPixmap picture(QString::fromStdString(image));
    surface_->setCursor(picture.isNull() ? QCursor(ShapeOf(cursor)) : QCursor(picture, 10, 10));
}

void QtGLPane::EnableMouseMoved(bool enable)
{
    if (surface_)
        surface_->mouseMoved = enable;
}

void QtGLPane::TakeFocus()
{
    if (container_)
        container_->setFocus(Qt::OtherFocusReason);
}

QWidget* QtGLPane::Widget() const { return container_.data(); }

QWindow* QtGLPane::SurfaceWindow() const { return surface_; }

} // namespace ui
