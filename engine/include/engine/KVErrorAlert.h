#pragma once
// The error alert that the engine raises for the user (a preset that cannot be read, for
// example). The dialog installs its alert at start-up; until one is installed an alert is a
// no-op, so headless callers and tests run without a window. Main thread only.

class KVErrorAlert {
public:
    virtual ~KVErrorAlert() = default;

    // Shows the modal alert for `code`; answers the alert's modal result.
    virtual int DoAlert(long code) = 0;

    // Makes `alert` (kept by the caller; null removes it) the one Show() uses.
    static void Install(KVErrorAlert* alert);
    static KVErrorAlert* Installed();

    // Shows the installed alert for `code`; 0 when none is installed.
    static int Show(long code);
    // The alert for an engine result: nothing for 0 and -128 (cancelled), the out-of-memory
    // alert 16108 for 1002 and -108, any other code as it is. 0 when nothing is shown.
    static int ShowForLumakErr(int code);
};
