#pragma once
// The widgets framework's views and controls are the window layer's controls of the matching
// kind; its painters, panes and gradient are in ui/Painters.h, ui/CollapsibleViews.h and
// ui/Gradient.h.

#include "ui/Control.h"

using LMWView = ui::Control;             // ControlKind::View
using LMWSlider = ui::Control;           // ControlKind::Slider
using LMWTextField = ui::Control;        // ControlKind::NumberField, TextField or Label
using LMWCheckBox = ui::Control;         // ControlKind::CheckBox
using LMWPopUpButton = ui::Control;      // ControlKind::PopUp
using LMWRollOverButton = ui::Control;   // ControlKind::Button
using LMWAutoSizeListView = ui::Control; // ControlKind::List
using LMWAutoSizeHierListView = ui::Control;
