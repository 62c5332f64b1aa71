#pragma once
// The host application's main window as a handle for other modules; nothing sets it here, so
// it stays null.

#include "pluginapi/PITypes.h"

extern "C" PI_EXPORT void* gMainAppWindow;

void* GetMainAppWindow();
