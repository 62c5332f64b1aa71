/*
 * Runs a dialog window either on a Qt widget or headless, where widget_ stays null and the state
 * lives in plain fields such as frame_, key_ and focused_. Building calls add controls to
 * controls_ and, with Qt, lay out a widget for each in rows and nested containers. Real input
 * enters through the nested QtWindow, whose event overrides and application-wide key filter call
 * the window's User methods. Those methods choose between the default button, the menu bar and the
 * callbacks, so both modes share the same decisions.
 */
#include "ui/Window.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QCursor>
#include <QMenuBar>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "QtControlWidget.h"
#include "ui/Menu.h"
#include "ui/QtApplication.h"

namespace ui {
namespace {

// How long showing a window waits for the window system to put it on the screen.
constexpr int kExposeWaitMilliseconds = 2000;

// The screen a headless window is placed on.
constexpr RectF kHeadlessScreen{0, 0, 1440, 900};

// Shared by all windows. While set, it answers MouseLocation in both modes in place of the real
// cursor.
PointF (*sPointerSource)(const Window&) = nullptr;

// Flags without a counterpart here, such as Qt's keypad flag, are dropped, so a plain keypad key
// yields 0 and is not taken for a key equivalent.
int Modifiers(Qt::KeyboardModifiers qt)
{
    int modifiers = 0;
    if (qt & Qt::ShiftModifier)
        modifiers |= kModifierShift;
    if (qt & Qt::ControlModifier)
        modifiers |= kModifierControl;
    if (qt & Qt::AltModifier)
        modifiers |= kModifierAlt;
    if (qt & Qt::MetaModifier)
        modifiers |= kModifierMeta;
    return modifiers;
}

} // namespace

// The top-level widget of a Qt window: lays the controls out in rows and turns the close box and
// the keys into the window's gestures.
class Window::QtWindow final : public QWidget {
public:
    explicit QtWindow(Window& owner) : QWidget(nullptr, Qt::Dialog), owner_(owner)
    {
        rows_ = new QVBoxLayout(this);
        // The first row must exist before Add or BeginInside, which use row_ unchecked.
        NewRow();
        // Key events go to the focused child widget, so the filter sits on the application to see
        // them before that child does.
        qApp->installEventFilter(this);
    }

    // Open containers are left alone: Add keeps filling the innermost one, and the new row counts
    // once they are all closed.
    void NewRow()
    {
        row_ = new QHBoxLayout;
        rows_->addLayout(row_);
    }

    void Add(Control& control)
    {
        QWidget* widget = MakeControlWidget(control, this);
        (insides_.empty() ? row_ : insides_.back())->addWidget(widget);
        control.AttachWidget(widget);
    }

    // Opens a nested layout that receives the following controls until EndInside. It goes into the
    // container's own box layout, or into the current row when the container has no widget or no
    // such layout.
    void BeginInside(Control& container, bool across, bool segments = false)
    {
        auto* content = container.Widget() ? qobject_cast<QBoxLayout*>(ContentLayout(*container.Widget())) : nullptr;
        QBoxLayout* inside = across ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
        inside->setContentsMargins(0, 0, 0, 0);
        // Segments must touch each other and the container's edge, hence no spacing or margins and
        // a top left alignment.
        if (segments) {
            inside->setSpacing(0);
            inside->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            if (content)
                content->setContentsMargins(0, 0, 0, 0);
        }
        if (content)
            content->addLayout(inside);
        else
            row_->addLayout(inside);
        // Pushed in the fallback case too, so that each EndInside closes the BeginInside it
        // belongs to.
        insides_.push_back(inside);
    }

    void EndInside()
    {
        if (!insides_.empty())
            insides_.pop_back();
    }

    Control* Focused() const
    {
        // The window's own focus widget, whether or not the application is active.
        QWidget* focus = window()->focusWidget();
        // For a pane, window() is the surrounding window, whose focus may lie outside this pane;
        // the ancestor test then gives null.
        return focus && isAncestorOf(focus) ? FocusedControl(focus) : nullptr;
    }

