#pragma once
// What the dialog tests share: the backend a test binary runs on, a test script whose gestures
// reach that backend (input events on real widgets under Qt), and the screen probe of Qt windows.

#include <memory>
#include <string>

#include <QImage>

#include "ui/Clock.h"
#include "ui/TestScript.h"
#include "ui/Window.h"

namespace kvtest {

// True in the binaries that run on an X display: those check the Qt backend and the screen.
bool ExpectsQt();

// A script played by the backend of this binary.
std::unique_ptr<ui::TestScript> MakeScript();

// The picture of the window as the X server shows it, written to <build>/screenshots/<name>.png:
// true when the window is mapped and its picture is not blank (several colours, some dark
// pixels such as text). Headless: true without looking.
bool ShownOnScreen(ui::Window& window, const std::string& name);
// The picture of the window as the X server shows it, also written as above; null headless or
// when the window is not mapped.
QImage ScreenPicture(ui::Window& window, const std::string& name);

// Waits until the window is the main window, which the X server's focus makes it under Qt (at
// once headless); false when it never became main.
bool BecomesMain(ui::Window& window);

// Installs a test clock and a script for the scope of a test.
class ScriptedSession {
public:
    ScriptedSession() : script(MakeScript()), clockScope_(clock), scriptScope_(*script) {}

    ui::TestClock clock;
    std::unique_ptr<ui::TestScript> script;

private:
    ui::ScopedClock clockScope_;
    ui::ScopedTestScript scriptScope_;
};

} // namespace kvtest
