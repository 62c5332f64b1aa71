#pragma once
// The launch progress window of the process: shown while the filter starts, hidden whatever way
// the launch ends; the compositor reports its building steps in it too. Main thread only.

#include <memory>

class KVDialogControllerSeam;
class KVLaunchProgressWindow;
class KVRenderProgress;

class KVLaunchProgress {
public:
    // While true, Create and Show do nothing and answer 0 (silent playback shows no window).
    static bool m_dontShow;
    // The launch's main dialog controller while it lives, or null.
    static KVDialogControllerSeam* m_controller;

    // Makes the window when there is none: 0, or 1002 (logged) when it cannot be made.
    static int Create();
    // Create, then raises the window to the status level, key and front: 0 or Create's code.
    static int Show();
    // Closes and forgets an existing window, then brings the main dialog to the front when a
    // controller lives; without a window does nothing. Always 0.
    static int Hide();
    // Forgets the window without ordering it out; 0.
    static int Destroy();
    // Lowers an existing window to the normal level; 0.
    static int MoveBack();
    // 0 without a window; 'PARM' (logged) for a null or empty text; else the window's answer.
    static int SetMessage(const char* text);

    static bool IsShown() { return sWindow != nullptr; }

    // This progress as the engine reports its building steps to it.
    static KVRenderProgress& ForEngine();

private:
    static std::unique_ptr<KVLaunchProgressWindow> sWindow;
};
