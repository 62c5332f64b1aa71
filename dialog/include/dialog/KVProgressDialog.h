#pragma once
// Waits for a background job (the lens-blur render of the final image), opening a modal progress
// window with a Cancel button only when the job outlasts a delay. Main thread only.

#include <memory>

class KV2ProgressDialogMac;

// Writes the fraction done (0.0 to 1.0) and answers 0 while all is well, else an error code.
using KVIdleProc = int (*)(void* context, double* fraction);

class KVProgressDialog {
public:
    // Records the start time, in whole seconds of the window layer's clock.
    KVProgressDialog();
    ~KVProgressDialog();
    KVProgressDialog(const KVProgressDialog&) = delete;
    KVProgressDialog& operator=(const KVProgressDialog&) = delete;

    // 0 when the job finished, 1007 when the user pressed Cancel, or the idle procedure's first
    // non-zero answer. Where no window can be opened or nobody can answer one, polls to the end.
    int RunDialog(long delaySeconds, KVIdleProc idle, void* context);

    // The window, once opened; null before.
    KV2ProgressDialogMac* Window() const { return window_.get(); }

private:
    long startTime_;
    std::unique_ptr<KV2ProgressDialogMac> window_;
};
