/*
 * Stacks panes built from nibs in a column and opens or closes each by changing its height. A
 * toggle works out the end frame, flips the state, and then either leaves the movement to the
 * delegate or runs an animation through interpolated frames. The animation blocks its caller: it
 * sleeps on the current clock before each step and lets Qt process events so that the change
 * becomes visible.
 */
#include "ui/CollapsibleViews.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QWidget>

#include "ui/Builders.h"
#include "ui/Clock.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 30.0;

ui::RectF Between(const ui::RectF& from, const ui::RectF& to, double t)
{
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return {mix(from.x, to.x), mix(from.y, to.y), mix(from.width, to.width), mix(from.height, to.height)};
}

} // namespace

LMWCollapsibleView::LMWCollapsibleView(std::unique_ptr<ui::Window> content) : content_(std::move(content)) {}

LMWCollapsibleView::LMWCollapsibleView(ui::Control& view) : view_(&view) {}

// A view has either a window it owns or a control it merely points to, so such a control has to
// outlive the view.
QWidget* LMWCollapsibleView::Widget() const { return content_ ? content_->Widget() : view_->Widget(); }

bool LMWCollapsibleView::onScreen() const
{
    const QWidget* widget = Widget();
    return widget && widget->isVisible();
}

void LMWCollapsibleView::setFrame(const ui::RectF& frame)
{
    frame_ = frame;
    // Only the height reaches the widget, rounded to whole pixels; position and width are just
    // remembered in frame_.
    if (QWidget* widget = Widget())
        widget->setFixedHeight(static_cast<int>(std::lround(frame.height)));
}

ui::RectF LMWCollapsibleView::ToggledFrame() const
{
    ui::RectF toggled = frame_;
    toggled.height = expanded_ ? kCollapsedHeight : expandedHeight;
    return toggled;
}

void LMWCollapsibleView::toggleExpanded()
{
    // The end frame must be taken before expanded_ flips, because ToggledFrame reads the old
    // state: an open pane yields kCollapsedHeight.
    const ui::RectF end = ToggledFrame();
    const bool expanding = !expanded_;
    expanded_ = expanding;
    // A delegate that answers NO animates the pane itself.
    if (delegate_ && !delegate_->collapsibleView(*this, end, expanding))
        return;
    LMWCollapsibleViewsAnimation animation({{this, end}});
    animation.startAnimation();
}

LMWCollapsibleView* LMWCollapsiblePanesView::appendCollapsibleViewFromNibNamed(const std::string& nibName, void*)
{
    std::unique_ptr<ui::Window> content = ui::LoadNib(nibName);
    if (!content)
        return nullptr;
    // The new pane starts where the heights of the present ones end: panes 20 and 100 high put it
    // at y 120.
    double top = 0;
    for (const auto& pane : panes_)
        top += pane->frame().height;
    auto pane = std::make_unique<LMWCollapsibleView>(std::move(content));
    pane->setName(nibName);
    // A pane shown in a view opens to the height its controls ask for.
    QWidget* widget = pane->content().Widget();
    if (view_ && view_->Widget() && widget)
        pane->expandedHeight = std::max(LMWCollapsibleView::kCollapsedHeight, double(widget->sizeHint().height()));
    pane->setFrame({0, top, width, pane->expandedHeight});
    if (view_)
        pane->content().EmbedInto(*view_);
    panes_.push_back(std::move(pane));
    return panes_.back().get();
}

LMWCollapsibleView* LMWCollapsiblePanesView::collapsibleViewAtIndex(int index) const
{
    return index >= 0 && index < numberOfPanes() ? panes_[index].get() : nullptr;
}

void LMWCollapsiblePanesView::togglePaneAtIndex(int index)
{
    if (LMWCollapsibleView* pane = collapsibleViewAtIndex(index))
        pane->toggleExpanded();
}

LMWCollapsibleViewsAnimation::LMWCollapsibleViewsAnimation(std::vector<ViewAnimation> animations)
    : animations_(std::move(animations))
{
}

void LMWCollapsibleViewsAnimation::ShowFrame() const
{
    const bool shown = std::any_of(animations_.begin(), animations_.end(),
                                   [](const ViewAnimation& animation) { return animation.view->onScreen(); });
    // User input is held back here, so that a click cannot start another toggle in the middle of
    // this one.
    if (shown && QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void LMWCollapsibleViewsAnimation::startAnimation()
{
    std::vector<ui::RectF> starts;
    for (const auto& animation : animations_)
        starts.push_back(animation.view->frame());
    // A duration of 0.25 s gives ceil(7.5) = 8 steps of about 31 ms each. A duration of zero still
    // makes one step, which sets the end frames.
    const int steps = std::max(1, static_cast<int>(std::ceil(duration_ / kFrameSeconds)));
    for (int step = 1; step <= steps; ++step) {
        ui::CurrentClock().Sleep(static_cast<long>(std::lround(duration_ * 1000.0 / steps)));
        const double t = static_cast<double>(step) / steps;
        // The last step takes endFrame itself instead of a computed mix, so no rounding error
        // remains in the final frame.
        for (size_t index = 0; index < animations_.size(); ++index)
            animations_[index].view->setFrame(step == steps ? animations_[index].endFrame
                                                            : Between(starts[index], animations_[index].endFrame, t));
        ++frames_;
        ShowFrame();
    }
}
