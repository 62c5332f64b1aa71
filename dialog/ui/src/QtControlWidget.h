#pragma once
// The Qt widgets of the controls: made for a control, wired so that their user-only signals reach
// the control's user operations, and brought up to date with the control's state under a signal
// blocker, so that no set from code fires an action.

class QLayout;
class QWidget;

namespace ui {

class Control;
enum class EditCommand;

// Slider and progress positions travel through Qt's int positions at this scale.
inline constexpr double kPositionScale = 100.0;

QWidget* MakeControlWidget(Control& control, QWidget* parent);
void SyncControlWidget(const Control& control, QWidget& widget);
// The layout that takes the controls placed inside a view or scroll view's widget; null for others.
QLayout* ContentLayout(QWidget& widget);
bool PerformWidgetEdit(QWidget& widget, EditCommand command);

} // namespace ui
