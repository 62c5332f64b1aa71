// The preset library over a real presets folder inside the test's home.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "KVPresetTestModels.h"
#include "KVPreviewImageDouble.h"
#include "engine/KVErrorAlert.h"
#include "engine/KVMainDialogModel.h"
#include "engine/KVPresetTree.h"
#include "shared/LumakFileUtils.h"
#include "shared/LumakResultCodes.h"
#include "support/TestFiles.h"

namespace kvtest {
namespace {

using plat::Plist;

// Records each alert code so that tests can check which alerts were raised, and answers at once
// with 1 so that no test waits for a person.
class AlertDouble : public KVErrorAlert {
public:
    int DoAlert(long code) override
    {
        codes.push_back(code);
        return 1;
    }
    std::vector<long> codes;
};

class PresetLibraryTest : public ::testing::Test {
protected:
    // The path is asked for twice: first to learn what to delete, then again so that each test
    // starts from the state this call leaves after the deletion.
    void SetUp() override
    {
        GetPresetFolderPath(folder);
        DeleteFolder(folder);
        GetPresetFolderPath(folder);
        KVErrorAlert::Install(&alert);
    }
    // The alert is a member of the fixture, so the installed pointer must be withdrawn before the
    // fixture is destroyed.
    void TearDown() override { KVErrorAlert::Install(nullptr); }

    // An empty category means the top level: ("", "Loose") gives folder/Loose.kvp, and ("Set",
    // "A") gives folder/Set/A.kvp.
    std::string Path(const std::string& category, const std::string& name) const
    {
        return category.empty() ? folder + "/" + name + ".kvp"
                                : folder + "/" + category + "/" + name + ".kvp";
    }
    // A preset file of a model with `bugs` distinctive bugs.
    std::string PresetBytes(int bugs, const char* author = "Ann", const char* description = "Soft")
    {
        KVMainDialogModel source(nullptr);
        FillDistinctive(source, bugs);
        // The rendering puts image data into the preset, which the move test later compares before
        // and after.
        PreviewImageDouble preview(64, 48);
        std::string bytes;
        // EXPECT is used because ASSERT macros return without a value and cannot stand in a
        // function that returns a string.
        EXPECT_EQ(source.StoreToXMLPreset(bytes, author, description, &source, &preview), 0);
        return bytes;
    }
    // Writes straight to disk without going through a model, so a model lists the preset only once
    // LoadPresets has run. The category may be a path such as Portraits/Nested.
    void WritePreset(const std::string& category, const std::string& name, int bugs = 1)
    {
        if (!category.empty())
            CreateFolder(folder + "/" + category);
        WriteFileText(Path(category, name), PresetBytes(bugs));
    }
    // The result refers to the entry in the model's own tree, not a snapshot, so Children on it
    // shows later saves, renames and deletions without a new lookup. Without a match it is a
    // default-constructed Plist.
    Plist Category(KVMainDialogModel& model, const std::string& name)
    {
        const Plist categories = model.GetPresetCategories();
        for (size_t i = 0; i < categories.count(); ++i)
            if (KVPresetTree::CategoryName(categories.at(i)) == name)
                return categories.at(i);
        return {};
    }
    // Keeps the order of the tree, so comparing the result with a list checks the sorting as well
    // as the names.
    static std::vector<std::string> Children(const Plist& category)
    {
        std::vector<std::string> names;
        const Plist children = category.get(KVPresetTree::kChildrenKey);
        for (size_t i = 0; i < children.count(); ++i)
            names.push_back(children.at(i).stringValue());
        return names;
    }

