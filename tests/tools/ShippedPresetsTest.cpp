// The shipped presets: samples/presets is what kvpresets writes, and once installed the effect
// finds the lens presets in the machine-wide folder, copies the presets into a new user's preset
// folder and reads every one back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <map>
#include <string>

#include "engine/KVMainDialogModel.h"
#include "engine/KVPresetFiles.h"
#include "platform/ImageSource.h"
#include "platform/PropertyList.h"
#include "shared/LumakFileUtils.h"
#include "support/TestFiles.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPreviewImageKey = "KVMainDialogModel.PreviewImage";

// Relative path -> the preset read from every file below a folder.
std::map<std::string, plat::Plist> PresetsBelow(const std::string& root)
{
    std::map<std::string, plat::Plist> presets;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".kvp")
            presets[fs::relative(entry.path(), root).string()] = plat::ReadPlistXml(ReadFileText(entry.path().string()));
    return presets;
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// The preview is the effect drawn by OpenGL, whose last bits may differ from one machine's
// rasteriser to another's: the settings must match exactly, the preview must be there.
TEST(ShippedPresets, SamplesAreWhatTheGeneratorWritesEachWithAPreview)
{
    const std::string out = MakeTempDir("presets");
    ASSERT_EQ(std::system((Quoted(KV_KVPRESETS) + " " + Quoted(out) + " " + Quoted(KV_SAMPLE_PHOTO) + " " +
                           Quoted(KV_FILTER_BUNDLE))
                              .c_str()),
              0);
    auto written = PresetsBelow(out);
    auto kept = PresetsBelow(KV_SAMPLE_PRESETS);
    EXPECT_EQ(written.size(), 8u);
    ASSERT_EQ(written.size(), kept.size());
    for (auto& [path, preset] : written) {
        const bool lensOnly = path.starts_with("Lens Presets/");
        for (plat::Plist* each : {&preset, &kept[path]}) {
            const plat::Plist preview = each->get(kPreviewImageKey);
            EXPECT_EQ(preview.isNull(), lensOnly) << path;
            if (!lensOnly && !preview.isNull()) {
                const auto picture = plat::ImageSource::CreateWithData(preview.dataValue().data(), preview.dataValue().size());
                ASSERT_TRUE(picture) << path;
                EXPECT_EQ(std::max(picture->Raster().width, picture->Raster().height), 256u) << path;
            }
            each->remove(kPreviewImageKey);
        }
        EXPECT_TRUE(preset == kept[path]) << path << ": run kvpresets " << KV_SAMPLE_PRESETS << " "
                                          << KV_SAMPLE_PHOTO << " " << KV_FILTER_BUNDLE;
    }
}

TEST(ShippedPresets, InstalledWhereTheEffectLooks)
{
    const std::string prefix = MakeTempDir("prefix");
    ASSERT_EQ(std::system((Quoted(KV_CMAKE) + " --install " + Quoted(KV_BINARY_DIR) + " --component presets --prefix " +
                           Quoted(prefix) + " >/dev/null")
                              .c_str()),
              0);
    ScopedEnv share("KESTROVANE_SHARE_DIR", prefix + "/share");

    std::string lensFolder;
    ASSERT_TRUE(GetLensPresetFolderPath(lensFolder));
    std::list<std::string> lensPresets;
    ASSERT_TRUE(ListPresetFiles(lensFolder, lensPresets, nullptr));
    EXPECT_EQ(lensPresets, (std::list<std::string>{"Round Aperture", "Six Blades", "Turned Pentagon"}));
    KVMainDialogModel lens(nullptr);
    lens.FactoryDefaults();
    ASSERT_EQ(lens.LoadLensPreset("Turned Pentagon"), 0);
    EXPECT_EQ(lens.BlurShape2, 5);
    EXPECT_EQ(lens.BlurRotation, 36);

    // A new user's preset folder starts with the shipped presets, the default among them.
    std::string presets;
    ASSERT_EQ(GetPresetFolderPath(presets), 0);
    KVMainDialogModel library(nullptr);
    library.LoadPresets();
    EXPECT_EQ(library.GetPresetCategories().count(), 5u);
    // Only a folder made now: presets the user deleted stay deleted.
    fs::remove(presets + "/Box and Radial/Zoom Burst.kvp");
    ASSERT_NE(GetPresetFolderPath(presets), 0);
    EXPECT_FALSE(fs::exists(presets + "/Box and Radial/Zoom Burst.kvp"));
    struct Case {
        const char* file;
        int blurVersion, focusBugs;
    } cases[] = {
        {"Recently Used/Last Used 1.kvp", 2, 1}, {"Lens Blur/Iris Blades.kvp", 2, 1},
        {"Box and Radial/Zoom Burst.kvp", 1, 1}, {"Vignette and Grain/Dark Edges, Fine Grain.kvp", 2, 1},
        {"Focus Bugs/Three Zones.kvp", 2, 3},
    };
    for (const Case& c : cases) {
        std::string bytes;
        ASSERT_EQ(ReadPresetFile(prefix + "/share/Lumak Works/Kestrovane 2/Presets/" + c.file, bytes), 0) << c.file;
        KVMainDialogModel model(nullptr);
        model.FactoryDefaults();
        ASSERT_EQ(model.LoadFromXMLPreset(bytes, &model, false), 0) << c.file;
        EXPECT_EQ(model.BlurVersion, c.blurVersion) << c.file;
        EXPECT_EQ(model.focusBugCount, c.focusBugs) << c.file;
    }
}

} // namespace
} // namespace kvtest
