#pragma once
// Looks of controls: a named maker of the Qt widget of one control kind, which a builder chooses
// by name when it adds the control (Window::Add). The widget must be of the class the kind uses
// (a push button, check box, combo box or label) so that it behaves as the kind does. Main
// thread only.

#include <functional>
#include <string>

#include "ui/Control.h"

class QWidget;

namespace ui {

using LookMaker = std::function<QWidget*(QWidget* parent)>;

// A look the window layer registers itself: a label in the small font (11 points, or the window's
// own when that is smaller) whose text wraps to the width its column gives it, from the top.
inline constexpr char kSmallWrappedLabel[] = "ui.SmallWrappedLabel";

// A later registration of the same look and kind replaces the earlier one.
void RegisterLook(const std::string& look, ControlKind kind, LookMaker maker);
// The look's widget for the kind; null for no look or none registered.
QWidget* MakeLookWidget(const std::string& look, ControlKind kind, QWidget* parent);

} // namespace ui
