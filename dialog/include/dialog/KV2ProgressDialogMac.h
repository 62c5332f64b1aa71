#pragma once
// The progress window of KVProgressDialog: a percentage line, a bar and Cancel. Its modal
// session polls the job every second and ends on completion, an error or Cancel.

#include <memory>
#include <string>

#include "dialog/KVProgressDialog.h"
#include "ui/Timer.h"
#include "ui/Window.h"

inline constexpr int kKVProgressCanceled = 1007;

class KV2ProgressDialogMac {
public:
    // Null when the window cannot be loaded (a line on standard error says so).
    static std::unique_ptr<KV2ProgressDialogMac> initWithIdleProc(KVIdleProc idle, void* context);
    // Stops the timer and orders the window out.
    ~KV2ProgressDialogMac();

    ui::Window& window() { return *_window; }
    // Runs the window's modal session; its code (0 done, 1007 Cancel, or the job's error).
    int RunModal();

    void setProgress(double fraction);
    void onTimer();
    void onCancel();

    // The percentage line for a fraction, from the nib's format.
    std::string ProgressLine(double fraction) const;

private:
    KV2ProgressDialogMac(std::unique_ptr<ui::Window> window, KVIdleProc idle, void* context);
    void awakeFromNib();
    // Calls the job's idle procedure and shows the fraction.
    int Poll(double& fraction);

    std::unique_ptr<ui::Window> _window;
    ui::Control* _title;
    ui::Control* _progress;
    KVIdleProc _idleProc;
    void* _idleContext;
    std::string _progressText;
    std::unique_ptr<ui::Timer> _timer;
};
