/*
 * Holds one untyped window pointer, null until it is set elsewhere, and hands it out unchanged.
 */
#include "launch/GetMainAppWindow.h"

void* gMainAppWindow = nullptr;

void* GetMainAppWindow() { return gMainAppWindow; }
