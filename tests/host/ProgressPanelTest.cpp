/*
 * Checks the arithmetic behind the progress bar and the life of the panel that shows it.
 * PSEmulator's progress calls are static, so the panel is shared state: CountingRunner stands
 * between the host and Qt's modal runner, forwards each call and records which window is open. The
 * fixture creates the Qt application once, installs a runner for each test and ends any progress
 * left over. The last test drives the same path from a loaded filter that never finishes its
 * report.
 */
#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include <QApplication>
#include <QProgressBar>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "ProgressProbe.h"
#include "host/HostErrors.h"
#include "host/PSEmulator.h"
#include "host/PSEntryPoint.h"
#include "host/PSHarnessProgress.h"
#include "host/PSPlugin.h"
#include "platform/ModalSessionDepth.h"
#include "support/TestFiles.h"
#include "ui/ModalSession.h"
#include "ui/QtApplication.h"

// Qt's font set-up keeps a fontconfig cache for the process's life, which the leak checker
// would report when the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

TEST(ProgressPosition, StaysInRangeAtTheExtremes)
{
    struct Case {
        int32_t done, total;
        int64_t maximum, value, percent;
    };
    // The maximum is total * 100 and the value is done * 100 plus the percentage, capped at the
    // maximum: 5 of 10 gives 500 + 50 = 550 of 1000, and 10 of 10 gives 1100, cut to 1000. The
    // percentage itself is not capped, so -5 of 10 stays -50 while the value stops at 0. A total
    // of zero or less makes all three 0. The products need 64 bits, as INT32_MAX * 100 shows.
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {5, 10, 1000, 550, 50},
        {10, 10, 1000, 1000, 100},
        {INT32_MAX, INT32_MAX, int64_t{INT32_MAX} * 100, int64_t{INT32_MAX} * 100, 100},
        {1, INT32_MAX, int64_t{INT32_MAX} * 100, 100, 0},
        {INT32_MAX - 1, INT32_MAX, int64_t{INT32_MAX} * 100, int64_t{INT32_MAX - 1} * 100 + 99, 99},
        {INT32_MAX, 1, 100, 100, int64_t{INT32_MAX} * 100},
        {-5, 10, 1000, 0, -50},
        {5, -10, 0, 0, 0},
        {INT32_MIN, INT32_MIN, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ProgressPosition position = ProgressPosition::Of(c.done, c.total);
        EXPECT_EQ(c.maximum, position.maximum) << c.done << "/" << c.total;
        EXPECT_EQ(c.value, position.value) << c.done << "/" << c.total;
        EXPECT_EQ(c.percent, position.percent) << c.done << "/" << c.total;
    }
    EXPECT_FALSE(ProgressPosition::Of(99, 100).Complete());
    EXPECT_TRUE(ProgressPosition::Of(100, 100).Complete());
}

// Runs sessions through Qt's runner and counts them.
class CountingRunner : public ui::ModalSessionRunner {
public:
    // The current runner is taken before this one is installed; the other way round it would
    // forward to itself without end.
    CountingRunner() : qt_(ui::CurrentModalSessionRunner()) { ui::SetModalSessionRunner(this); }
    ~CountingRunner() override { ui::SetModalSessionRunner(nullptr); }

    void Begin(QWidget& window) override
    {
        ++begun;
        window_ = &window;
        qt_.Begin(window);
    }
    void Service(QWidget& window) override
    {
        ++serviced;
        qt_.Service(window);
    }
    // Visibility is read only after Qt's runner has ended the session, since that call is what
    // should hide the window.
    void End(QWidget& window) override
    {
        ++ended;
        window_ = nullptr;
        qt_.End(window);
        hiddenAtEnd = !window.isVisible();
    }

    bool Open() const { return begun > ended; }
    QWidget* Panel() const { return window_; }
    // Null when no session is open, so tests assert on it before they use the bar.
    QProgressBar* Bar() const { return window_ ? window_->findChild<QProgressBar*>() : nullptr; }

    int begun = 0, serviced = 0, ended = 0;
    bool hiddenAtEnd = false;

private:
    ui::ModalSessionRunner& qt_;
    QWidget* window_ = nullptr;
};

