// The about box, the update check and the welcome page appear, modal, while their session runs,
// and leave nothing on the screen once answered.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QApplication>
#include <QWidget>

#include "DialogTestSupport.h"
#include "dialog/LumakToolbox.h"
#include "platform/ModalSessionDepth.h"
#include "support/TestFiles.h"
#include "ui/Modal.h"
#include "ui/QtApplication.h"

namespace {

// What the window looked like at the first gesture of its session.
struct Seen {
    bool inspected = false;
    bool visible = false;
    bool onScreen = false;
    bool qtModal = false;
    int modalDepth = 0;
    int sessions = 0;
};

bool AnyWindowVisible()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            return true;
    return false;
}

struct Case {
    const char* name;
    std::function<void()> show;
};

TEST(ToolboxWindows, AreShownModalWhileTheirSessionRunsAndHiddenAfter)
{
    ui::EnsureApplication();
    const std::string page = kvtest::MakeTempDir("welcome") + "/welcome.html";
    kvtest::WriteFileText(page, "<html><body><h1>Welcome</h1></body></html>");
    const std::string url = "file://" + page;
    const Case cases[] = {
        {"about-box", [] { LumakAboutProduct(nullptr, nullptr); }},
        {"update-check", [] { LumakCheckUpdate(nullptr, nullptr, true); }},
        {"welcome-page", [&url] { doWelcomeDialog("Welcome", true, url); }},
    };
    for (const Case& c : cases) {
        // The script has to be complete before c.show(), because that call returns only after the
        // session has ended. A new session and a new Seen for each case keep one window's findings
        // out of the next.
        kvtest::ScriptedSession session;
        Seen seen;
        session.script
            ->Inspect([&seen, &c](ui::Window& window) {
                seen.inspected = true;
                QWidget* widget = window.Widget();
                // Without Qt the window's own IsVisible() decides alone; with Qt its widget must
                // exist and be visible too, so a missing widget counts as a failure.
                seen.visible = window.IsVisible() && (!kvtest::ExpectsQt() || (widget && widget->isVisible()));
                seen.qtModal = !kvtest::ExpectsQt() || (widget && QApplication::activeModalWidget() == widget);
                seen.onScreen = kvtest::ShownOnScreen(window, std::string("toolbox-") + c.name);
                seen.modalDepth = plat::ModalSessionDepth();
                seen.sessions = ui::RunningSessions();
            })
            .Click("_ok");
        c.show();
        // This one is fatal: if the Inspect step never ran, the other fields still hold their
        // defaults and their failures would say nothing about the window.
        ASSERT_TRUE(seen.inspected) << c.name;
        EXPECT_TRUE(seen.visible) << c.name;
        EXPECT_TRUE(seen.onScreen) << c.name;
        EXPECT_TRUE(seen.qtModal) << c.name;
        EXPECT_EQ(1, seen.modalDepth) << c.name;
        EXPECT_EQ(1, seen.sessions) << c.name;
        // The depth and the session count were both 1 inside the session. Back at 0 here, they
        // show that c.show() ended what it began, so the next case starts even.
        EXPECT_EQ(0, plat::ModalSessionDepth()) << c.name;
        EXPECT_EQ(0, ui::RunningSessions()) << c.name;
        EXPECT_FALSE(AnyWindowVisible()) << c.name;
    }
}

} // namespace