    std::string folder;
    AlertDouble alert;
};

TEST_F(PresetLibraryTest, TreeListsTopLevelPresetsThenCategoriesOneLevelDeep)
{
    KVMainDialogModel empty(nullptr);
    empty.LoadPresets();
    EXPECT_EQ(empty.GetPresetTree().count(), 0u);

    WritePreset("", "Loose");
    // Soft is written before Hard but expected after it, so the listing has to be sorted by name.
    // Hidden lies two levels down and must appear nowhere.
    WritePreset("Portraits", "Soft");
    WritePreset("Portraits", "Hard");
    WritePreset("Portraits/Nested", "Hidden");
    KVMainDialogModel model(nullptr);
    model.LoadPresets();

    const Plist& tree = model.GetPresetTree();
    ASSERT_EQ(tree.count(), 2u);
    EXPECT_EQ(tree.at(0).stringValue(), "Loose");
    EXPECT_EQ(KVPresetTree::CategoryName(tree.at(1)), "Portraits");
    EXPECT_EQ(Children(tree.at(1)), (std::vector<std::string>{"Hard", "Soft"}));
    const Plist categories = model.GetPresetCategories();
    ASSERT_EQ(categories.count(), 1u);
    // The category list shares its entries with the tree, so a change made through one is seen
    // through the other.
    EXPECT_TRUE(categories.at(0).sameObject(tree.at(1)));
}

// A name whose extension differs in case names another file: listing it would hand out a path
// to no file.
TEST_F(PresetLibraryTest, OnlyTheExactExtensionMakesAPreset)
{
    WritePreset("Portraits", "Soft");
    WriteFileText(folder + "/Portraits/Loud.KVP", PresetBytes(1));
    WriteFileText(folder + "/Portraits/Soft.kvp.bak", PresetBytes(1));
    WriteFileText(folder + "/Top.Kvp", PresetBytes(1));
    KVMainDialogModel model(nullptr);
    model.LoadPresets();

    const Plist& tree = model.GetPresetTree();
    // Top.Kvp would be a second entry here, and the other two files would be extra children, so
    // these two checks cover all three near misses.
    ASSERT_EQ(tree.count(), 1u);
    EXPECT_EQ(Children(tree.at(0)), std::vector<std::string>{"Soft"});
    EXPECT_NE(model.LoadPreset(tree.at(0), "Loud"), 0) << "no preset of that name";
}

TEST_F(PresetLibraryTest, SaveListsOnceAndLoadTakesTheSettingsWithAnUndoStep)
{
    KVMainDialogModel model(nullptr);
    Plist category = model.CreateCategory(Plist::string("Mine"));
    ASSERT_TRUE(category);
    EXPECT_TRUE(model.CategoryExists(Plist::string("Mine")));
    FillDistinctive(model, 3);
    PreviewImageDouble preview(40, 30);
    // The last argument is a file to import. Null here and an empty string in the next call both
    // mean that the model's own settings are saved.
    ASSERT_EQ(model.SavePreset(category, "Look", "Ann", "Soft", &preview, nullptr), 0);
    ASSERT_EQ(model.SavePreset(category, "Look", "Ann", "Again", &preview, ""), 0);
    // The second save replaced the first file, so the name is still listed once, and the
    // description read below is the later one, "Again".
    EXPECT_EQ(Children(category), (std::vector<std::string>{"Look"}));
    EXPECT_TRUE(model.PresetExists(category, "Look"));

    // This model never calls LoadPresets: the category entry and the preset name are enough to
    // find the file.
    KVMainDialogModel loaded(nullptr);
    EXPECT_EQ(loaded.LoadPreset(category, "Look"), 0);
    EXPECT_EQ(loaded.GetPresetName(), "Look");
    EXPECT_EQ(loaded.GetUndoModelCount(), 1);
    ExpectSameParameters(model, loaded);
    Plist description;
    Plist image;
    // Outputs the caller does not want may be null, as the author is here.
    EXPECT_EQ(loaded.GetMetadata(category, Plist::string("Look"), nullptr, &description, &image), 0);
    EXPECT_EQ(description.stringValue(), "Again");
    EXPECT_EQ(image.type(), plat::PlistType::Data);
}

TEST_F(PresetLibraryTest, ImportCopiesTheFileUnchangedAndAMissingFileWritesNothing)
{
    KVMainDialogModel model(nullptr);
    Plist category = model.CreateCategory(Plist::string("Imported"));
    const std::string source = MakeTempDir("import") + "/chosen.kvp";
    // The trailing comment survives only a byte-for-byte copy; parsing the preset and writing it
    // again would drop it.
    const std::string bytes = PresetBytes(2) + "\n<!-- kept as it is -->\n";
    WriteFileText(source, bytes);
    ASSERT_EQ(model.SavePreset(category, "Chosen", nullptr, nullptr, nullptr, source.c_str()), 0);
    EXPECT_EQ(ReadFileText(Path("Imported", "Chosen")), bytes);

    EXPECT_EQ(model.SavePreset(category, "Gone", nullptr, nullptr, nullptr, "/no/such/file.kvp"),
              kLumakErrUnavailable);
    EXPECT_EQ(FileExists(Path("Imported", "Gone")), 0);
    EXPECT_EQ(Children(category), (std::vector<std::string>{"Chosen"}));

    // A save that cannot reach the disk is reported and lists nothing.
    Plist blocked = model.CreateCategory(Plist::string("Blocked"));
    // The category stays in the tree while a plain file takes the place of its folder, so
    // Blocked/Lost.kvp cannot be created although the source can be read.
    DeleteFolder(folder + "/Blocked");
    WriteFileText(folder + "/Blocked", "a file where the category folder belongs");
    EXPECT_NE(model.SavePreset(blocked, "Lost", nullptr, nullptr, nullptr, source.c_str()), 0);
    EXPECT_TRUE(Children(blocked).empty());
}

TEST_F(PresetLibraryTest, LoadingAMissingOrBrokenPresetChangesNoSetting)
{
    KVMainDialogModel model(nullptr);
    const KVMainDialogModel untouched(nullptr);
    // A missing file is reported by the result alone, without an alert, and the preset name is
    // still taken from the file name.
    EXPECT_EQ(model.LoadPreset(folder + "/Portrait.kvp", false), kLumakErrUnavailable);
    EXPECT_EQ(model.GetPresetName(), "Portrait");
    EXPECT_TRUE(alert.codes.empty());

    // This is a well-formed property list, but its root is an array instead of a dictionary. It
    // gets another result code than a missing file and raises exactly one alert.
    WriteFileText(Path("", "Broken"), "<plist version=\"1.0\"><array/></plist>");
    EXPECT_EQ(model.LoadPreset(Plist(), "Broken"), kLumakErrParam);
    EXPECT_EQ(alert.codes, std::vector<long>{16104});
    // A failed load must not leave an undo step, as there is no change to undo.
    EXPECT_EQ(model.GetUndoModelCount(), 0);
    ExpectSameParameters(untouched, model);
}

TEST_F(PresetLibraryTest, RenameReplacesTheTargetAtomicallyAndToItselfIsANoOp)
{
    // One bug against three makes the two files differ, so comparing bytes tells which preset
    // survived.
    WritePreset("Set", "A", 1);
    WritePreset("Set", "B", 3);
    KVMainDialogModel model(nullptr);
    model.LoadPresets();
    Plist category = Category(model, "Set");
    const std::string bytesOfA = ReadFileText(Path("Set", "A"));

    // Source and target are the same file here, so clearing the target first would destroy the
    // preset.
    EXPECT_EQ(model.RenamePreset(category, Plist::string("A"), "A"), 0);
    EXPECT_EQ(ReadFileText(Path("Set", "A")), bytesOfA);
    EXPECT_EQ(Children(category), (std::vector<std::string>{"A", "B"}));

    // The failure comes back as an errno value, not as one of the kLumak codes.
    EXPECT_EQ(model.RenamePreset(category, Plist::string("Missing"), "B"), ENOENT);
    EXPECT_NE(FileExists(Path("Set", "B")), 0) << "a failed rename must not lose the target";

    EXPECT_EQ(model.RenamePreset(category, Plist::string("A"), "B"), 0);
    EXPECT_EQ(FileExists(Path("Set", "A")), 0);
    EXPECT_EQ(ReadFileText(Path("Set", "B")), bytesOfA);
    // A moved onto B, so the two entries must become one instead of listing B twice.
    EXPECT_EQ(Children(category), (std::vector<std::string>{"B"}));

    // On a file system that ignores case, B and b are the same file, so removing the target
    // beforehand would lose the preset. The tree must still take the new spelling.
    EXPECT_EQ(model.RenamePreset(category, Plist::string("B"), "b"), 0);
    EXPECT_EQ(ReadFileText(Path("Set", "b")), bytesOfA);
    EXPECT_EQ(Children(category), (std::vector<std::string>{"b"}));
}

TEST_F(PresetLibraryTest, NamesThatWouldLeaveTheirFolderAreRefusedEverywhere)
{
    WritePreset("Set", "Keep");
    const std::string outside = TestRoot() + "/outside.kvp";
    WriteFileText(outside, "precious");
    KVMainDialogModel model(nullptr);
    model.LoadPresets();
    Plist category = Category(model, "Set");
    // The last name needs its explicit length: built from the literal alone, the string would end
    // at the NUL and be a plain "x".
    const std::vector<std::string> names = {"", ".", "..", ".hidden", "a/b", "../../outside",
                                            std::string("x\0y", 3)};
    for (const std::string& name : names) {
        SCOPED_TRACE("name '" + name + "'");
        const Plist text = Plist::string(name);
        // Built by hand to get past CreateCategory, so every method that takes a category has to
        // check its name itself. An empty name is refused as well: the top level is a null Plist,
        // not a category called "".
        Plist hostile = KVPresetTree::MakeCategory(name, Plist::array());
        EXPECT_FALSE(model.CategoryExists(text));
        EXPECT_TRUE(model.CreateCategory(text).isNull());
        EXPECT_EQ(model.DeleteCategory(hostile), kLumakErrBadParameter);
        EXPECT_EQ(model.DeletePreset(category, text), kLumakErrBadParameter);
        EXPECT_EQ(model.DeletePreset(hostile, Plist::string("Keep")), kLumakErrBadParameter);
        EXPECT_EQ(model.RenamePreset(category, text, "Renamed"), kLumakErrBadParameter);
        // Here the preset names are fine and only the target category is bad, so the move must
        // check both ends.
        EXPECT_EQ(model.MovePreset(category, Plist::string("Keep"), hostile, "Keep", nullptr,
                                   nullptr),
                  kLumakErrBadParameter);
        if (name.find('\0') == std::string::npos) { // a C string cannot hold the NUL
            EXPECT_FALSE(model.PresetExists(category, name.c_str()));
            EXPECT_EQ(model.RenamePreset(category, Plist::string("Keep"), name.c_str()),
                      kLumakErrBadParameter);
            EXPECT_EQ(model.SavePreset(category, name.c_str(), nullptr, nullptr, nullptr, nullptr),
                      kLumakErrBadParameter);
        }
        EXPECT_EQ(model.LoadPreset(hostile, "Keep"), kLumakErrBadParameter);
        EXPECT_EQ(model.LoadLensPreset(name), kLumakErrBadParameter);
        // The old value shows that outputs are cleared even when the request is refused.
        Plist author = Plist::string("stale");
        EXPECT_EQ(model.GetMetadata(category, text, &author, nullptr, nullptr),
                  kLumakErrBadParameter);
        EXPECT_TRUE(author.isNull());
    }
    // After all refusals the outside file, the valid preset and its tree entry must be as they
    // were.
    EXPECT_EQ(ReadFileText(outside), "precious");
    EXPECT_NE(FileExists(Path("Set", "Keep")), 0);
    EXPECT_EQ(Children(category), (std::vector<std::string>{"Keep"}));
}

TEST_F(PresetLibraryTest, MoveToAnotherCategoryKeepsEverySettingAndTheNewDescription)
{
    WritePreset("From", "Look", 3);
    // An empty folder must be listed as a category too, or the lookup of "To" below would find
    // nothing.
    CreateFolder(folder + "/To");
    KVMainDialogModel model(nullptr);
    model.LoadPresets();
    Plist from = Category(model, "From");
    Plist to = Category(model, "To");
    KVMainDialogModel before(nullptr);
    // Loaded before the move, because the file at the old path is gone afterwards.
    ASSERT_EQ(before.LoadPreset(Path("From", "Look"), false), 0);

    // A null author keeps the stored "Ann", while the given description replaces "Soft".
    ASSERT_EQ(model.MovePreset(from, Plist::string("Look"), to, "Look", nullptr, "Moved"), 0);
    EXPECT_EQ(FileExists(Path("From", "Look")), 0);
    EXPECT_TRUE(Children(from).empty());
    EXPECT_EQ(Children(to), (std::vector<std::string>{"Look"}));
    KVMainDialogModel after(nullptr);
    ASSERT_EQ(after.LoadPreset(Path("To", "Look"), false), 0);
    ExpectSameParameters(before, after);
    EXPECT_EQ(before.GetPreviewImageDataRef(), after.GetPreviewImageDataRef());
    Plist author;
    Plist description;
    EXPECT_EQ(model.GetMetadata(to, Plist::string("Look"), &author, &description, nullptr), 0);
    EXPECT_EQ(author.stringValue(), "Ann");
    EXPECT_EQ(description.stringValue(), "Moved");

    // Look has already left From, so this move has no source file; it must fail without adding
    // "Other" to the target.
    EXPECT_EQ(model.MovePreset(from, Plist::string("Look"), to, "Other", nullptr, nullptr),
              kLumakErrUnavailable);
    EXPECT_EQ(Children(to), (std::vector<std::string>{"Look"}));
}

TEST_F(PresetLibraryTest, DeletingRemovesFilesAndTreeEntries)
{
    WritePreset("Set", "One");
    WritePreset("Set", "Two");
    WritePreset("Other", "Three");
    KVMainDialogModel model(nullptr);
    model.LoadPresets();
    Plist set = Category(model, "Set");
    EXPECT_EQ(model.DeletePreset(set, Plist::string("One")), 0);
    EXPECT_EQ(FileExists(Path("Set", "One")), 0);
    EXPECT_EQ(Children(set), (std::vector<std::string>{"Two"}));

    // The category still holds Three, so deleting it has to remove the folder together with its
    // contents.
    EXPECT_EQ(model.DeleteCategory(Category(model, "Other")), 0);
    EXPECT_EQ(FileExists(folder + "/Other"), 0);
    EXPECT_EQ(model.GetPresetCategories().count(), 1u);
    // A null category means the top level, where no Two exists. That counts as success, and the
    // preset of the same name in Set must stay.
    EXPECT_EQ(model.DeletePreset(Plist(), Plist::string("Two")), 0);
    EXPECT_NE(FileExists(Path("Set", "Two")), 0);
}

TEST_F(PresetLibraryTest, MetadataNullsEveryOutputAndReportsBrokenFiles)
{
    KVMainDialogModel model(nullptr);
    Plist author = Plist::string("stale");
    Plist description = Plist::string("stale");
    Plist preview = Plist::data({1, 2, 3});
    // A missing file is no error here: the result is 0 and each output is set to null, whatever it
    // held before.
    EXPECT_EQ(model.GetMetadata(Plist(), Plist::string("Missing"), &author, &description, &preview), 0);
    EXPECT_TRUE(author.isNull());
    EXPECT_TRUE(description.isNull());
    EXPECT_TRUE(preview.isNull());

    KVMainDialogModel source(nullptr);
    std::string bytes;
    ASSERT_EQ(source.StoreToXMLPreset(bytes, nullptr, nullptr, &source, nullptr), 0);
    WriteFileText(Path("", "Plain"), bytes);
    // Refilled so that the null below must come from this call; the preset was stored without a
    // preview.
    preview = Plist::data({1});
    EXPECT_EQ(model.CopyPreviewData(Plist(), Plist::string("Plain"), &preview), 0);
    EXPECT_TRUE(preview.isNull());

    WriteFileText(Path("", "Garbage"), "not a property list");
    EXPECT_EQ(model.CopyAuthorAndDescription(Plist(), Plist::string("Garbage"), &author, nullptr),
              kLumakErrOutOfMemory);
    // Only the unreadable file raised an alert; the missing preset and the one without a preview
    // raised none.
    EXPECT_EQ(alert.codes, std::vector<long>{16104});
}

} // namespace
} // namespace kvtest
