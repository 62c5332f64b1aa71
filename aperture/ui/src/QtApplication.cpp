#include "ui/QtApplication.h"

#include <cstdlib>

#include <QApplication>

#include "platform/GLDriverSettings.h"

namespace ui {
namespace {

bool EnvironmentSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Every OpenGL context of the system is an EGL one, so Qt's GL panes on X must use EGL too (a
// setting the user made wins); the driver is set up before Qt opens a display.
void PrepareOpenGL()
{
    if (!EnvironmentSet("QT_XCB_GL_INTEGRATION"))
        setenv("QT_XCB_GL_INTEGRATION", "xcb_egl", 1);
    plat::PrepareGLDriver();
}

} // namespace

bool DisplayAvailable()
{
    return QApplication::instance() || EnvironmentSet("QT_QPA_PLATFORM") || EnvironmentSet("DISPLAY") ||
           EnvironmentSet("WAYLAND_DISPLAY");
}

QApplication* EnsureApplication()
{
    if (auto* existing = qobject_cast<QApplication*>(QApplication::instance()))
        return existing;
    // Another kind of application object (a core one) cannot show windows, and a second may not be made.
    if (QCoreApplication::instance() || !DisplayAvailable())
        return nullptr;
    // Qt keeps references to argc and argv for the application's whole life, which is the process's.
    static int argc = 1;
    static char name[] = "kestrovane";
    static char* argv[] = {name, nullptr};
    PrepareOpenGL();
    static QApplication* made = new QApplication(argc, argv);
    return made;
}

} // namespace ui
