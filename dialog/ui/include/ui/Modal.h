#pragma once
// Modal sessions of windows. Sessions nest: runModal answers the code given to stopModal, which
// takes effect once control is back in that session's loop, so the innermost session ends first.
// The session's loop handles the window's events (Qt), plays the test script's gestures and
// fires the timers that are due. A session nobody can answer (headless without a test script, or
// a test script played to its end) never waits: the window's unattended action answers it, and
// a window without one is aborted. Main thread only.

#include "ui/Window.h"

namespace ui {

inline constexpr int kModalAbort = -1000;

int runModal(Window& window);
// Ends the innermost session with the code; nothing outside a session.
void stopModal(int code);
// Ends the innermost session with kModalAbort.
void abortModal();
// How many sessions of this layer run now (the process's depth counts other sessions too).
int RunningSessions();

// True when a session can be answered: a Qt window a person can use, or a test script.
bool CanAnswerSessions();

// While one lives, nobody answers sessions even on a display (a test script still does): a run
// that must not wait for a person, such as a replay without a dialog.
class ScopedUnattendedSessions {
public:
    ScopedUnattendedSessions();
    ~ScopedUnattendedSessions();
    ScopedUnattendedSessions(const ScopedUnattendedSessions&) = delete;
    ScopedUnattendedSessions& operator=(const ScopedUnattendedSessions&) = delete;

private:
    bool previous_;
};

} // namespace ui
