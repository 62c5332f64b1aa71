/*
 * Serves script requests by evaluating each script on the thread that mainThread_ belongs to. A
 * request from another thread queues its script there and waits. One mutex guards the stop flag
 * and the pending results, and one condition variable wakes waiters both for a finished script and
 * for Stop.
 */
#include "editor/EditorRequestHandler.h"

#include <QThread>

#include <chrono>
#include <memory>

#include "editor/EditorScriptEngine.h"
#include "editor/EditorTestSwitches.h"
#include "platform/ScriptRunner.h"
#include "shared/LumakErrors.h"

namespace kveditor {

namespace {

plat::WorkspaceReply Failed(const std::string& why)
{
    LumakErrors::LogEntry("kveditor serve> %s\n", why.c_str());
    return {false, why};
}

} // namespace

EditorRequestHandler::EditorRequestHandler(EditorScriptEngine& engine) : engine_(engine) {}

EditorRequestHandler::~EditorRequestHandler() { Stop(); }

void EditorRequestHandler::Stop()
{
    // The flag is set under the mutex so that a waiter cannot miss it between testing its
    // condition and going to sleep.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
}

plat::WorkspaceReply EditorRequestHandler::Handle(const plat::WorkspaceRequest& request)
{
    if (request.verb != plat::kJavaScriptVerb)
        return Failed("the request \"" + request.verb + "\" is not understood");
    const EditorTestSwitches switches = EditorTestSwitches::FromEnvironment();
    if (switches.hangSeconds > 0) {
        std::unique_lock lock(mutex_);
        // Stop ends this wait early, so a simulated hang does not hold up quitting.
        changed_.wait_for(lock, std::chrono::seconds(switches.hangSeconds), [this] { return stopping_; });
    }
    if (switches.failScripts)
        return Failed("the script failed: scripts fail by request (KVEDITOR_TEST_FAIL_SCRIPTS)");
    return RunOnMainThread(request.body);
}

plat::WorkspaceReply EditorRequestHandler::RunOnMainThread(const std::string& script)
{
    // Queuing to the own thread and then waiting would deadlock, so the script is evaluated
    // directly.
    if (QThread::currentThread() == mainThread_.thread()) {
        const EditorScriptEngine::Result result = engine_.Evaluate(script);
        return result.succeeded ? plat::WorkspaceReply{true, result.text} : Failed("the script failed: " + result.text);
    }
    struct Pending {
        bool done = false;
        EditorScriptEngine::Result result;
    };
    // Shared with the queued call, which may still run after a stop has made this function return.
    const auto pending = std::make_shared<Pending>();
    {
        const std::lock_guard lock(mutex_);
        if (stopping_)
            return Failed("the editor is quitting");
    }
    QMetaObject::invokeMethod(
        &mainThread_,
        [this, pending, script] {
            // Evaluated without the mutex, so Stop can take it while a script is running.
            EditorScriptEngine::Result result = engine_.Evaluate(script);
            const std::lock_guard lock(mutex_);
            pending->result = std::move(result);
            pending->done = true;
            changed_.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return pending->done || stopping_; });
    // Testing `done` instead of the stop flag lets a script that finished in time still give its
    // result.
    if (!pending->done)
        return Failed("the editor quit before the script ran");
    if (!pending->result.succeeded)
        return Failed("the script failed: " + pending->result.text);
    return {true, pending->result.text};
}

} // namespace kveditor
