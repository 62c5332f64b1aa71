// The image editor's run step over a real session domain and running-application entry, as the
// conduit writes them, with a recording controller and launch progress window installed through
// the dialog services.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/KVMainDialogModel.h"
#include "launch/DoMainDialog.h"
#include "launch/DoWelcome.h"
#include "launch/KVDialogServices.h"
#include "launch/KVLaunchProgress.h"
#include "launch/RunMainDialog.h"
#include "photoshop/KVConduitLaunch.h"
#include "platform/HostApplication.h"
#include "platform/PropertyList.h"
#include "platform/RunningApplications.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/KVSessionPrefs.h"
#include "shared/LumakResultCodes.h"
#include "support/TestFiles.h"

namespace {

constexpr plat::HostWindowID kHostWindow = 7;

// Shared by reference between the controller, the progress window and the services, so calls from
// different objects land in one list in the order in which they happened.
struct Recording {
    std::vector<std::string> calls;
    // What the next Init answers; a non-zero value makes the launch fail at that step.
    int initResult = 0;
    // This and the next flag are copied while the controller runs, since the launch may change the
    // globals again before it returns.
    bool loadsPersistentValuesAtRun = false;
    bool welcomeDisabledAtRun = false;
};

class RecordingController : public KVDialogControllerSeam {
public:
    explicit RecordingController(Recording& recording) : recording_(recording) {}
    void SetModel(KVMainDialogModel*) override { recording_.calls.push_back("SetModel"); }
    int Init() override
    {
        recording_.calls.push_back("Init");
        return recording_.initResult;
    }
    int Run() override { return Ran("Run", kKVDialogApplied); }
    int RunAutoPilot() override { return Ran("RunAutoPilot", 0); }
    void BringToFront() override {}

private:
    // Common end of both ways of running: it records which one was called and what the globals
    // said at that moment.
    int Ran(const char* call, int result)
    {
        recording_.calls.push_back(call);
        recording_.loadsPersistentValuesAtRun = LoadsPersistentValues();
        recording_.welcomeDisabledAtRun = sDisableWelcome;
        return result;
    }
    Recording& recording_;
};

class RecordingProgress : public KVLaunchProgressWindow {
public:
    explicit RecordingProgress(Recording& recording) : recording_(recording) {}
    void Show() override { recording_.calls.push_back("ProgressShow"); }
    void MoveBack() override { recording_.calls.push_back("ProgressMoveBack"); }
    int SetMessage(const char*) override { return 0; }
    void Close() override { recording_.calls.push_back("ProgressClose"); }

private:
    Recording& recording_;
};

// Hands out objects that all write to the same recording. The raw reference means that the
// recording must outlive them.
class RecordingServices : public KVDialogServices {
public:
    explicit RecordingServices(Recording& recording) : recording_(recording) {}
    std::unique_ptr<KVDialogControllerSeam> NewController() override
    {
        return std::make_unique<RecordingController>(recording_);
    }
    std::unique_ptr<KVLaunchProgressWindow> NewLaunchProgressWindow() override
    {
        return std::make_unique<RecordingProgress>(recording_);
    }
    void ShowAbout() override {}
    void ShowUpdateCheck(bool) override {}
    // Answers with the choice it was given, so a welcome page shown by chance would not alter the
    // preference.
    bool ShowWelcomePage(const std::string&, bool showAgain, const std::string&) override { return showAgain; }

private:
    Recording& recording_;
};

enum class Conduit { None, Processing, Settings, Processed };

// A missing optional means that the key is absent from the session, which is not the same as
// false: without ShowPluginUI the conduit gets the dialog, with false a silent apply.
struct Session {
    Conduit conduit = Conduit::None;
    std::optional<bool> showPluginUI;
    std::optional<std::string> presetName;
};

class ConduitLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed as a plain pointer to a member, so TearDown has to withdraw it before the
        // fixture is destroyed.
        KVDialogServices::Install(&services_);
        const std::string folder = kvtest::MakeTempDir("conduit-launch");
        const std::string sample = std::string(KV_SAMPLE_PRESETS) + "/Presets/Lens Blur/Iris Blades.kvp";
        handedPreset_ = folder + "/Handed.kvp";
        conduitPreset_ = folder + "/Conduit.kvp";
        brokenPreset_ = folder + "/Broken.kvp";
        // Both copies hold the same preset and differ only in their file name. The model takes its
        // preset name from the file, so "Handed" or "Conduit" tells which path was loaded.
        std::filesystem::copy_file(sample, handedPreset_);
        std::filesystem::copy_file(sample, conduitPreset_);
        // Exists but does not parse, unlike the missing file that a later test also uses.
        kvtest::WriteFileText(brokenPreset_, "<not a preset");
        plat::HostWindows::Shared().Clear();
        plat::HostWindows::Shared().Add({kHostWindow, true, plat::kNormalWindowLevel});
        // The packed form of 12.0.0, from which on the host's windows are hidden; with a lower
        // number the window tests would see no change.
        gFilterHostVersion = 3072;
    }
    void TearDown() override
    {
        KVDialogServices::Install(nullptr);
        plat::HostWindows::Shared().Clear();
        gFilterHostVersion = 0;
    }

    // Writes the session as the conduit does and registers the conduit while it runs.
    void StartConduit(const Session& session)
    {
        KVSessionPrefs prefs;
        // A conduit that is not running still leaves a settings state behind, so the session
        // domain is never empty.
        const int state = session.conduit == Conduit::Processing ? KVSessionPrefs::kStateProcessing
                          : session.conduit == Conduit::Processed ? KVSessionPrefs::kStateProcessed
                                                                  : KVSessionPrefs::kStateSettings;
        prefs.putInt(KVSessionPrefs::kSessionState, state);
        // Absent values are written as empty property lists, so that a value from an earlier row
        // does not remain in the session.
        prefs.putPropertyList(KVSessionPrefs::kShowPluginUI,
                              session.showPluginUI ? plat::Plist::boolean(*session.showPluginUI) : plat::Plist());
        prefs.putPropertyList(KVSessionPrefs::kPresetName,
                              session.presetName ? plat::Plist::string(*session.presetName) : plat::Plist());
        prefs.synchronize();
        // The old registration goes first, so two conduits are never registered at once and none
        // remains when the new session has none.
        conduit_.reset();
        if (session.conduit != Conduit::None)
            conduit_ = plat::RegisterRunningApplication({std::string(KVSessionPrefs::kDomain), "KVPalette", "", 0, ""});
    }

    // One run: `hostPlay` 0 is a record without descriptor parameters.
    int Run(const char* presetPath, int32_t hostPlay)
    {
        // Cleared for each run, so counts and searches afterwards concern the latest run only.
        recording_.calls.clear();
        FilterRecord record{};
        PIDescriptorParameters parameters{};
        parameters.playInfo = hostPlay;
        if (hostPlay != 0)
            record.descriptorParameters = &parameters;
        // Kept in the fixture, not on the stack, so a test can still ask for its preset name after
        // the run.
        model_ = std::make_unique<KVMainDialogModel>(nullptr);
        RecordingController controller(recording_);
        KVRunContext run;
        run.record = &record;
        run.presetPath = presetPath;
        run.model = model_.get();
        run.controller = &controller;
        const int result = RunMainDialog(&run);
        // The result is both returned and stored in the context, and the two must agree.
        EXPECT_EQ(run.result, result);
        return result;
    }

    bool HostWindowVisible() const { return plat::HostWindows::Shared().Find(kHostWindow)->visible; }

    Recording recording_;
    RecordingServices services_{recording_};
    std::unique_ptr<plat::ApplicationRegistration> conduit_;
    std::unique_ptr<KVMainDialogModel> model_;
    std::string handedPreset_;
    std::string conduitPreset_;
    std::string brokenPreset_;
};

