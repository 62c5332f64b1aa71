// kv2-edit --browse and --edit on the X server: the session's preset window in this process (the session
// library linked in, its runs going to the emulated host with the filter's stand-in), answered
// by a script of real input events.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <Qt>

#include "BrowseEditManager.h"
#include "EditProgram.h"
#include "apertureedit/ApertureEditPlugIn.h"
#include "apertureedit/EditImageFunctions.h"
#include "apertureedit/LKVApertureEdit.h"
#include "dialog/DialogTestSupport.h"
#include "engine/KVPresetFiles.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "shared/LumakErrors.h"
#include "shared/LumakFileUtils.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

KVApertureEditObject* CreateWithStandIn(const KVApertureAPIManager* api, const KVApertureEditPlugIn** calls)
{
    KVApertureEditObject* object = KVApertureEditCreate(api, calls);
    if (object)
        SessionOf(object)->SetRuns([](const char* image, const char* preset) {
            return ApplyPresetToImage(image, preset, KV_APERTURE_AUTOMATION_BUNDLE, KV_FILTER_STAND_IN);
        }, nullptr);
    return object;
}

class EditBrowseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LumakErrors::ClearErrorLog();
        std::string presets;
        GetPresetFolderPath(presets);
        fs::copy(KV_SHIPPED_PRESETS, presets, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        folder = kvtest::MakeTempDir("browse");
        for (const char* name : {"one.jpg", "two.png"}) {
            const std::string type = fs::path(name).extension() == ".png" ? plat::kImageTypePNG : plat::kImageTypeJPEG;
            const std::vector<uint8_t> bytes =
                kvtest::EncodeFixture(kvtest::PatternImage(plat::kColourModeRGB, 8, 3), type);
            kvtest::WriteFileText(folder + "/" + name, std::string(bytes.begin(), bytes.end()));
            inputs.push_back(folder + "/" + name);
        }
    }

    int Browse(std::string& err)
    {
        EditRunner runner;
        runner.create = CreateWithStandIn;
        return RunKv2Edit("--browse", runner, err);
    }

    int RunKv2Edit(const char* mode, const EditRunner& runner, std::string& err)
    {
        std::vector<std::string> arguments{mode};
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        std::ostringstream out;
        std::ostringstream errors;
        const int status = RunEditProgram(arguments, "/nowhere/kv2-edit", out, errors, runner);
        err = errors.str();
        return status;
    }

    std::string folder;
    std::vector<std::string> inputs;
};

TEST_F(EditBrowseTest, ApplyInThePresetWindowWritesEveryFile)
{
    kvtest::ScriptedSession session;
    session.script->Type("searchField", "Iris").Choose("presetList", 1).Click("applyPresetButton");
    std::string err;
    EXPECT_EQ(Browse(err), 0) << err;
    for (const char* output : {"one-kestrovane.jpg", "two-kestrovane.png"}) {
        const auto written = plat::ImageSource::CreateWithFile(folder + "/" + output);
        ASSERT_NE(written, nullptr) << output;
        EXPECT_NE(written->Raster().samples, plat::ImageSource::CreateWithFile(inputs[0])->Raster().samples);
    }
}

// A category opens by its triangle and by the arrow keys; a shipped preset shows its preview.
TEST_F(EditBrowseTest, ATriangleOpensACategoryWhosePresetShowsItsPreviewAndApplies)
{
    kvtest::ScriptedSession session;
    const auto rowTitle = [](ui::Window& window, int row) { return window.Outlet("presetList")->ItemTitle(row); };
    session.script->Choose("presetList", 0)
        .Key("presetList", Qt::Key_Right)
        .Inspect([&](ui::Window& window) { EXPECT_EQ(rowTitle(window, 1), "Zoom Burst"); })
        .Key("presetList", Qt::Key_Left)
        .Disclose("presetList", 2)
        .Inspect([&](ui::Window& window) { EXPECT_EQ(rowTitle(window, 3), "Iris Blades"); })
        .Choose("presetList", 3)
        .Inspect([](ui::Window& window) {
            EXPECT_FALSE(window.Outlet("presetImageView")->Image().samples.empty()) << "the shipped preset's preview";
            EXPECT_TRUE(window.Outlet("noPreviewTextView")->IsHidden());
            EXPECT_TRUE(kvtest::ShownOnScreen(window, "browse-preset-preview"));
        })
        .Click("applyPresetButton");
    std::string err;
    EXPECT_EQ(Browse(err), 0) << err;
    EXPECT_TRUE(fs::exists(folder + "/one-kestrovane.jpg"));
    EXPECT_TRUE(fs::exists(folder + "/two-kestrovane.png"));
}

