/*
 * Keeps a window application-modal for as long as a ModalSession object lives, while the caller
 * goes on with its own work and calls Service regularly to handle events and fire due timers. The
 * window handling sits behind a runner that can be replaced.
 */
#include "ui/ModalSession.h"

#include <QCoreApplication>
#include <QWidget>

#include "platform/ModalSessionDepth.h"
#include "ui/Timer.h"

namespace ui {
namespace {

class QtModalSessionRunner final : public ModalSessionRunner {
public:
    void Begin(QWidget& window) override
    {
        // Set before show, because Qt does not change the modality of a visible window.
        window.setWindowModality(Qt::ApplicationModal);
        window.show();
        Service(window);
    }

    void Service(QWidget&) override { QCoreApplication::processEvents(QEventLoop::AllEvents); }

    void End(QWidget& window) override
    {
        window.hide();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
};

QtModalSessionRunner& QtRunner()
{
    static QtModalSessionRunner runner;
    return runner;
}

ModalSessionRunner* gRunner = nullptr;

} // namespace

ModalSessionRunner& CurrentModalSessionRunner() { return gRunner ? *gRunner : QtRunner(); }

// Null brings back the Qt runner. A running session keeps the runner it began with, which must
// outlive it.
void SetModalSessionRunner(ModalSessionRunner* runner) { gRunner = runner; }

ModalSession::ModalSession(QWidget& window) : window_(window), runner_(CurrentModalSessionRunner())
{
    plat::EnterModalSession();
    runner_.Begin(window_);
}

ModalSession::~ModalSession()
{
    runner_.End(window_);
    plat::LeaveModalSession();
}

void ModalSession::Service()
{
    runner_.Service(window_);
    Timer::FireDueTimers();
}

} // namespace ui
