/*
 * Blanks the variables that name a display, then reports progress and checks that no modal session
 * begins and no Qt application comes into being.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "host/PSEmulator.h"
#include "support/TestFiles.h"
#include "ui/ModalSession.h"
#include "ui/QtApplication.h"

namespace {

class RecordingRunner : public ui::ModalSessionRunner {
public:
    void Begin(QWidget&) override { ++begun; }
    void Service(QWidget&) override {}
    void End(QWidget&) override {}
    int begun = 0;
};

// Without any display the progress reports go on without a window and never wait.
TEST(ProgressWithoutDisplay, ReportsWithoutAWindow)
{
    kvtest::ScopedEnv display("DISPLAY", "");
    kvtest::ScopedEnv wayland("WAYLAND_DISPLAY", "");
    kvtest::ScopedEnv platform("QT_QPA_PLATFORM", "");
    RecordingRunner runner;
    ui::SetModalSessionRunner(&runner);

    EXPECT_FALSE(ui::DisplayAvailable());
    // The full report in the middle would close a panel, and the one after it would open a new
    // one; neither may happen here.
    PSEmulator::UpdateProgress(1, 4);
    PSEmulator::UpdateProgress(4, 4);
    PSEmulator::UpdateProgress(2, 4);
    PSEmulator::EndProgress();
    EXPECT_EQ(0, runner.begun);
    EXPECT_EQ(nullptr, QCoreApplication::instance());
    // The runner is a local object, so its registration has to go before it does.
    ui::SetModalSessionRunner(nullptr);
}

} // namespace