TEST_F(EditBrowseTest, CancelInThePresetWindowLeavesNoOutput)
{
    kvtest::ScriptedSession session;
    session.script->Click("cancelButton");
    std::string err;
    EXPECT_EQ(Browse(err), 1);
    EXPECT_NE(err.find("cancelled in the preset window"), std::string::npos) << err;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// The dialog's run itself needs the product's filter; here the runs are the test's.
TEST_F(EditBrowseTest, EditGivesTheOthersLastUsedOneAndACancelledDialogWritesNothing)
{
    std::vector<std::string> runs;
    int dialogAnswer = 0;
    EditRunner runner;
    runner.edit = [&](const char*, const char* preset) {
        runs.push_back(std::string("dialog with ") + (preset ? preset : "its own settings"));
        return dialogAnswer;
    };
    runner.apply = [&](const char*, const char* preset) {
        runs.push_back(std::string("apply ") + preset);
        return 0;
    };
    runner.lastFailure = [] { return std::optional(KVApertureEditFailure{0x7F00, kKVEditStepAutomation}); };
    std::string err;
    EXPECT_EQ(RunKv2Edit("--edit", runner, err), 0) << err;
    EXPECT_EQ(runs, (std::vector<std::string>{"dialog with its own settings",
                                              "apply " + GetLastUsedPresetPath()}));
    EXPECT_TRUE(fs::exists(folder + "/one-kestrovane.jpg"));
    EXPECT_TRUE(fs::exists(folder + "/two-kestrovane.png"));

    fs::remove(folder + "/one-kestrovane.jpg");
    fs::remove(folder + "/two-kestrovane.png");
    // Both end with the plug-ins' one code; the dialog logs the user's cancel, a failure after it
    // an alert, and the host its own report of the result after the plug-ins answered. A cancel is
    // said without a code or the log, being no fault.
    struct Row {
        const char* run;
        const char* says;
    };
    for (const Row& row : {Row{"Cancel> the user cancelled the dialog\n", ".jpg: cancelled\n"},
                           Row{"Event (1281) on line 1 of preview.cpp\nCancel> the user cancelled the dialog\n",
                               ".jpg: cancelled\n"},
                           Row{"Cancel> the user cancelled the dialog\nAlert> Kestrovane 2: out of memory\n",
                               ": effect failed (the log says why) (code 32512; log: "},
                           Row{"Event (1002) on line 1 of render.cpp\n", ": effect failed (the log says why)"}}) {
        runs.clear();
        dialogAnswer = -1;
        runner.edit = [&](const char*, const char*) {
            runs.push_back("dialog");
            LumakErrors::LogEntry("===== Kestrovane2Filter [Start]\n%s===== Kestrovane2Filter [Finish]\n", row.run);
            LumakErrors::LogEntry("Event (32512) on line 23 of ProcessImage.cpp\n");
            return dialogAnswer;
        };
        EXPECT_EQ(RunKv2Edit("--edit", runner, err), 1);
        EXPECT_EQ(runs, (std::vector<std::string>{"dialog"}));
        EXPECT_NE(err.find(row.says), std::string::npos) << err;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
    }
}

// Each file's time runs from the session's asking for its editable path to the next file's, the
// last one's to the session's end.
TEST(BrowseEditManagerTest, EachFileGetsItsOwnTime)
{
    BrowseEditManager::Clock::time_point now{};
    BrowseEditManager manager({"a.jpg", "b.jpg", "c.jpg"}, [&now] { return now; });
    const auto& edit = *static_cast<const KVApertureEditManager*>(
        manager.api().apiForProtocol(manager.api().context, KV_APERTURE_EDIT_MANAGER_PROTOCOL));
    const char* path = nullptr;
    edit.pathOfEditableFileForVersion(edit.context, "0", &path);
    now += std::chrono::seconds(2);
    edit.pathOfEditableFileForVersion(edit.context, "1", &path);
    now += std::chrono::seconds(3);
    edit.endEditSession(edit.context);
    EXPECT_EQ(manager.SecondsOf(0), 2.0);
    EXPECT_EQ(manager.SecondsOf(1), 3.0);
    EXPECT_EQ(manager.SecondsOf(2), std::nullopt) << "never asked for";
}

} // namespace
