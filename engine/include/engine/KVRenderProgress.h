#pragma once
// The window in which the compositor reports the steps of building its layers, which can take
// seconds on a large image. The launch installs its progress window; until one is installed the
// steps go unreported, so headless callers and tests build without a window. Main thread only.

class KVRenderProgress {
public:
    virtual ~KVRenderProgress() = default;

    // Makes the window without showing it: 0, else a code already logged.
    virtual int Create() = 0;
    // Makes the window when there is none and brings it to the front: 0, else a code already
    // logged.
    virtual int Show() = 0;
    // Shows a step's non-empty UTF-8 text; 0 without a window, else a code already logged.
    virtual int SetMessage(const char* text) = 0;
    // Closes the window, when there is one.
    virtual int Hide() = 0;

    // Makes `progress` (kept by the caller; null removes it) the one the compositor reports to.
    static void Install(KVRenderProgress* progress);
    static KVRenderProgress* Installed();
};
