#pragma once
// The small floating window shown while the filter starts, as the dialog supplies it through
// KVDialogServices. KVLaunchProgress owns the one instance and decides when it exists.

class KVLaunchProgressWindow {
public:
    virtual ~KVLaunchProgressWindow() = default;

    // Raises the window to the status level and makes it key and front.
    virtual void Show() = 0;
    // Lowers the window to the normal level.
    virtual void MoveBack() = 0;
    // Shows a non-empty UTF-8 text: 0, else a code already logged.
    virtual int SetMessage(const char* text) = 0;
    // Orders the window out; the window is deleted right after.
    virtual void Close() = 0;
};
