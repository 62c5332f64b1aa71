// The rotation of the applied settings through "Last Used 1" to "Last Used 6", and the path that
// names the newest.

#include <gtest/gtest.h>

#include <list>
#include <string>

#include "KVPreviewImageDouble.h"
#include "engine/KVMainDialogModel.h"
#include "engine/KVPresetFiles.h"
#include "shared/LumakFileUtils.h"
#include "support/TestFiles.h"

namespace kvtest {
namespace {

// Works on real files in the preset folder, which outlive a test. SetUp therefore deletes the
// whole folder; presets left by an earlier test would otherwise be rotated together with the new
// ones.
class LastUsedPresetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetPresetFolderPath(presets);
        DeleteFolder(presets);
        GetPresetFolderPath(presets);
        folder = presets + "/Recently Used";
    }

    std::string Numbered(int number) const
    {
        return folder + "/Last Used " + std::to_string(number) + ".kvp";
    }
    // The names come back without their extension. The tests compare whole lists, so the order of
    // the listing counts too.
    std::list<std::string> Listed() const
    {
        std::list<std::string> files;
        GetFolderContents(folder, files, "kvp", nullptr);
        return files;
    }
    // Applies settings told apart by their blur amount.
    void Apply(int apply)
    {
        KVMainDialogModel model(nullptr);
        model.BlurAmount = 0.1f * float(apply);
        PreviewImageDouble preview(32, 32);
        // A failed ASSERT in a helper leaves only the helper, and the test goes on with its
        // remaining checks.
        ASSERT_EQ(model.SaveLastUsedPreset(&preview), 0);
    }
    float AppliedBlurAmount(int number) const
    {
        KVMainDialogModel model(nullptr);
        // No test applies -1, so a preset that loads without setting the amount can't pass for a
        // right one.
        model.BlurAmount = -1;
        EXPECT_EQ(model.LoadFromXMLPreset(ReadFileText(Numbered(number)), &model, false), 0);
        return model.BlurAmount;
    }

    std::string presets;
    std::string folder;
};

TEST_F(LastUsedPresetTest, FirstApplyCreatesTheCategoryWithOneDatedPreset)
{
    Apply(1);
    EXPECT_EQ(Listed(), std::list<std::string>{"Last Used 1"});
    KVMainDialogModel model(nullptr);
    // Reads the presets back from disk, so the metadata checked below is what was written to the
    // file and not what the saving model still held.
    model.LoadPresets();
    plat::Plist author;
    plat::Plist description;
    plat::Plist preview;
    ASSERT_EQ(model.GetMetadata(model.GetPresetCategories().at(0), plat::Plist::string("Last Used 1"),
                                &author, &description, &preview),
              0);
    EXPECT_EQ(author.stringValue(), "");
    EXPECT_FALSE(description.stringValue().empty());
    EXPECT_EQ(preview.type(), plat::PlistType::Data);
}

TEST_F(LastUsedPresetTest, SevenAppliesKeepTheSixNewestNewestFirst)
{
    for (int apply = 1; apply <= 7; ++apply)
        Apply(apply);
    EXPECT_EQ(Listed(), (std::list<std::string>{"Last Used 1", "Last Used 2", "Last Used 3",
                                                "Last Used 4", "Last Used 5", "Last Used 6"}));
    // Preset n holds apply 8 - n: number 1 holds the seventh and number 6 the second, and the
    // first has dropped out.
    for (int number = 1; number <= 6; ++number)
        EXPECT_FLOAT_EQ(AppliedBlurAmount(number), 0.1f * float(8 - number)) << number;
}

TEST_F(LastUsedPresetTest, MissingNumbersAreSkipped)
{
    Apply(1);
    Apply(3);
    // Leaves a gap at 2. On the next apply 1 moves to 2 and 3 moves to 4, so the gap is not closed
    // but moves on to 3.
    RenameFile(Numbered(2), Numbered(3)); // now 1 (apply 3) and 3 (apply 1)
    Apply(4);
    EXPECT_EQ(Listed(), (std::list<std::string>{"Last Used 1", "Last Used 2", "Last Used 4"}));
    EXPECT_FLOAT_EQ(AppliedBlurAmount(2), 0.3f);
    EXPECT_FLOAT_EQ(AppliedBlurAmount(4), 0.1f);
}

// A plain file stands where the category folder would be made, so no preset can be written. Saving
// still reports 0, because a lost history must not stop the apply, and the file keeps its text.
TEST_F(LastUsedPresetTest, AnUnwritableFolderLetsTheApplyGoOn)
{
    WriteFileText(folder, "a file where the category folder belongs");
    KVMainDialogModel model(nullptr);
    EXPECT_EQ(model.SaveLastUsedPreset(nullptr), 0);
    EXPECT_EQ(ReadFileText(folder), "a file where the category folder belongs");
}

TEST_F(LastUsedPresetTest, GetLastUsedPresetPathIsThePathTheRotationWrites)
{
    KVMainDialogModel applied(nullptr);
    ASSERT_EQ(applied.SaveLastUsedPreset(nullptr), 0);
    const std::string path = GetLastUsedPresetPath();
    // Only the end of the path is compared, since the part before it depends on where the presets
    // live on this machine.
    EXPECT_EQ(path.substr(path.size() - std::string("/Recently Used/Last Used 1.kvp").size()),
              "/Recently Used/Last Used 1.kvp");
    EXPECT_NE(FileExists(path), 0);
}

} // namespace
} // namespace kvtest
