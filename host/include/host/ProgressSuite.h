#pragma once
// The host's progress services for plug-ins ("Photoshop Progress Suite for Plug-ins"): tasks run
// at once and nothing is shown; the host's own progress panel is driven by its filter record.

#include "pluginapi/PIProgressSuite.h"

extern const PSProgressSuite1 gPSProgressSuite;
