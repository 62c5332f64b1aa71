#pragma once
// The process's one Qt application object and the choice of backend. The host program makes the
// application object; a plug-in uses it and makes one itself only when there is none, never a
// second. Where no display answers, the window layer runs headless, in the product too.

class QApplication;

namespace ui {

// True when Qt can show windows here: an application object exists, the offscreen or minimal
// platform is named, or an X or Wayland display is set and answers (Qt ends the process on one
// that does not).
bool DisplayAvailable();

// The existing application object, or a new one when there is none and a display is available;
// null when windows cannot be shown. The one place that makes the application object. The first
// call that finds one installs Qt's modifier-key and alert-sound sources into the platform.
QApplication* EnsureApplication();

// True when windows are Qt windows; false for the headless backend.
bool UsesQt();

// Raises the front window (a modal dialog first, else the active or first visible window) on the
// main thread, soon; callable from any thread. Nothing without a windowing application object.
void RaiseFrontWindowSoon();

} // namespace ui
