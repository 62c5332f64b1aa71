#pragma once
// The steps both builds' RunMainDialog are composed of: the dialog branch and the silent branch,
// each cut where the builds differ in what they load. Every step that fails has hidden the launch
// progress window and logged its code.

#include <string>

#include "launch/RunMainDialog.h"

namespace KVRunMainDialogSteps {

// The context, or null after logging 'PARM' when there is none or it has no record.
KVRunContext* CheckedContext(void* runContext);

// Logs `code`, hides the launch progress window and answers `code`.
int Fail(int code);

// Dialog branch, first step: the host's windows hidden, the launch progress window lowered, the
// welcome page offered.
void PrepareDialog();
// Loads a preset into the dialog-to-be; after a successful load the controller keeps the preset's
// values instead of loading the persistent values at Run.
int LoadPresetForDialog(KVRunContext& run, const std::string& path);
// The launch progress window shown, the controller initialised and the dialog run: 0 after Apply,
// -128 when it ended otherwise.
int RunDialog(KVRunContext& run);

// Silent branch: loads `path`, or without one the persistent values with the recorded parameters
// over them; the launch progress window is hidden after the load.
int LoadForPlayback(KVRunContext& run, const char* path);
// The controller initialised and the apply run without a modal loop; the launch progress window
// is hidden after the apply.
int ApplySilently(KVRunContext& run);

// Hides the launch progress window and records `result` in the context.
int Finish(KVRunContext& run, int result);

} // namespace KVRunMainDialogSteps
