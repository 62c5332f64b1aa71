#pragma once
// Collapsible panes: a panes view stacks panes loaded from pane nibs; each pane toggles between
// its expanded and collapsed frame. A pane asks its delegate before it animates: a NO leaves the
// animation to the delegate, which runs it with LMWCollapsibleViewsAnimation. Frames are in the
// panes view's coordinates. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "ui/Painters.h"
#include "ui/Window.h"

class QWidget;

class LMWCollapsibleView;

// A view with a frame that an animation can move.
class LMWAnimatable {
public:
    virtual ~LMWAnimatable() = default;
    virtual const ui::RectF& frame() const = 0;
    virtual void setFrame(const ui::RectF& frame) = 0;
    // True when the view is on screen (its frames are worth showing one by one).
    virtual bool onScreen() const = 0;
};

class LMWCollapsibleViewDelegate {
public:
    virtual ~LMWCollapsibleViewDelegate() = default;
    virtual bool collapsibleView(LMWCollapsibleView& view, const ui::RectF& frame, bool expanding) = 0;
};

class LMWCollapsibleView : public LMWAnimatable {
public:
    // `content` is the pane's window, built from its nib; the pane keeps it.
    explicit LMWCollapsibleView(std::unique_ptr<ui::Window> content);
    // A pane that is a view of a window (not owned); it has no content window.
    explicit LMWCollapsibleView(ui::Control& view);

    // Toggles between the expanded and the collapsed frame.
    void toggleExpanded();
    bool isExpanded() const { return expanded_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& name() const { return name_; }
    void setDelegate(LMWCollapsibleViewDelegate* delegate) { delegate_ = delegate; }

    const ui::RectF& frame() const override { return frame_; }
    void setFrame(const ui::RectF& frame) override;
    bool onScreen() const override;
    // The frame of the other state from the current one.
    ui::RectF ToggledFrame() const;
    // The pane's window; only for panes made from a nib.
    ui::Window& content() { return *content_; }

    // The pane's heights: its title bar alone, and with its content.
    static constexpr double kCollapsedHeight = 20.0;
    double expandedHeight = 120.0;

private:
    QWidget* Widget() const;

    std::unique_ptr<ui::Window> content_;
    ui::Control* view_ = nullptr;
    std::string name_;
    LMWCollapsibleViewDelegate* delegate_ = nullptr;
    ui::RectF frame_;
    bool expanded_ = true;
};

class LMWCollapsiblePanesView {
public:
    // The view control that shows the panes (null headless or unbound).
    explicit LMWCollapsiblePanesView(ui::Control* view = nullptr) : view_(view) {}

    // Loads the pane nib and appends the pane below the others; null when the nib cannot be loaded.
    LMWCollapsibleView* appendCollapsibleViewFromNibNamed(const std::string& nibName, void* owner);
    int numberOfPanes() const { return static_cast<int>(panes_.size()); }
    LMWCollapsibleView* collapsibleViewAtIndex(int index) const;
    void togglePaneAtIndex(int index);
    double width = 240.0;

private:
    ui::Control* view_;
    std::vector<std::unique_ptr<LMWCollapsibleView>> panes_;
};

// Moves views to their end frames over a duration, stepping on the window layer's clock and
// showing each frame of the views on screen; the animation blocks until it has ended.
class LMWCollapsibleViewsAnimation {
public:
    struct ViewAnimation {
        LMWAnimatable* view;
        ui::RectF endFrame;
    };
    explicit LMWCollapsibleViewsAnimation(std::vector<ViewAnimation> animations);
    void setDuration(double seconds) { duration_ = seconds; }
    void startAnimation();
    int framesShown() const { return frames_; }

private:
    void ShowFrame() const;

    std::vector<ViewAnimation> animations_;
    double duration_ = 0.25;
    int frames_ = 0;
};
