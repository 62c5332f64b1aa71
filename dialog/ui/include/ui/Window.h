#pragma once
// A window made by a builder (Builders.h): its controls by outlet name, its level, order and
// look. The close box and Escape send the window's cancel action and never close the window
// themselves; Return commits the focused field and then presses the default button, which
// exists only when the builder names one; releases of auto-repeated keys never reach the key
// handler. In a Qt window the controls drive widgets; headless the window only keeps its state.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Control.h"

class QWidget;

namespace ui {

class MenuBar;

enum class WindowLevel { Normal, Status };

// Keys the window layer names; other keys are Qt's key numbers.
inline constexpr int kKeyEscape = 0x01000000;
inline constexpr int kKeyReturn = 0x01000004;

class Window {
public:
    explicit Window(std::string nibName);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& NibName() const { return nibName_; }
    bool IsQt() const { return widget_ != nullptr; }
    // The top-level widget; null headless.
    QWidget* Widget() const;

    // Building: controls are laid out in rows, in the order added. A look names the widget maker
    // registered for the kind (ControlLooks.h); it changes how the control draws, not what it does.
    Control& Add(ControlKind kind, std::string outlet, const std::string& text = {}, const std::string& look = {});
    void NewRow();
    // The controls added until EndInside go inside the view or scroll view, stacked downward or
    // across; insides nest.
    void BeginInside(Control& container, bool across = false);
    // The controls added until EndInside lie across the view edge to edge from its top-left
    // corner, without margins: the segments of a bar.
    void BeginSegments(Control& container);
    void EndInside();
    void SetTitle(const std::string& title);
    const std::string& Title() const { return title_; }
    void SetDefaultButton(std::string_view outlet);
    const Control* DefaultButton() const { return defaultButton_; }

    // The control bound to an outlet name; null for an unknown name.
    Control* Outlet(std::string_view name) const;

    // What the close box and Escape do; what a session nobody can answer does (Modal.h).
    void SetCancelAction(std::function<void()> action) { cancel_ = std::move(action); }
    void SetUnattendedAction(std::function<void()> action) { unattended_ = std::move(action); }
    bool HasUnattendedAction() const { return static_cast<bool>(unattended_); }
    // Key presses and releases that no control took; auto-repeated releases are dropped.
    void SetKeyHandler(std::function<void(int key, bool down)> handler) { keys_ = std::move(handler); }

    void SetLevel(WindowLevel level);
    WindowLevel Level() const { return level_; }
    // Shows the window in front and makes it key; in Qt waits (bounded) until the window is on
    // the screen, so that what follows can draw into it at once.
    void MakeKeyAndOrderFront();
    void OrderOut();
    bool IsVisible() const { return visible_; }
    bool IsKey() const { return key_; }
    // Centres the window on the screen's available rectangle.
    void Center();
    // The frame in screen coordinates, top-left origin (headless: as last set or centred).
    RectF Frame() const;
    void SetFrame(const RectF& frame);
    // The screen's available rectangle (headless: a fixed 1440 x 900 screen).
    static RectF ScreenRect();
    // The size the content starts with.
    void SetContentSize(int width, int height);
    double ContentHeight() const;

    // The pointer in window coordinates with a bottom-left origin, from the pointer source.
    PointF MouseLocation() const;
    // Null puts the system's source back.
    static void SetPointerSource(PointF (*source)(const Window&));

    // The window's own menu bar (not owned); null removes it.
    void SetMenuBar(MenuBar* bar);
    MenuBar* CurrentMenuBar() const { return menuBar_; }
    // Consulted first for a key pressed with Control, Alt or Meta; true takes the key.
    void SetKeyEquivalentHandler(std::function<bool(int key, int modifiers)> handler)
    {
        keyEquivalents_ = std::move(handler);
    }
    // The control that has the keyboard focus; null for none.
    Control* FocusedControl() const;
    void SetFocusedControl(Control* control);
    // The window became the main (active) window.
    void SetBecameMainAction(std::function<void()> action) { becameMain_ = std::move(action); }
    bool IsMain() const;
    void SetOpacity(double opacity);
    double Opacity() const { return opacity_; }
    // Repaints now, without waiting for the event loop.
    void DisplayNow();
    // The window's picture as a PNG file; false headless or when it cannot be written.
    bool SavePng(const std::string& path) const;

    // Shows this window's content inside a view control of another window (a pane); headless,
    // or when either has no widget, nothing changes.
    void EmbedInto(Control& view);

    // User gestures at the window level (the Qt widget reaches them from its events).
    void UserCloseBox();
    void UserKey(int key, bool down, bool autoRepeat, Control* focused);
    // A key pressed with modifiers (kModifier*): the key-equivalent handler, then the menu bar.
    bool UserKeyEquivalent(int key, int modifiers);
    void UserBecameMain();
    // A session nobody can answer: the unattended action, or else nothing.
    void Unattended();

private:
    class QtWindow;

    std::string nibName_;
    std::string title_;
    std::vector<std::unique_ptr<Control>> controls_;
    Control* defaultButton_ = nullptr;
    std::function<void()> cancel_;
    std::function<void()> unattended_;
    std::function<void(int, bool)> keys_;
    WindowLevel level_ = WindowLevel::Normal;
    bool visible_ = false;
    bool key_ = false;
    double opacity_ = 1.0;
    RectF frame_{0, 0, 800, 600};
    std::vector<std::pair<Control*, bool>> insides_;
    MenuBar* menuBar_ = nullptr;
    std::function<bool(int, int)> keyEquivalents_;
    std::function<void()> becameMain_;
    Control* focused_ = nullptr;
    std::unique_ptr<QtWindow> widget_;
};

} // namespace ui