    // Waits, within a bound, until the window system shows the window.
    void WaitUntilExposed()
    {
        QElapsedTimer waited;
        waited.start();
        // The native handle may not exist at first, so it is tested on each turn. Events are
        // handled during the wait, so callbacks can run before this returns.
        while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < kExposeWaitMilliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            owner_.UserBecameMain();
        return QWidget::event(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        // Ignoring the event keeps Qt from hiding the window; the cancel callback decides what
        // closing means.
        event->ignore();
        owner_.UserCloseBox();
    }

    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        // The filter sees the events of the whole application. A pane's widgets have the outer
        // window as window(), so the outer window's filter handles their keys and the pane's own
        // filter lets them pass.
        if (!target->isWidgetType() || static_cast<QWidget*>(target)->window() != this)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const int modifiers = Modifiers(key->modifiers());
        // Shift alone does not make an equivalent: Shift+A goes on as typing, while Control+A is
        // offered here before the focused control gets it.
        if (event->type() == QEvent::KeyPress && (modifiers & ~kModifierShift) != 0 &&
            owner_.UserKeyEquivalent(key->key(), modifiers))
            return true;
        // The keypad's Enter is a separate key in Qt and is made to act as Return.
        const int code = key->key() == Qt::Key_Enter ? kKeyReturn : key->key();
        const bool windowKey = code == kKeyEscape || code == kKeyReturn;
        Control* focused = FocusedControl(static_cast<QWidget*>(target));
        // Keys other than Escape and Return stay with the control that has the focus.
        if (!windowKey && focused)
            return false;
        owner_.UserKey(code, event->type() == QEvent::KeyPress, key->isAutoRepeat(), focused);
        // Returning true stops Qt from delivering the key to the widget as well.
        return true;
    }

private:
    // The control whose widget holds the target, in this window or in a window shown inside it (a
    // pane), which answers for its own controls.
    Control* FocusedControl(QWidget* target) const
    {
        std::vector<QWidget*> chain;
        for (QWidget* widget = target; widget && widget != this; widget = widget->parentWidget()) {
            if (auto* pane = dynamic_cast<QtWindow*>(widget))
                return pane->ControlAmong(chain);
            chain.push_back(widget);
        }
        return ControlAmong(chain);
    }

    // The widgets come innermost first, so the nearest control wins. For an inner editor that is
    // no control's widget, the search moves on to the parent that is.
    Control* ControlAmong(const std::vector<QWidget*>& widgets) const
    {
        for (QWidget* widget : widgets) {
            for (const auto& control : owner_.controls_) {
                if (control->Widget() == widget)
                    return control.get();
            }
        }
        return nullptr;
    }

