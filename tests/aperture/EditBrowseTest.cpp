// kv2-edit --browse on the X server: the session's preset window in this process (the session
// library linked in, its runs going to the emulated host with the filter's stand-in), answered
// by a script of real input events.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "EditProgram.h"
#include "apertureedit/ApertureEditPlugIn.h"
#include "apertureedit/EditImageFunctions.h"
#include "apertureedit/LKVApertureEdit.h"
#include "dialog/DialogTestSupport.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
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
        std::vector<std::string> arguments{"--browse"};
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

TEST_F(EditBrowseTest, CancelInThePresetWindowLeavesNoOutput)
{
    kvtest::ScriptedSession session;
    session.script->Click("cancelButton");
    std::string err;
    EXPECT_EQ(Browse(err), 1);
    EXPECT_NE(err.find("cancelled in the preset window"), std::string::npos) << err;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

} // namespace
