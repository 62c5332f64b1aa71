// The editor's answers to its request server, in-process: scripts handed from the server's thread
// to the main thread's event loop, one at a time, and the test switches of programs that drive it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <future>
#include <string>

#include "editor/EditorHost.h"
#include "editor/EditorRequestHandler.h"
#include "editor/EditorScriptEngine.h"
#include "platform/ScriptRunner.h"
#include "support/TestFiles.h"

namespace {

using kveditor::EditorRequestHandler;
using plat::WorkspaceReply;
using plat::WorkspaceRequest;

// Drives EditorRequestHandler as its server would: Send calls Handle on a second thread while the
// test's own thread runs a Qt event loop, where the script is evaluated. The reply comes back
// through a future that a timer polls, and its arrival ends the loop. The tests cover a script's
// value, its errors, the environment switches that make scripts fail or wait, and stopping while a
// request is pending.
const WorkspaceRequest kScript{std::string(plat::kJavaScriptVerb), "var n = 40; n + 2"};

class EditorRequestHandlerTest : public ::testing::Test {
protected:
    // Qt's event loop needs an application object, and that object keeps references to argc and
    // argv, so they are static and outlive this function. An existing instance is reused, as a
    // process may have only one.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_editor_serve";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    // Sends the request from a thread of its own, as the server does, while this thread's event
    // loop runs; `whileWaiting` runs on this thread once the loop is going.
    WorkspaceReply Send(const WorkspaceRequest& request, std::function<void()> whileWaiting = {})
    {
        // The async policy matters: a deferred call would never report ready, and the loop below
        // would not end.
        std::future<WorkspaceReply> reply =
            std::async(std::launch::async, [this, request] { return handler_.Handle(request); });
        QEventLoop loop;
        QTimer poll;
        // Waiting on the future directly would block the thread that has to run the script, and
        // neither side could go on. The poll looks without waiting and leaves the loop running
        // between looks.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                loop.quit();
        });
        poll.start(5);
        if (whileWaiting)
            QTimer::singleShot(50, whileWaiting);
        loop.exec();
        return reply.get();
    }

    // Each member is built from the one before it, so the order of declaration counts; destruction
    // runs backwards, handler first.
    kveditor::EditorHost host_{TestHost{.moreSuites = true}};
    kveditor::EditorScriptEngine engine_{host_};
    EditorRequestHandler handler_{engine_};
};

TEST_F(EditorRequestHandlerTest, AScriptRunsOnTheMainThreadAndItsValueIsTheReply)
{
    const WorkspaceReply reply = Send(kScript);
    EXPECT_TRUE(reply.succeeded);
    EXPECT_EQ(reply.text, "42");

    const WorkspaceReply thrown = Send({std::string(plat::kJavaScriptVerb), "throw new Error('no way')"});
    EXPECT_FALSE(thrown.succeeded);
    EXPECT_NE(thrown.text.find("no way"), std::string::npos) << thrown.text;

    const WorkspaceReply other = Send({"print", "1"});
    EXPECT_FALSE(other.succeeded);
    EXPECT_NE(other.text.find("\"print\""), std::string::npos) << other.text;
}

TEST_F(EditorRequestHandlerTest, TheFailSwitchFailsEveryScript)
{
    // The handler already exists when the variable is set, so the switch has to be read for a
    // request and not at construction.
    const kvtest::ScopedEnv fail("KVEDITOR_TEST_FAIL_SCRIPTS", "1");
    const WorkspaceReply reply = Send(kScript);
    EXPECT_FALSE(reply.succeeded);
    EXPECT_NE(reply.text.find("KVEDITOR_TEST_FAIL_SCRIPTS"), std::string::npos) << reply.text;
}

TEST_F(EditorRequestHandlerTest, TheHangSwitchDelaysTheScript)
{
    const kvtest::ScopedEnv hang("KVEDITOR_TEST_HANG_SECONDS", "1");
    const auto start = std::chrono::steady_clock::now();
    const WorkspaceReply reply = Send(kScript);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(reply.succeeded);
    EXPECT_EQ(reply.text, "42");
}

TEST_F(EditorRequestHandlerTest, StoppingLetsAHangingRequestGoWithoutRunningIt)
{
    const kvtest::ScopedEnv hang("KVEDITOR_TEST_HANG_SECONDS", "600");
    // With a wait of 600 seconds, a prompt reply can only come from Stop, which runs on the main
    // thread 50 ms after the timer is set.
    const WorkspaceReply reply = Send({std::string(plat::kJavaScriptVerb), "var ran = true"}, [this] { handler_.Stop(); });
    EXPECT_FALSE(reply.succeeded);
    EXPECT_NE(reply.text.find("quitting"), std::string::npos) << reply.text;
    // Evaluated on the engine directly, since the handler has been stopped. typeof gives
    // "undefined" for a name never declared; had the script run, it would give "boolean".
    EXPECT_EQ(engine_.Evaluate("typeof ran").text, "undefined");
}

} // namespace