    Window& owner_;
    QVBoxLayout* rows_;
    QHBoxLayout* row_ = nullptr;
    // Open container layouts, innermost last; kept in step with the window's own insides_.
    std::vector<QBoxLayout*> insides_;
};

Window::Window(std::string nibName) : nibName_(std::move(nibName))
{
    if (UsesQt())
        widget_ = std::make_unique<QtWindow>(*this);
}

Window::~Window()
{
    // The widgets go with the window: they signal nothing more, and the controls forget them.
    for (auto& control : controls_) {
        if (QWidget* widget = control->Widget())
            widget->blockSignals(true);
        // The child widgets are deleted after this body, when widget_ goes; a control still
        // attached would hold a dangling pointer.
        control->AttachWidget(nullptr);
    }
}

QWidget* Window::Widget() const { return widget_.get(); }

// Look, container and text are set before the widget is made, so that MakeControlWidget finds them
// in place. The returned reference survives later additions, because the vector holds pointers to
// the controls.
Control& Window::Add(ControlKind kind, std::string outlet, const std::string& text, const std::string& look)
{
    controls_.push_back(std::make_unique<Control>(kind, std::move(outlet)));
    Control& control = *controls_.back();
    control.SetLook(look);
    if (!insides_.empty())
        control.SetContainer(insides_.back().first);
    if (!text.empty())
        control.SetText(text);
    if (widget_)
        widget_->Add(control);
    return control;
}

void Window::NewRow()
{
    if (widget_)
        widget_->NewRow();
}

void Window::BeginInside(Control& container, bool across)
{
    // Recorded in headless mode too, since Add takes a control's container from this stack.
    insides_.emplace_back(&container, across);
    if (widget_)
        widget_->BeginInside(container, across);
}

void Window::BeginSegments(Control& container)
{
    insides_.emplace_back(&container, true);
    if (widget_)
        widget_->BeginInside(container, true, true);
}

void Window::EndInside()
{
    if (!insides_.empty())
        insides_.pop_back();
    if (widget_)
        widget_->EndInside();
}

void Window::SetTitle(const std::string& title)
{
    title_ = title;
    if (widget_)
        widget_->setWindowTitle(QString::fromStdString(title));
}

void Window::SetDefaultButton(std::string_view outlet)
{
    Control* button = Outlet(outlet);
    // An unknown outlet or a control of another kind leaves no default button. The cast below
    // relies on a Button control having a QPushButton as its widget.
    defaultButton_ = button && button->Kind() == ControlKind::Button ? button : nullptr;
    if (defaultButton_ && defaultButton_->Widget())
        static_cast<QPushButton*>(defaultButton_->Widget())->setDefault(true);
}

// With duplicate names the control added first is found.
Control* Window::Outlet(std::string_view name) const
{
    for (const auto& control : controls_) {
        if (control->Name() == name)
            return control.get();
    }
    return nullptr;
}

void Window::SetLevel(WindowLevel level)
{
    level_ = level;
    if (!widget_)
        return;
    // Read before the flag changes, since that change hides the window.
    const bool shown = widget_->isVisible();
    widget_->setWindowFlag(Qt::WindowStaysOnTopHint, level == WindowLevel::Status);
    // Changing the flags hides a shown window.
    if (shown)
        widget_->show();
}

void Window::MakeKeyAndOrderFront()
{
    visible_ = true;
    const bool wasKey = key_;
    key_ = true;
    if (!widget_) {
        // Without Qt no activation event arrives, so the callback is run here, and only on the
        // change to key. With Qt, QtWindow::event reports it.
        if (!wasKey)
            UserBecameMain();
        return;
    }
    widget_->show();
    widget_->raise();
    widget_->activateWindow();
    widget_->WaitUntilExposed();
}

void Window::OrderOut()
{
    visible_ = false;
    key_ = false;
    if (widget_)
        widget_->hide();
}

void Window::Center()
{
    if (!widget_) {
        // A 400 by 300 window lands at x = (1440 - 400) / 2 = 520 and y = (900 - 300) / 2 = 300.
        frame_.x = kHeadlessScreen.x + (kHeadlessScreen.width - frame_.width) / 2;
        frame_.y = kHeadlessScreen.y + (kHeadlessScreen.height - frame_.height) / 2;
        return;
    }
    // A window given its content size keeps it; others take the size their controls ask for.
    if (!widget_->testAttribute(Qt::WA_Resized))
        widget_->adjustSize();
    if (QScreen* screen = widget_->screen()) {
        // move() places the outer frame, title bar included, so the centring uses frameGeometry
        // rather than geometry.
        QRect frame = widget_->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        widget_->move(frame.topLeft());
    }
}

RectF Window::Frame() const
{
    if (!widget_)
        return frame_;
    const QRect frame = widget_->geometry();
    return {double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height())};
}

void Window::SetFrame(const RectF& frame)
{
    frame_ = frame;
    // Fractions are cut off here, so with Qt a frame set at x = 10.7 reads back from Frame as 10;
    // headless it stays 10.7.
    if (widget_)
        widget_->setGeometry(int(frame.x), int(frame.y), int(frame.width), int(frame.height));
}

RectF Window::ScreenRect()
{
    if (!UsesQt())
        return kHeadlessScreen;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return kHeadlessScreen;
    const QRect r = screen->availableGeometry();
    return {double(r.x()), double(r.y()), double(r.width()), double(r.height())};
}

