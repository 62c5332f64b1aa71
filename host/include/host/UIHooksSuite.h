#pragma once
// The host's user-interface services for plug-ins ("Photoshop UIHooks Suite for Plug-ins"). The
// host has no window of its own to offer; it knows the names of the plug-ins it loaded.

#include "pluginapi/PIUIHooksSuite.h"

extern const PSUIHooksSuite1 gPIUIHooksSuite;
