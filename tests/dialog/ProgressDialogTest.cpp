// Waiting for a background job: the progress window opens only for a job that outlasts the
// delay, and the wait ends with the job's result, an error or Cancel. Timers, polls and sleeps all
// run on the test clock, so no case waits.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "DialogTestSupport.h"
#include "dialog/DialogNibs.h"
#include "dialog/KV2AcknowledgeDialog.h"
#include "dialog/KV2ProgressDialogMac.h"
#include "dialog/KVProgressDialog.h"
#include "dialog/LumakMessageHandler.h"
#include "dialog/LumakTimer.h"
#include "ui/Builders.h"
#include "ui/Modal.h"

namespace {

// A job that runs for `duration` seconds of the test clock and fails at `errorAt` when set.
struct JobDouble {
    ui::TestClock* clock = nullptr;
    double start = 0.0;
    double duration = 1.0;
    std::optional<double> errorAt;
    int error = 0;
    int calls = 0;

    // Progress comes from the test clock alone, so moving the clock moves the job. With duration
    // 10, 0.5 s after start it reports 0.05, and with errorAt 0.5 that same call already returns
    // the error.
    static int Idle(void* context, double* fraction)
    {
        auto& job = *static_cast<JobDouble*>(context);
        ++job.calls;
        const double elapsed = job.clock->Seconds() - job.start;
        *fraction = std::min(elapsed / job.duration, 1.0);
        return job.errorAt && elapsed >= *job.errorAt ? job.error : 0;
    }
};

// One row of the table. The delay counts in the same seconds as duration and errorAt, and expected
// is what RunDialog must return: 0 for a finished job, the job's own error, or the cancel code.
struct RunDialogCase {
    const char* name;
    long delay;
    double duration;
    std::optional<double> errorAt;
    bool pressCancel;
    bool windowFails;
    int expected;
    bool windowOpens;
};

class ProgressDialogTest : public ::testing::TestWithParam<RunDialogCase> {};

TEST_P(ProgressDialogTest, RunDialog)
{
    const RunDialogCase& row = GetParam();
    kvtest::ScriptedSession session;
    DialogNibs::Register();
    // Set for each row, on or off. The setting belongs to the dialog's name and not to this dialog
    // object, so it is switched off again at the end, and the checks between are EXPECTs that let
    // that line run.
    ui::SetBuilderFailsForTesting(DialogNibs::kProgressDialog, row.windowFails);
    // Queued before RunDialog, which does not return until the wait is over.
    if (row.pressCancel)
        session.script->Wait(1.5).Click("_cancel");
    // The members are filled in order: clock, start, duration, errorAt, error. Start is read after
    // the session has made its clock, so elapsed time begins at 0.
    JobDouble job{&session.clock, session.clock.Seconds(), row.duration, row.errorAt, 42};
    KVProgressDialog dialog;
    EXPECT_EQ(dialog.RunDialog(row.delay, JobDouble::Idle, &job), row.expected);
    // The window can still be asked for after the wait, so this tells a job that never needed one,
    // or whose window could not be built, from one that had it open.
    EXPECT_EQ(dialog.Window() != nullptr, row.windowOpens);
    ui::SetBuilderFailsForTesting(DialogNibs::kProgressDialog, false);
}

// A 3.5 s job outlasts the delay of 3, so its window opens although little work is left. An error
// at 0.5 comes back during the delay without a window, the same error at 4.5 from inside it. When
// the window cannot be built, the 20 s job is still polled to its end and returns 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressDialogTest,
    ::testing::Values(RunDialogCase{"DoneBeforeTheDelay", 3, 1.0, {}, false, false, 0, false},
                      RunDialogCase{"ErrorBeforeTheDelay", 3, 10.0, 0.5, false, false, 42, false},
                      RunDialogCase{"FirstTickSeesTheEnd", 3, 3.5, {}, false, false, 0, true},
                      RunDialogCase{"CancelBeforeTheEnd", 3, 100.0, {}, true, false, 1007, true},
                      RunDialogCase{"ErrorInTheWindow", 3, 100.0, 4.5, false, false, 42, true},
                      RunDialogCase{"LongDelayOnlyPolls", 1000, 10.0, {}, false, false, 0, false},
                      RunDialogCase{"NoWindowPollsToTheEnd", 3, 20.0, {}, false, true, 0, false}),
    [](const ::testing::TestParamInfo<RunDialogCase>& info) { return std::string(info.param.name); });

