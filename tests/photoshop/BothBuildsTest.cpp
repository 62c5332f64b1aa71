// Both builds of the filter loaded into one process: each module answers a run by its own build,
// whatever the other one installed.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/KVMainDialogModel.h"
#include "launch/KVDialogControllerSeam.h"
#include "launch/RunMainDialog.h"
#include "platform/PropertyList.h"
#include "platform/RunningApplications.h"
#include "pluginapi/PIDescriptorParameters.h"
#include "shared/KVSessionPrefs.h"
#include "shared/LumakResultCodes.h"

namespace {

using RunStep = int (*)(void*);

// Counts the silent applies only. Opening the dialog would report success without counting, so the
// two ways of running can be told apart.
class CountingController : public KVDialogControllerSeam {
public:
    void SetModel(KVMainDialogModel*) override {}
    int Init() override { return 0; }
    int Run() override { return kKVDialogApplied; }
    int RunAutoPilot() override
    {
        ++applies;
        return 0;
    }
    void BringToFront() override {}
    int applies = 0;
};

// RTLD_LOCAL keeps the symbols of one module from serving the other, although both export the same
// name. The handle is never closed, and RTLD_NODELETE keeps the code mapped in any case, so the
// returned pointer stays valid. A module that fails to load gives null, which the caller has to
// check.
RunStep LoadRunStep(const char* module)
{
    void* handle = dlopen(module, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    EXPECT_NE(handle, nullptr) << dlerror();
    return handle ? reinterpret_cast<RunStep>(dlsym(handle, "RunMainDialog")) : nullptr;
}

TEST(BothBuildsTest, EachBundleDecidesItsRunByItsOwnBuild)
{
    const RunStep editorBuild = LoadRunStep(KV_EDITOR_FILTER_MODULE);
    const RunStep editPluginBuild = LoadRunStep(KV_EDIT_PLUGIN_FILTER_MODULE);
    ASSERT_TRUE(editorBuild && editPluginBuild);
    // Equal addresses would mean that both names led to the same module, and the comparison below
    // would prove nothing.
    ASSERT_NE(editorBuild, editPluginBuild);

    // A conduit processing its image asks for a silent apply but names no preset: only the image
    // editor's build follows the conduit, and fails.
    KVSessionPrefs session;
    session.putInt(KVSessionPrefs::kSessionState, KVSessionPrefs::kStateProcessing);
    session.putBool(KVSessionPrefs::kShowPluginUI, false);
    // An empty property list stands for a key without a value.
    session.putPropertyList(KVSessionPrefs::kPresetName, plat::Plist());
    session.synchronize();
    // The conduit counts as running only while this object lives, so it is held until the end of
    // the test.
    auto conduit = plat::RegisterRunningApplication({std::string(KVSessionPrefs::kDomain), "KVPalette", "", 0, ""});
    ASSERT_TRUE(conduit);

    auto runWith = [](RunStep step, CountingController& controller) {
        FilterRecord record{};
        PIDescriptorParameters parameters{};
        // The host asks for a silent apply too, so the build that ignores the conduit still
        // applies without a dialog.
        parameters.playInfo = kKVPlayModeSilent;
        record.descriptorParameters = &parameters;
        KVMainDialogModel model(nullptr);
        KVRunContext run{0, &record, nullptr, &model, &controller};
        return step(&run);
    };
    // In the second round each module runs after the other has already been used, so state leaking
    // from one into the other would change an answer.
    for (int round = 0; round < 2; ++round) {
        CountingController editor;
        EXPECT_EQ(runWith(editorBuild, editor), kLumakErrPrefsMissing);
        EXPECT_EQ(editor.applies, 0);
        CountingController editPlugin;
        EXPECT_EQ(runWith(editPluginBuild, editPlugin), 0);
        EXPECT_EQ(editPlugin.applies, 1);
    }
}

} // namespace
