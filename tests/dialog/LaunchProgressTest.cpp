// The launch progress window as the launch sequence drives it, with the dialog's real window.

#include <gtest/gtest.h>

#include <string>

#include "DialogTestSupport.h"
#include "dialog/DialogNibs.h"
#include "dialog/KV2LaunchProgressMac.h"
#include "dialog/KVFilterDialogServices.h"
#include "engine/KVRenderProgress.h"
#include "launch/KVDialogControllerSeam.h"
#include "launch/KVLaunchProgress.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"
#include "support/TestFiles.h"
#include "ui/Builders.h"

namespace {

// Drives KVLaunchProgress through its static calls and checks the real window that comes out. The
// fixture installs services that remember the window they hand over and a controller that counts
// BringToFront, so a test sees both the window's state and whether the dialog was brought forward.
// KVLaunchProgress keeps its flag and controller in statics, so SetUp and TearDown set and clear
// them around each test.
class ControllerDouble : public KVDialogControllerSeam {
public:
    void SetModel(KVMainDialogModel*) override {}
    int Init() override { return 0; }
    int Run() override { return 1; }
    int RunAutoPilot() override { return 0; }
    void BringToFront() override { ++broughtToFront; }
    int broughtToFront = 0;
};

// The window KVLaunchProgress holds, reached through the services that made it.
class RecordingServices : public KVFilterDialogServices {
public:
    std::unique_ptr<KVLaunchProgressWindow> NewLaunchProgressWindow() override
    {
        auto window = KV2LaunchProgressMac::Create();
        // The raw pointer is taken before the return gives ownership to the caller.
        last = window.get();
        return window;
    }
    // Not owned: it dangles once the window is destroyed, so tests read it only while the window
    // is held. Still null means that no window was ever asked for.
    KV2LaunchProgressMac* last = nullptr;
};

class LaunchProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An event found in the log afterwards then comes from this test.
        LumakErrors::ClearErrorLog();
        KVDialogServices::Install(&services_);
        KVLaunchProgress::m_dontShow = false;
        KVLaunchProgress::m_controller = &controller_;
    }
    void TearDown() override
    {
        // Hide comes first because it may call the controller, which must still be set at that
        // point.
        KVLaunchProgress::Hide();
        KVLaunchProgress::m_controller = nullptr;
        KVDialogServices::Install(nullptr);
        // The forced failure is global and would reach later tests; clearing it here also covers a
        // test that stopped at an ASSERT.
        ui::SetBuilderFailsForTesting(DialogNibs::kLaunchProgress, false);
    }

    RecordingServices services_;
    ControllerDouble controller_;
};

TEST_F(LaunchProgressTest, ShowsItsTextAtTheStatusLevelAndHidesBringingTheDialogForward)
{
    ASSERT_EQ(KVLaunchProgress::Show(), 0);
    ASSERT_NE(services_.last, nullptr);
    ui::Window& window = services_.last->window();
    EXPECT_TRUE(window.IsVisible());
    EXPECT_TRUE(window.IsKey());
    EXPECT_EQ(window.Level(), ui::WindowLevel::Status);
    EXPECT_DOUBLE_EQ(window.Opacity(), 0.99);
    EXPECT_EQ(KVLaunchProgress::SetMessage("Starting Kestrovane 2…"), 0);
    EXPECT_EQ(window.Outlet("_text")->Text(), "Starting Kestrovane 2…");
    // Drawn at once: on the screen before any event loop runs.
    EXPECT_TRUE(kvtest::ShownOnScreen(window, "launch-progress"));
    EXPECT_EQ(KVLaunchProgress::MoveBack(), 0);
    EXPECT_EQ(window.Level(), ui::WindowLevel::Normal);
    EXPECT_EQ(KVLaunchProgress::Hide(), 0);
    EXPECT_FALSE(KVLaunchProgress::IsShown());
    EXPECT_EQ(controller_.broughtToFront, 1);
}

// The compositor's building steps reach this window while the dialog's services are installed.
TEST_F(LaunchProgressTest, TheEngineReportsInTheWindowWhileTheServicesAreInstalled)
{
    KVRenderProgress* progress = KVRenderProgress::Installed();
    ASSERT_NE(progress, nullptr);
    ASSERT_EQ(progress->Create(), 0);
    // IsShown is already true after Create, although the window is not yet visible: it tells that
    // a window is held, not that it can be seen.
    EXPECT_TRUE(KVLaunchProgress::IsShown());
    ASSERT_NE(services_.last, nullptr);
    EXPECT_FALSE(services_.last->window().IsVisible());
    ASSERT_EQ(progress->Show(), 0);
    EXPECT_TRUE(services_.last->window().IsVisible());
    EXPECT_EQ(progress->SetMessage("Caching the current layer"), 0);
    EXPECT_EQ(services_.last->window().Outlet("_text")->Text(), "Caching the current layer");
    EXPECT_EQ(progress->Hide(), 0);
    EXPECT_FALSE(KVLaunchProgress::IsShown());
    EXPECT_EQ(controller_.broughtToFront, 1);
    // The engine's progress goes away together with the services; TearDown then installs null a
    // second time.
    KVDialogServices::Install(nullptr);
    EXPECT_EQ(KVRenderProgress::Installed(), nullptr);
}

TEST_F(LaunchProgressTest, HideWithoutAWindowDoesNothing)
{
    EXPECT_EQ(KVLaunchProgress::Hide(), 0);
    // The controller is set, so a count of 0 shows that Hide leaves the dialog alone when there
    // was no window.
    EXPECT_EQ(controller_.broughtToFront, 0);
}

TEST_F(LaunchProgressTest, DontShowKeepsEveryWindowAway)
{
    KVLaunchProgress::m_dontShow = true;
    EXPECT_EQ(KVLaunchProgress::Show(), 0);
    // Show reports success without having asked the services for a window, and SetMessage below
    // succeeds with none.
    EXPECT_EQ(services_.last, nullptr);
    EXPECT_EQ(KVLaunchProgress::SetMessage("text"), 0);
    KVLaunchProgress::m_dontShow = false;
}

TEST_F(LaunchProgressTest, AnEmptyMessageIsRefusedAndTheTextKept)
{
    ASSERT_EQ(KVLaunchProgress::Show(), 0);
    KVLaunchProgress::SetMessage("kept");
    // Empty and null get the same error, and neither touches the text set before.
    EXPECT_EQ(KVLaunchProgress::SetMessage(""), kLumakErrParam);
    EXPECT_EQ(KVLaunchProgress::SetMessage(nullptr), kLumakErrParam);
    EXPECT_EQ(services_.last->window().Outlet("_text")->Text(), "kept");
}

TEST_F(LaunchProgressTest, AWindowThatCannotBeLoadedIsLoggedAnd1002)
{
    ui::SetBuilderFailsForTesting(DialogNibs::kLaunchProgress, true);
    EXPECT_EQ(KVLaunchProgress::Show(), kLumakErrOutOfMemory);
    EXPECT_FALSE(KVLaunchProgress::IsShown());
    EXPECT_NE(kvtest::ReadFileText(LumakErrors::LogPath()).find("Event (1002)"), std::string::npos);
}

TEST_F(LaunchProgressTest, DestroyForgetsTheWindow)
{
    ASSERT_EQ(KVLaunchProgress::Show(), 0);
    EXPECT_EQ(KVLaunchProgress::Destroy(), 0);
    EXPECT_FALSE(KVLaunchProgress::IsShown());
    // Unlike Hide, Destroy drops the window without bringing the dialog forward.
    EXPECT_EQ(controller_.broughtToFront, 0);
}

} // namespace
