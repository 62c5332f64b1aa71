#include "ui/QtApplication.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#include "platform/GLDriverSettings.h"
#include "platform/ModifierKeys.h"
#include "platform/SystemInfo.h"

namespace ui {
namespace {

const char* Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Asks the X server itself, through the library Qt's X platform uses, loaded only for the check.
bool XDisplayAnswers(const char* display)
{
    void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    auto connect = reinterpret_cast<Connect>(dlsym(library, "xcb_connect"));
    auto hasError = reinterpret_cast<HasError>(dlsym(library, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<Disconnect>(dlsym(library, "xcb_disconnect"));
    // A server busy with other clients may refuse one connection: ask a few times.
    constexpr int kAttempts = 5;
    bool answers = false;
    for (int attempt = 0; connect && hasError && disconnect && !answers && attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            plat::SleepMilliseconds(20L << attempt);
        void* connection = connect(display, nullptr);
        answers = connection && hasError(connection) == 0;
        if (connection)
            disconnect(connection);
    }
    dlclose(library);
    return answers;
}

bool WaylandDisplayAnswers(const char* display)
{
    std::string path = display;
    if (path.front() != '/') {
        const char* runtime = Environment("XDG_RUNTIME_DIR");
        if (!runtime)
            return false;
        path = std::string(runtime) + "/" + display;
    }
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0)
        return false;
    const bool answers = connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(socketFd);
    return answers;
}

bool PlatformNeedsNoDisplay(const char* platform)
{
    return std::strncmp(platform, "offscreen", 9) == 0 || std::strncmp(platform, "minimal", 7) == 0;
}

bool DisplayAnswers()
{
    const char* platform = Environment("QT_QPA_PLATFORM");
    if (platform && PlatformNeedsNoDisplay(platform))
        return true;
    const bool wantsX = !platform || std::strncmp(platform, "xcb", 3) == 0;
    const bool wantsWayland = !platform || std::strncmp(platform, "wayland", 7) == 0;
    if (wantsX && Environment("DISPLAY") && XDisplayAnswers(Environment("DISPLAY")))
        return true;
    return wantsWayland && Environment("WAYLAND_DISPLAY") &&
           WaylandDisplayAnswers(Environment("WAYLAND_DISPLAY"));
}

// Every OpenGL context of the system is an EGL one, so Qt's GL panes on X must use EGL too (a
// setting the user made wins); the driver is set up before Qt opens a display.
void PrepareOpenGL()
{
    if (!Environment("QT_XCB_GL_INTEGRATION"))
        setenv("QT_XCB_GL_INTEGRATION", "xcb_egl", 1);
    plat::PrepareGLDriver();
}

uint32_t QtModifierKeys()
{
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    uint32_t keys = 0;
    // Qt names the Command key of the original platform Control. Option is Alt, and also Super
    // (Qt's Meta), since window managers take Alt-drags to move windows.
    if (held & Qt::ControlModifier)
        keys |= plat::kModifierCommand;
    if (held & Qt::ShiftModifier)
        keys |= plat::kModifierShift;
    if (held & (Qt::AltModifier | Qt::MetaModifier))
        keys |= plat::kModifierOption;
    return keys;
}

void QtBeep() { QApplication::beep(); }

QApplication* InstallSources(QApplication* application)
{
    static bool installed = false;
    if (application && !installed) {
        installed = true;
        plat::SetModifierKeySource(QtModifierKeys);
        plat::SetBeepSource(QtBeep);
    }
    return application;
}

} // namespace

bool DisplayAvailable() { return QApplication::instance() || DisplayAnswers(); }

QApplication* EnsureApplication()
{
    if (auto* existing = qobject_cast<QApplication*>(QApplication::instance()))
        return InstallSources(existing);
    // Another kind of application object (a core one) cannot show windows, and a second may not be made.
    if (QCoreApplication::instance() || !DisplayAvailable())
        return nullptr;
    // Qt keeps references to argc and argv for the application's whole life, which is the process's.
    static int argc = 1;
    static char name[] = "kestrovane";
    static char* argv[] = {name, nullptr};
    PrepareOpenGL();
    static QApplication* made = new QApplication(argc, argv);
    return InstallSources(made);
}

bool UsesQt() { return EnsureApplication() != nullptr; }

namespace {

void RaiseFrontWindow()
{
    QWidget* front = QApplication::activeModalWidget();
    if (!front)
        front = QApplication::activeWindow();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!front && window->isVisible())
            front = window;
    if (front) {
        front->raise();
        front->activateWindow();
    }
}

} // namespace

void RaiseFrontWindowSoon()
{
    // A queued call is the one safe way in from another thread: the main thread's loop runs it.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMetaObject::invokeMethod(application, RaiseFrontWindow, Qt::QueuedConnection);
}

} // namespace ui