class ProgressPanel : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The offscreen platform shows windows without a display.
        kvtest::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
        // Qt picks its platform when the application is created, so the variable has to be set
        // around this call.
        ASSERT_NE(nullptr, ui::EnsureApplication());
    }

    // Runs while the runner member still exists, so a panel left open by a failed test is closed
    // through it and does not leak into the next test.
    void TearDown() override { PSEmulator::EndProgress(); }

    // A one-pixel document, so that the filter record carries the progress procedure.
    void LoadDocument()
    {
        ImageInfo info;
        info.mode = plugInModeGrayScale;
        info.planes = 1;
        info.bytesPerPixel = 1;
        info.rowBytes = 1;
        info.bounds = {0, 0, 1, 1};
        const uint8_t pixel = 0;
        ASSERT_EQ(0, emulator.LoadPixels(info, &pixel, 1));
    }

    TestHost testHost = [] {
        TestHost host;
        host.inMemoryDocuments = true;
        return host;
    }();
    PSEmulator emulator{nullptr, testHost};
    CountingRunner runner;
};

TEST_F(ProgressPanel, OpensAtTheFirstReportAndClosesAtTheFull)
{
    // A report without a total still opens the panel; with its maximum at 0 the bar shows Qt's
    // busy state.
    PSEmulator::UpdateProgress(0, 0);
    ASSERT_TRUE(runner.Open());
    ASSERT_NE(nullptr, runner.Bar());
    // Shown on the screen and modal to the whole application from the first report on.
    QWidget* panel = runner.Panel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(panel, 60000));
    EXPECT_EQ(Qt::ApplicationModal, panel->windowModality());
    EXPECT_EQ(panel, QApplication::activeModalWidget());
    EXPECT_EQ(1, plat::ModalSessionDepth());
    EXPECT_EQ(0, runner.Bar()->maximum());
    EXPECT_EQ(0, runner.Bar()->value());

    PSEmulator::UpdateProgress(5, 10);
    EXPECT_EQ(1, runner.begun);
    EXPECT_EQ(1000, runner.Bar()->maximum());
    EXPECT_EQ(550, runner.Bar()->value());
    // Two reports have been made by now, and the session has to be serviced for each so that the
    // window stays responsive.
    EXPECT_GE(runner.serviced, 2);

    // From here on Bar() and Panel() answer null, because the full report ended the session.
    PSEmulator::UpdateProgress(10, 10);
    EXPECT_FALSE(runner.Open());
    EXPECT_EQ(1, runner.ended);
    EXPECT_TRUE(runner.hiddenAtEnd);
    EXPECT_EQ(nullptr, QApplication::activeModalWidget());
    EXPECT_EQ(0, plat::ModalSessionDepth());
}

TEST_F(ProgressPanel, ABarBeyondIntIsShownAtACoarserStep)
{
    // The position's maximum would be INT32_MAX * 100, more than QProgressBar's int can hold, so
    // only the ratio of value to maximum is checked.
    PSEmulator::UpdateProgress(INT32_MAX / 2, INT32_MAX);
    ASSERT_NE(nullptr, runner.Bar());
    EXPECT_LE(runner.Bar()->maximum(), INT_MAX);
    EXPECT_NEAR(0.5, double(runner.Bar()->value()) / runner.Bar()->maximum(), 0.01);
}

TEST_F(ProgressPanel, EndProgressClosesAnUnfinishedPanel)
{
    PSEmulator::UpdateProgress(3, 10);
    ASSERT_TRUE(runner.Open());
    PSEmulator::EndProgress();
    EXPECT_FALSE(runner.Open());
    // A second end without an open panel must do nothing, so the count stays at 1.
    PSEmulator::EndProgress();
    EXPECT_EQ(1, runner.ended);
}

TEST_F(ProgressPanel, EveryFilterRunClosesThePanelItOpened)
{
    LoadDocument();
    PSPlugin plugin(KV_PROGRESS_PROBE);
    const PSEntryPoint* entry =
        PSEntryPoint::FindFirst([](const PSEntryPoint& e) { return e.name == "Progress Probe"; });
    ASSERT_NE(nullptr, entry);
    for (const intptr_t mode : {kProgressProbeSucceeds, kProgressProbeCancels}) {
        // The probe reads this word to choose its outcome. In both cases it reports 1 of 4 and
        // stops, so the panel can close only if the host ends the progress after the run.
        emulator.pluginData = mode;
        const int begunBefore = runner.begun;
        const int16_t answer = emulator.CallFilterPlugin(entry, nullptr, nullptr, 0);
        EXPECT_EQ(mode == kProgressProbeCancels ? kHostErrFilterFailed : 0, answer);
        EXPECT_EQ(begunBefore + 1, runner.begun) << mode;
        EXPECT_FALSE(runner.Open()) << mode;
    }
}

} // namespace
