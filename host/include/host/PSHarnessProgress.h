#pragma once
// The host's progress panel: a small window with the document's name and a bar, shown in a modal
// session that the progress reports service. Where no display is available the panel keeps the
// progress without a window.

#include <cstdint>
#include <optional>
#include <string>

#include "ui/ModalSession.h"
#include "ui/Window.h"

// Where the bar stands after a report of `done` out of `total`, in 64 bits so that no report
// overflows: maximum total * 100, value done * 100 + percent, percent done * 100 / total (0 when
// total is not positive).
struct ProgressPosition {
    int64_t maximum = 0;
    int64_t value = 0;
    int64_t percent = 0;

    static ProgressPosition Of(int32_t done, int32_t total);
    // The report that fills the bar closes the panel.
    bool Complete() const { return percent > 99; }
};

class PSHarnessProgress {
public:
    // Builds the panel: a Qt window when a display is available.
    PSHarnessProgress();
    PSHarnessProgress(const PSHarnessProgress&) = delete;
    PSHarnessProgress& operator=(const PSHarnessProgress&) = delete;

    // Begins the panel's modal session (only a Qt window has one).
    void start();
    // Ends the modal session and closes the panel.
    void stop();
    bool IsRunning() const { return mProgressSession.has_value(); }

    // Moves the bar, then services the modal session once.
    void Show(const ProgressPosition& position);
    const ProgressPosition& Position() const { return position_; }
    void SetFileName(const std::string& name);

private:
    ui::Window panel_;
    ui::Control* fileName_ = nullptr;
    ui::Control* progress_ = nullptr;
    // Declared after the panel, so that the session ends before the panel goes.
    std::optional<ui::ModalSession> mProgressSession;
    ProgressPosition position_;
};
