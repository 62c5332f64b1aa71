/*
 * Serves script requests under an application name until SIGTERM or SIGINT arrives. Run builds a
 * chain in which each part leans on earlier ones: application object, signal watcher, host,
 * plug-ins, script engine, request handler, server. Requests then reach the handler, which drives
 * the engine, while the event loop runs. A quit signal ends the loop, and the parts are taken down
 * from the server backwards.
 */
#include "editor/EditorServe.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/signalfd.h>
#include <unistd.h>

#include "editor/EditorHost.h"
#include "editor/EditorPlugins.h"
#include "editor/EditorRequestHandler.h"
#include "editor/EditorRunOptions.h"
#include "editor/EditorScriptEngine.h"
#include "platform/Workspace.h"
#include "shared/LumakErrors.h"
#include "ui/QtApplication.h"

namespace kveditor {

namespace {

// Blocking and reading share this one set: a signal that is read but not blocked would still take
// its default action and end the process.
sigset_t QuitSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

// SIGTERM and SIGINT end the event loop. They are blocked before any thread is made, so that none
// takes them, and read from a descriptor the loop watches.
class QuitSignals {
public:
    static void Block()
    {
        const sigset_t set = QuitSignalSet();
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
    }

    // After the application object.
    QuitSignals()
    {
        const sigset_t set = QuitSignalSet();
        descriptor_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
        // Leaves the notifier null, which Watching reports and Run turns into a failed start.
        if (descriptor_ < 0)
            return;
        // A socket notifier needs the event dispatcher that comes with the application object.
        notifier_ = std::make_unique<QSocketNotifier>(descriptor_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            signalfd_siginfo received{};
            // Empties the descriptor, since the notifier would fire again for signals left unread.
            // The loop ends because the descriptor is non-blocking: with nothing left, read fails
            // instead of waiting.
            while (read(descriptor_, &received, sizeof received) == sizeof received)
                LumakErrors::LogEntry("kveditor serve> signal %u: quitting\n", received.ssi_signo);
            QCoreApplication::quit();
        });
    }
    ~QuitSignals()
    {
        // The notifier goes first, so that it never watches a closed descriptor or a number that
        // has been given out again.
        notifier_.reset();
        if (descriptor_ >= 0)
            close(descriptor_);
    }
    // A copy would close the same descriptor twice, and the connected lambda holds this object's
    // address.
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    bool Watching() const { return notifier_ != nullptr; }

private:
    int descriptor_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

int Failed(const std::string& why)
{
    std::fprintf(stderr, "kveditor: %s\n", why.c_str());
    LumakErrors::LogEntry("kveditor serve> %s\n", why.c_str());
    return 1;
}

} // namespace

// Returns the process's exit status: 0 after a quit signal, 1 when the watcher or the server
// cannot start.
int EditorServe::Run(int& argc, char** argv, const std::string& applicationName, const std::string& pluginFolder)
{
    QuitSignals::Block();
    // Stays empty when a windowed application could be had. Declared before the signal watcher, so
    // it outlives the notifier.
    std::unique_ptr<QCoreApplication> core;
    if (!ui::EnsureApplication())
        core = std::make_unique<QCoreApplication>(argc, argv);
    const QuitSignals quitSignals;
    if (!quitSignals.Watching())
        return Failed("cannot watch for the quit signals");

    const EditorRunOptions defaults;
    EditorHost host(::TestHost{.moreSuites = true, .hostVersion = defaults.hostVersion, .hostName = ""});
    const EditorPlugins plugins(pluginFolder);
    // A missing plug-in is logged but does not stop the start: scripts can still open files.
    if (!EditorPlugins::AutomationEntry())
        LumakErrors::LogEntry("kveditor serve> no Kestrovane 2 automation plug-in in \"%s\"\n", pluginFolder.c_str());
    EditorScriptEngine engine(host);
    EditorRequestHandler handler(engine);
    std::string error;
    std::unique_ptr<plat::RequestServer> server = plat::RequestServer::Start(
        {kBundleIdentifier, applicationName, "", 0, ""},
        [&handler](const plat::WorkspaceRequest& request) { return handler.Handle(request); }, &error);
    if (!server)
        return Failed("cannot serve as \"" + applicationName + "\": " + error);
    server->SetActivationAction(ui::RaiseFrontWindowSoon);
    LumakErrors::LogEntry("kveditor serve> serving as \"%s\"\n", applicationName.c_str());
    QCoreApplication::exec();
    // The handler is stopped while the server still exists, and the server goes before the handler
    // its callback refers to.
    handler.Stop();
    server.reset();
    return 0;
}

} // namespace kveditor
