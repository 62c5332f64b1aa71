#include "ui/Modal.h"

#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QWidget>

#include "platform/ModalSessionDepth.h"
#include "shared/LumakErrors.h"
#include "ui/Clock.h"
#include "ui/QtApplication.h"
#include "ui/TestScript.h"
#include "ui/Timer.h"

namespace ui {
namespace {

// How long a session's loop pauses when it has nothing to do.
constexpr long kIdleMilliseconds = 10;

struct Session {
    Window& window;
    bool stopped = false;
    int code = 0;
    bool unattendedAnswered = false;
    bool standingAnswered = false;
};

std::vector<Session*>& Sessions()
{
    static std::vector<Session*> sessions;
    return sessions;
}

// One step of a session nobody can answer: the window's unattended answer, once; a window that
// has none, or that the answer did not end, is aborted unless a timer is still to come.
void AnswerUnattended(Session& session)
{
    if (!session.unattendedAnswered && session.window.HasUnattendedAction()) {
        session.unattendedAnswered = true;
        session.window.Unattended();
        return;
    }
    if (Timer::SecondsToNextTimer() >= 0.0)
        return;
    LumakErrors::LogEntry("ui::runModal> nobody can answer the window %s; aborted\n",
                          session.window.NibName().c_str());
    session.stopped = true;
    session.code = kModalAbort;
}

bool& Unattended()
{
    static bool unattended = false;
    return unattended;
}

bool NobodyAnswers(const TestScript* script, bool qt)
{
    return script ? script->Finished() : !qt || Unattended();
}

// One turn of the loop; false when it found nothing to do.
bool Turn(Session& session, bool qt)
{
    if (qt)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (session.stopped)
        return true;
    if (Timer::FireDueTimers())
        return true;
    TestScript* script = CurrentTestScript();
    if (script && script->PlayNext(session.window))
        return true;
    if (script && script->Finished() && !session.standingAnswered) {
        session.standingAnswered = true;
        if (script->PlayStandingAnswer(session.window))
            return true;
    }
    if (!session.stopped && NobodyAnswers(script, qt))
        AnswerUnattended(session);
    return session.stopped;
}

// The session's window takes the application's input from the other windows. Qt changes the
// modality of a hidden window only; a window already shown keeps its own.
void MakeApplicationModal(Window& window)
{
    QWidget* widget = window.Widget();
    if (widget && !widget->isVisible())
        widget->setWindowModality(Qt::ApplicationModal);
}

class SessionScope {
public:
    explicit SessionScope(Session& session)
    {
        Sessions().push_back(&session);
        plat::EnterModalSession();
    }
    ~SessionScope()
    {
        plat::LeaveModalSession();
        Sessions().pop_back();
    }
    SessionScope(const SessionScope&) = delete;
    SessionScope& operator=(const SessionScope&) = delete;
};

} // namespace

int runModal(Window& window)
{
    Session session{window};
    SessionScope scope(session);
    MakeApplicationModal(window);
    window.MakeKeyAndOrderFront();
    const bool qt = window.IsQt();
    while (!session.stopped) {
        if (!Turn(session, qt))
            CurrentClock().Sleep(kIdleMilliseconds);
    }
    return session.code;
}

void stopModal(int code)
{
    if (Sessions().empty())
        return;
    Session& innermost = *Sessions().back();
    innermost.stopped = true;
    innermost.code = code;
}

void abortModal() { stopModal(kModalAbort); }

int RunningSessions() { return static_cast<int>(Sessions().size()); }

bool CanAnswerSessions() { return CurrentTestScript() != nullptr || (!Unattended() && UsesQt()); }

ScopedUnattendedSessions::ScopedUnattendedSessions() : previous_(Unattended()) { Unattended() = true; }

ScopedUnattendedSessions::~ScopedUnattendedSessions() { Unattended() = previous_; }

} // namespace ui
