#pragma once
// The process's one Qt application object. The host program makes it; a plug-in uses it and makes
// one itself only when there is none, never a second.

class QApplication;

namespace ui {

// True when Qt can show windows here: an application object exists, a platform plug-in is named
// (QT_QPA_PLATFORM, "offscreen" for instance), or an X or Wayland display is set.
bool DisplayAvailable();

// The existing application object, or a new one when there is none and a display is available;
// null when windows cannot be shown.
QApplication* EnsureApplication();

} // namespace ui
