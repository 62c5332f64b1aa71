// The dialog's timers by the build's rule and the host's application class.

#include <gtest/gtest.h>

#include "dialog/KV2TimerMac.h"
#include "photoshop/KVPhotoshopFilterBuild.h"
#include "platform/HostApplication.h"
#include "platform/ModalSessionDepth.h"
#include "shared/KVFilterBuild.h"
#include "ui/Clock.h"
#include "ui/Timer.h"

namespace {

class TimerRuleTest : public testing::Test {
protected:
    void TearDown() override
    {
        KVFilterBuild::Install(editPlugin_);
        plat::SetApplicationClassName("");
    }
    // Bound when the fixture is made, before the test installs another build, so TearDown can put
    // this one back for later tests.
    const KVFilterBuild& editPlugin_ = KVFilterBuild::Current();
};

TEST_F(TimerRuleTest, OnlyThePlainApplicationClassRunsTheEditorsTimersInEveryLoop)
{
    struct Row {
        bool editorBuild;
        const char* applicationClass;
        bool ticksOutsideSessions;
    };
    // The class name must match in full: "NSApplicationX" and an empty name do not count, and
    // without the editor's build even the right name changes nothing.
    const Row rows[] = {
        {true, "NSApplication", true},     {true, "kveditor", false},  {true, "NSApplicationX", false},
        {true, "", false},                 {false, "NSApplication", false}, {false, "kveditor", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.editorBuild << " " << row.applicationClass);
        KVFilterBuild::Install(row.editorBuild ? KVPhotoshopFilterBuild() : editPlugin_);
        plat::SetApplicationClassName(row.applicationClass);
        ui::TestClock clock;
        ui::ScopedClock scope(clock);
        int ticks = 0;
        auto timer = KV2TimerMac::scheduledTimer(0.25, true, [&] { ++ticks; });
        // 0.3 s passes the 0.25 s interval once, so a running timer ticks exactly once.
        clock.Advance(0.3);
        ui::Timer::FireDueTimers();
        EXPECT_EQ(ticks, row.ticksOutsideSessions ? 1 : 0);
        // Inside a modal session every timer ticks.
        plat::EnterModalSession();
        // At 0.6 s the mark at 0.5 has passed. A timer held back outside the session still gives
        // one tick here, not two: what it missed is not made up.
        clock.Advance(0.3);
        ui::Timer::FireDueTimers();
        // Left again within the row, so the next row starts outside a session.
        plat::LeaveModalSession();
        EXPECT_EQ(ticks, row.ticksOutsideSessions ? 2 : 1);
    }
}

} // namespace
