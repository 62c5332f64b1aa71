#pragma once
// The launch sequence of one filter run: saves the current OpenGL context, reads the host version,
// creates the parameter model and the dialog's controller, shows the launch progress, reads the
// image and runs the dialog or the silent playback (RunMainDialog). However it ends, the model and
// the controller are deleted, the host's windows shown, the progress window hidden and the saved
// context current again.

#include <cstdint>

#include "pluginapi/PIFilter.h"
#include "pluginapi/PITypes.h"

// The host version the last launch read; the dialog and the window hiding read it.
extern unsigned gFilterHostVersion;

// 0 on success, -128 when cancelled, else the code of the failed step, logged where it failed.
// `presetPath` may be null; a null `record` answers 'PARM' (logged).
extern "C" PI_EXPORT int DoMainDialog(const char* presetPath, FilterRecord* record);