TEST(ProgressDialogWindow, ShowsTheRoundedPercentageAndIsOnScreenMidway)
{
    kvtest::ScriptedSession session;
    struct Fractions {
        // Values on both sides of a rounding step: 99.4 must read 99% and 99.6 must read 100%,
        // where cutting off the decimals would give 99% twice. The closing 1.0 ends the run, and
        // later calls would repeat it.
        double values[3] = {0.994, 0.996, 1.0};
        int call = 0;
        static int Idle(void* context, double* fraction)
        {
            auto& self = *static_cast<Fractions*>(context);
            *fraction = self.values[std::min(self.call++, 2)];
            return 0;
        }
    } fractions;
    std::vector<std::string> lines;
    // Both inspections are queued before RunModal. The first sees the title as the window opens,
    // the second a second later.
    session.script->Inspect([&](ui::Window& window) {
        lines.push_back(window.Outlet("_title")->Text());
        EXPECT_TRUE(kvtest::ShownOnScreen(window, "progress-dialog"));
    });
    session.script->Wait(1.0).Inspect([&](ui::Window& window) { lines.push_back(window.Outlet("_title")->Text()); });
    auto window = KV2ProgressDialogMac::initWithIdleProc(Fractions::Idle, &fractions);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->RunModal(), 0);
    // An ASSERT, since the checks below index both lines.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("99%"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("100%"), std::string::npos) << lines[1];
    EXPECT_EQ(window->ProgressLine(0.0).find("0%") != std::string::npos, true);
}

TEST(ProgressDialogWindow, EscapeCancels)
{
    kvtest::ScriptedSession session;
    session.script->Key("", ui::kKeyEscape);
    // A job of 100 s that reports no error, so that Escape is what ends the run.
    JobDouble job{&session.clock, session.clock.Seconds(), 100.0, {}, 0};
    auto window = KV2ProgressDialogMac::initWithIdleProc(JobDouble::Idle, &job);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->RunModal(), kKVProgressCanceled);
}

// A receiver counting its messages.
class Receiver : public LumakMessageHandler {
public:
    // Returns 1 so that a handled message differs from the 0 that Send answers for a receiver not
    // enabled. Value and extra must be 0 for the timer's messages and for a plain Send alike.
    long HandleMessage(int message, long value, double extra) override
    {
        messages.push_back(message);
        EXPECT_EQ(value, 0);
        EXPECT_EQ(extra, 0.0);
        return 1;
    }
    std::vector<int> messages;
};

TEST(LumakTimer, PostsItsMessageInsideSessionsOnlyUntilDisposed)
{
    kvtest::ScriptedSession session;
    Receiver receiver;
    // Send delivers nothing to a receiver that is not enabled, so this comes before the timer
    // starts.
    receiver.enabled = true;
    LumakTimer timer;
    EXPECT_EQ(timer.Init(0.2f, true, &receiver, 100), 0);
    // Long enough for five intervals of 0.2 s, none of which may post.
    session.clock.Advance(1.0);
    ui::Timer::FireDueTimers();
    EXPECT_TRUE(receiver.messages.empty()) << "outside a modal session nothing ticks";

    ui::RegisterBuilder("TimerHost", [](ui::Window& window) {
        window.Add(ui::ControlKind::Button, "done", "Done");
        return true;
    });
    auto window = ui::LoadNib("TimerHost");
    window->Outlet("done")->SetAction([](ui::Control&) { ui::stopModal(1); });
    size_t ticksBeforeDispose = 0;
    // By 0.5 s there were ticks at 0, 0.2 and 0.4, which makes three. After Dispose the session
    // stays open another second, time for five more, so a timer still running would show.
    session.script->Wait(0.5)
        .Inspect([&](ui::Window&) {
            ticksBeforeDispose = receiver.messages.size();
            timer.Dispose();
        })
        .Wait(1.0)
        .Click("done");
    ui::runModal(*window);
    EXPECT_EQ(ticksBeforeDispose, 3u) << "one at the start, then every 0.2 s";
    EXPECT_EQ(receiver.messages.size(), ticksBeforeDispose) << "nothing after Dispose";
    EXPECT_EQ(receiver.messages.front(), 100);
}

TEST(LumakMessageHandler, AReceiverNotEnabledAnswersZero)
{
    Receiver receiver;
    EXPECT_EQ(LumakMessageHandler::Send(&receiver, 5), 0);
    EXPECT_TRUE(receiver.messages.empty());
    receiver.enabled = true;
    EXPECT_EQ(LumakMessageHandler::Send(&receiver, 5), 1);
}

// Ends itself once it is the key window, without anyone answering, and is never seen.
TEST(AcknowledgeDialog, EndsItselfOnceKey)
{
    kvtest::ScriptedSession session;
    auto dialog = KV2AcknowledgeDialog::init();
    ASSERT_NE(dialog, nullptr);
    // No script answers this dialog: the 1 comes from the dialog itself, and the opacity of 0 is
    // what keeps it unseen.
    EXPECT_EQ(dialog->doModal(), 1);
    EXPECT_DOUBLE_EQ(dialog->window().Opacity(), 0.0);
    EXPECT_FALSE(dialog->window().IsVisible());
    EXPECT_EQ(DoAcknowledgeDialog(), 0);
}

} // namespace
