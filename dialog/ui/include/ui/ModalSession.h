#pragma once
// Serviced modal sessions of host windows, run on the main thread without ever blocking: a session is begun,
// serviced now and then by the code that owns it, and ended. Every modal session of the edit
// plug-in and its host goes through here, so that tests can replace how sessions run. A serviced
// session counts in the process's modal-session depth, and servicing it fires the timers due.

class QWidget;

namespace ui {

class ModalSessionRunner {
public:
    virtual ~ModalSessionRunner() = default;
    // Shows the window modal to the application and returns at once.
    virtual void Begin(QWidget& window) = 0;
    // Handles the events that are pending and returns; never waits for new ones.
    virtual void Service(QWidget& window) = 0;
    // Closes the window.
    virtual void End(QWidget& window) = 0;
};

// The runner in use: Qt's unless a test put its own.
ModalSessionRunner& CurrentModalSessionRunner();
// Null puts Qt's runner back. The runner must outlive the sessions it begins.
void SetModalSessionRunner(ModalSessionRunner* runner);

// One modal session of a window, from construction to destruction.
class ModalSession {
public:
    explicit ModalSession(QWidget& window);
    ~ModalSession();
    ModalSession(const ModalSession&) = delete;
    ModalSession& operator=(const ModalSession&) = delete;

    void Service();

private:
    QWidget& window_;
    // The runner that began the session also ends it.
    ModalSessionRunner& runner_;
};

} // namespace ui
