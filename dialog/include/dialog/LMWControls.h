#pragma once
// The widgets framework's controls are the window layer's controls of the matching kind.

#include "ui/Control.h"

using LMWSlider = ui::Control;
using LMWTextField = ui::Control;
using LMWCheckBox = ui::Control;
using LMWPopUpButton = ui::Control;
using LMWRollOverButton = ui::Control;
