#pragma once
// The Qt widgets of the controls: made for a control, wired so that their user-only signals reach
// the control's user operations, and brought up to date with the control's state under a signal
// blocker, so that no set from code fires an action.

class QWidget;

namespace ui {

class Control;

// Slider and progress positions travel through Qt's int positions at this scale.
inline constexpr double kPositionScale = 100.0;

QWidget* MakeControlWidget(Control& control, QWidget* parent);
void SyncControlWidget(const Control& control, QWidget& widget);

} // namespace ui
