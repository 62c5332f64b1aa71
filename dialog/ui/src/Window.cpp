#include "ui/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "QtControlWidget.h"
#include "ui/QtApplication.h"

namespace ui {
namespace {

// How long showing a window waits for the window system to put it on the screen.
constexpr int kExposeWaitMilliseconds = 2000;

} // namespace

// The top-level widget of a Qt window: lays the controls out in rows and turns the close box and
// the keys into the window's gestures.
class Window::QtWindow final : public QWidget {
public:
    explicit QtWindow(Window& owner) : QWidget(nullptr, Qt::Dialog), owner_(owner)
    {
        rows_ = new QVBoxLayout(this);
        NewRow();
        qApp->installEventFilter(this);
    }

    void NewRow()
    {
        row_ = new QHBoxLayout;
        rows_->addLayout(row_);
    }

    void Add(Control& control)
    {
        QWidget* widget = MakeControlWidget(control, this);
        row_->addWidget(widget);
        control.AttachWidget(widget);
    }

    // Waits, within a bound, until the window system shows the window.
    void WaitUntilExposed()
    {
        QElapsedTimer waited;
        waited.start();
        while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < kExposeWaitMilliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        owner_.UserCloseBox();
    }

    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        if (!target->isWidgetType() || static_cast<QWidget*>(target)->window() != this)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = key->key() == Qt::Key_Enter ? kKeyReturn : key->key();
        const bool windowKey = code == kKeyEscape || code == kKeyReturn;
        Control* focused = FocusedControl(static_cast<QWidget*>(target));
        // Keys other than Escape and Return stay with the control that has the focus.
        if (!windowKey && focused)
            return false;
        owner_.UserKey(code, event->type() == QEvent::KeyPress, key->isAutoRepeat(), focused);
        return true;
    }

private:
    Control* FocusedControl(QWidget* target) const
    {
        for (QWidget* widget = target; widget && widget != this; widget = widget->parentWidget()) {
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
        control->AttachWidget(nullptr);
    }
}

QWidget* Window::Widget() const { return widget_.get(); }

Control& Window::Add(ControlKind kind, std::string outlet, const std::string& text, const std::string& look)
{
    controls_.push_back(std::make_unique<Control>(kind, std::move(outlet)));
    Control& control = *controls_.back();
    control.SetLook(look);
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

void Window::SetTitle(const std::string& title)
{
    title_ = title;
    if (widget_)
        widget_->setWindowTitle(QString::fromStdString(title));
}

void Window::SetDefaultButton(std::string_view outlet)
{
    Control* button = Outlet(outlet);
    defaultButton_ = button && button->Kind() == ControlKind::Button ? button : nullptr;
    if (defaultButton_ && defaultButton_->Widget())
        static_cast<QPushButton*>(defaultButton_->Widget())->setDefault(true);
}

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
    const bool shown = widget_->isVisible();
    widget_->setWindowFlag(Qt::WindowStaysOnTopHint, level == WindowLevel::Status);
    // Changing the flags hides a shown window.
    if (shown)
        widget_->show();
}

void Window::MakeKeyAndOrderFront()
{
    visible_ = true;
    key_ = true;
    if (!widget_)
        return;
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
    if (!widget_)
        return;
    widget_->adjustSize();
    if (QScreen* screen = widget_->screen()) {
        QRect frame = widget_->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        widget_->move(frame.topLeft());
    }
}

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
    if (!down && autoRepeat)
        return;
    if (down && key == kKeyEscape) {
        UserCloseBox();
        return;
    }
    if (down && key == kKeyReturn) {
        const bool field = focused && (focused->Kind() == ControlKind::NumberField ||
                                       focused->Kind() == ControlKind::TextField);
        if (field)
            focused->UserCommit();
        else if (defaultButton_)
            defaultButton_->UserClick();
        return;
    }
    if (keys_)
        keys_(key, down);
}

void Window::Unattended()
{
    if (unattended_)
        unattended_();
}

} // namespace ui
