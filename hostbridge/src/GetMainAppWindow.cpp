/*
 * Holds one global window pointer, null until other code assigns it.
 */
#include "hostbridge/GetMainAppWindow.h"

void* gMainAppWindow = nullptr;

void* GetMainAppWindow() { return gMainAppWindow; }