void Window::SetContentSize(int width, int height)
{
    frame_.width = width;
    frame_.height = height;
    // An explicit resize sets WA_Resized, which makes Center keep this size.
    if (widget_)
        widget_->resize(width, height);
}

double Window::ContentHeight() const { return widget_ ? widget_->height() : frame_.height; }

PointF Window::MouseLocation() const
{
    if (sPointerSource)
        return sPointerSource(*this);
    if (!widget_)
        return {};
    const QPoint local = widget_->mapFromGlobal(QCursor::pos());
    // Qt counts y down from the top, the result counts up from the bottom: at height 300, a local
    // y of 40 gives 260.
    return {double(local.x()), ContentHeight() - local.y()};
}

void Window::SetPointerSource(PointF (*source)(const Window&)) { sPointerSource = source; }

void Window::SetMenuBar(MenuBar* bar)
{
    if (widget_ && menuBar_ && menuBar_->QtMenuBar()) {
        QMenuBar* old = menuBar_->QtMenuBar();
        widget_->layout()->setMenuBar(nullptr);
        old->hide();
        // The layout made the bar a child of this window; without a parent it is not deleted along
        // with it.
        old->setParent(nullptr);
    }
    menuBar_ = bar;
    if (widget_ && bar && bar->QtMenuBar()) {
        widget_->layout()->setMenuBar(bar->QtMenuBar());
        bar->QtMenuBar()->show();
    }
}

Control* Window::FocusedControl() const { return widget_ ? widget_->Focused() : focused_; }

void Window::SetFocusedControl(Control* control)
{
    focused_ = control;
    if (control && control->Widget())
        control->Widget()->setFocus();
}

bool Window::IsMain() const { return widget_ ? widget_->isActiveWindow() : key_; }

void Window::SetOpacity(double opacity)
{
    opacity_ = opacity;
    if (widget_)
        widget_->setWindowOpacity(opacity);
}

void Window::DisplayNow()
{
    if (!widget_)
        return;
    widget_->repaint();
    // User input stays queued, so no click or key can run a callback in the middle of the redraw.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool Window::SavePng(const std::string& path) const
{
    return widget_ && widget_->grab().save(QString::fromStdString(path), "PNG");
}

void Window::EmbedInto(Control& view)
{
    QWidget* host = view.Widget();
    if (!widget_ || !host)
        return;
    // The Qt::Widget flag turns the dialog into a plain child. Reparenting hides a widget, hence
    // the show() below.
    widget_->setParent(host, Qt::Widget);
    if (host->layout())
        host->layout()->addWidget(widget_.get());
    widget_->show();
    visible_ = true;
}

void Window::UserCloseBox()
{
    if (cancel_)
        cancel_();
}

void Window::UserKey(int key, bool down, bool autoRepeat, Control* focused)
{
    // Releases produced by a held key are dropped, so keys_ hears of the real release only.
    if (!down && autoRepeat)
        return;
    if (down && key == kKeyEscape) {
        UserCloseBox();
        return;
    }
    if (down && key == kKeyReturn) {
        const bool field = focused && (focused->Kind() == ControlKind::NumberField ||
                                       focused->Kind() == ControlKind::TextField);
        // The field commits before the default button acts, so the button's action finds the typed
        // value.
        if (field)
            focused->UserCommit();
        if (defaultButton_)
            defaultButton_->UserClick();
        return;
    }
    if (down && focused && focused->UserDisclosureKey(key))
        return;
    if (keys_)
        keys_(key, down);
}

bool Window::UserKeyEquivalent(int key, int modifiers)
{
    // The window's own handler comes before the menu bar; true means the key is used up.
    if (keyEquivalents_ && keyEquivalents_(key, modifiers))
        return true;
    return menuBar_ && menuBar_->UserKeyEquivalent(key, modifiers);
}

void Window::UserBecameMain()
{
    if (becameMain_)
        becameMain_();
}

void Window::Unattended()
{
    if (unattended_)
        unattended_();
}

} // namespace ui