// Checks the order of precedence row by row. A conduit that is processing with ShowPluginUI false
// comes first, then a preset handed over by path, then a conduit that wants the dialog, and last
// the play mode of the host.
TEST_F(ConduitLaunchTest, TheDecisionFollowsTheConduitThenTheHandedOverPresetThenTheHost)
{
    enum class Handed { No, Yes };
    struct Row {
        const char* name;
        Handed handed;
        Conduit conduit;
        std::optional<bool> showPluginUI;
        int32_t hostPlay;
        const char* branch;
        const char* loadedPreset; // "" for the model's own values
    };
    // With a handed preset and a conduit that is processing, ShowPluginUI decides: false loads
    // "Conduit" and true loads "Handed", and both apply silently. Without a handed preset, the
    // same conduit with true opens the dialog on "Conduit", although the host asked for silence. A
    // state of settings or processed has no say, even when the conduit is running.
    const Row rows[] = {
        {"Filter menu", Handed::No, Conduit::None, std::nullopt, 0, "Run", ""},
        {"host asks for the dialog", Handed::No, Conduit::None, std::nullopt, kKVPlayModeDialog, "Run", ""},
        {"recorded action replayed", Handed::No, Conduit::None, std::nullopt, kKVPlayModeSilent, "RunAutoPilot", ""},
        {"conduit shows the dialog", Handed::No, Conduit::Processing, true, kKVPlayModeSilent, "Run", "Conduit"},
        {"conduit without ShowPluginUI", Handed::No, Conduit::Processing, std::nullopt, kKVPlayModeSilent, "Run",
         "Conduit"},
        {"conduit applies silently", Handed::No, Conduit::Processing, false, kKVPlayModeDialog, "RunAutoPilot",
         "Conduit"},
        {"conduit's preset replaces the handed one", Handed::Yes, Conduit::Processing, false, kKVPlayModeDialog,
         "RunAutoPilot", "Conduit"},
        {"handed preset over a dialog conduit", Handed::Yes, Conduit::Processing, true, kKVPlayModeDialog,
         "RunAutoPilot", "Handed"},
        {"handed preset without conduit", Handed::Yes, Conduit::None, std::nullopt, kKVPlayModeDialog, "RunAutoPilot",
         "Handed"},
        {"palette open only", Handed::No, Conduit::Settings, false, kKVPlayModeDialog, "Run", ""},
        {"earlier session left over", Handed::No, Conduit::Processed, false, kKVPlayModeDialog, "Run", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The conduit's preset name is stored in every row, so an empty loaded name shows that it
        // was passed over and not just absent.
        StartConduit({row.conduit, row.showPluginUI, conduitPreset_});
        EXPECT_EQ(Run(row.handed == Handed::Yes ? handedPreset_.c_str() : nullptr, row.hostPlay), 0);
        const bool dialog = std::string(row.branch) == "Run";
        ASSERT_FALSE(recording_.calls.empty());
        EXPECT_NE(std::find(recording_.calls.begin(), recording_.calls.end(), row.branch), recording_.calls.end());
        EXPECT_EQ(model_->GetPresetName(), row.loadedPreset);
        // The welcome page is switched off for a silent apply, where no user is waiting, and left
        // on for the dialog.
        EXPECT_EQ(recording_.welcomeDisabledAtRun, !dialog);
        if (dialog) {
            // The stored values of the last session are wanted only when no preset was loaded;
            // otherwise they would overwrite what the preset has set.
            EXPECT_EQ(recording_.loadsPersistentValuesAtRun, std::string(row.loadedPreset).empty());
        }
    }
}

TEST_F(ConduitLaunchTest, TheLaunchWindowStaysUpThroughTheConduitsSilentApplyOnly)
{
    // The window closes only after RunAutoPilot, so something stays on screen during the whole
    // silent apply.
    const std::vector<std::string> conduitOrder = {"ProgressShow", "SetModel", "Init", "RunAutoPilot",
                                                   "ProgressClose"};
    // With a handed preset the window is gone before the controller even gets its model.
    const std::vector<std::string> handedOrder = {"ProgressShow", "ProgressClose", "SetModel", "Init",
                                                  "RunAutoPilot"};
    // Before the dialog the window is moved back and shown again, and it closes only once Run has
    // returned.
    const std::vector<std::string> dialogOrder = {"ProgressShow", "ProgressMoveBack", "ProgressShow", "SetModel",
                                                  "Init", "Run", "ProgressClose"};
    // The launch shows its window before the run step, as DoMainDialog does.
    auto runShown = [this](const char* preset, int32_t play) {
        recording_.calls.clear();
        // Called after the list is cleared, so it supplies the first ProgressShow of all three
        // sequences. The fixture's Run would clear it away, which is why the context is built here
        // once more.
        KVLaunchProgress::Show();
        FilterRecord record{};
        PIDescriptorParameters parameters{};
        parameters.playInfo = play;
        record.descriptorParameters = &parameters;
        model_ = std::make_unique<KVMainDialogModel>(nullptr);
        RecordingController controller(recording_);
        KVRunContext run{0, &record, preset, model_.get(), &controller};
        EXPECT_EQ(RunMainDialog(&run), 0);
        return recording_.calls;
    };
    StartConduit({Conduit::Processing, false, conduitPreset_});
    EXPECT_EQ(runShown(nullptr, kKVPlayModeDialog), conduitOrder);
    StartConduit({Conduit::None, {}, {}});
    // The host asks for the dialog in all three runs, so the different sequences come from the
    // conduit and the handed preset alone.
    EXPECT_EQ(runShown(handedPreset_.c_str(), kKVPlayModeDialog), handedOrder);
    EXPECT_EQ(runShown(nullptr, kKVPlayModeDialog), dialogOrder);
}

// The code from Init must come back unchanged, the dialog must not run, and the host must not be
// left without its windows.
TEST_F(ConduitLaunchTest, AFailedInitBringsTheHostWindowsBack)
{
    StartConduit({Conduit::None, {}, {}});
    recording_.initResult = kLumakErrOutOfMemory;
    EXPECT_EQ(Run(nullptr, kKVPlayModeDialog), kLumakErrOutOfMemory);
    EXPECT_TRUE(HostWindowVisible());
    EXPECT_EQ(std::count(recording_.calls.begin(), recording_.calls.end(), "Run"), 0);
}

TEST_F(ConduitLaunchTest, TheDialogHidesTheHostWindowsWhileItRuns)
{
    StartConduit({Conduit::None, {}, {}});
    // Starts as true, so the false expected at the end also proves that Run was reached.
    bool visibleAtRun = true;
    class Watching : public RecordingController {
    public:
        Watching(Recording& recording, bool& visible) : RecordingController(recording), visible_(visible) {}
        // Looks at the host window at the only moment that matters, while the dialog would be
        // open, and then records the run as usual.
        int Run() override
        {
            visible_ = plat::HostWindows::Shared().Find(kHostWindow)->visible;
            return RecordingController::Run();
        }

    private:
        bool& visible_;
    };
    // No descriptor parameters and no preset, as when the user picks the filter from the menu,
    // which leads to the dialog.
    FilterRecord record{};
    model_ = std::make_unique<KVMainDialogModel>(nullptr);
    Watching controller(recording_, visibleAtRun);
    KVRunContext run{0, &record, nullptr, model_.get(), &controller};
    EXPECT_EQ(RunMainDialog(&run), 0);
    EXPECT_FALSE(visibleAtRun);
}

// Tried with ShowPluginUI absent, which means the dialog, and with false, which means a silent
// apply. A processing conduit must name its preset in both cases, and the run step does not fall
// back to the model's own values.
TEST_F(ConduitLaunchTest, AConduitWithoutItsPresetNameFailsAndAppliesNothing)
{
    StartConduit({Conduit::Processing, std::nullopt, std::nullopt});
    EXPECT_EQ(Run(nullptr, kKVPlayModeDialog), kLumakErrPrefsMissing);
    StartConduit({Conduit::Processing, false, std::nullopt});
    EXPECT_EQ(Run(nullptr, kKVPlayModeDialog), kLumakErrPrefsMissing);
    // The missing name is noticed before the controller is initialised, so there is nothing to
    // undo.
    EXPECT_EQ(std::count(recording_.calls.begin(), recording_.calls.end(), "Init"), 0);
}

// One file cannot be parsed and the other does not exist. Any non-zero code will do, but the
// silent apply must not go ahead with the values the model happens to hold.
TEST_F(ConduitLaunchTest, AConduitPresetThatCannotBeLoadedFailsTheSilentApply)
{
    for (const std::string& preset : {brokenPreset_, brokenPreset_ + ".missing"}) {
        SCOPED_TRACE(preset);
        StartConduit({Conduit::Processing, false, preset});
        EXPECT_NE(Run(nullptr, kKVPlayModeDialog), 0);
        EXPECT_EQ(std::count(recording_.calls.begin(), recording_.calls.end(), "RunAutoPilot"), 0);
    }
}

TEST_F(ConduitLaunchTest, TheSessionReadsAnswerByTheirValues)
{
    // A name of 4998 characters still fits, while the 5000 used further down do not.
    StartConduit({Conduit::Processing, true, std::string(4999 - 1, 'p')});
    EXPECT_EQ(GetConduitPlayMode(), kKVConduitShowDialog);
    std::string path = "unchanged";
    EXPECT_EQ(GetPresetFromConduit(path), 0);
    // The old text is replaced, not added to: appending to "unchanged" would give 5007 characters.
    EXPECT_EQ(path.size(), 4998u);

    StartConduit({Conduit::Processing, false, std::string(5000, 'p')});
    EXPECT_EQ(GetConduitPlayMode(), kKVConduitApplySilently);
    path = "unchanged";
    // A name that is too long is refused as a whole and not cut off, and the caller's string keeps
    // its text.
    EXPECT_EQ(GetPresetFromConduit(path), kLumakErrOutOfMemory);
    EXPECT_EQ(path, "unchanged");

    StartConduit({Conduit::Processing, std::nullopt, std::nullopt});
    // An absent ShowPluginUI counts as a wish for the dialog, so a silent apply has to be asked
    // for explicitly.
    EXPECT_EQ(GetConduitPlayMode(), kKVConduitShowDialog);
    // An absent name has a code of its own, distinct from the one for a name that is too long.
    EXPECT_EQ(GetPresetFromConduit(path), kLumakErrPrefsMissing);
    EXPECT_EQ(path, "unchanged");
}

} // namespace
