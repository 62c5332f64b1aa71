// The preset browser's tree over a real preset folder: what is listed, the metadata read from
// the files and the search.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PresetFiles.h"
#include "conduit/LKVPresetModel.h"
#include "shared/LumakErrors.h"
#include "shared/LumakFileUtils.h"
#include "support/TestFiles.h"

namespace kvtest {
namespace {

using plat::Plist;

// These four bytes go into a preset file and come back unchanged through the preview accessor, so
// only equality matters and they need not form a complete image.
const std::vector<uint8_t> kPreview{0xFF, 0xD8, 0x01, 0x02};

// Returns the first element with that name, or an empty Plist if there is none, so a caller checks
// isNull before relying on the result. A returned element still refers to the same object as the
// tree's.
Plist Find(const Plist& array, const std::string& name)
{
    for (size_t index = 0; index < array.count(); ++index)
        if (array.at(index).get("name").stringValue() == name)
            return array.at(index);
    return {};
}

// A preset folder with everything a user's folder may hold besides presets.
class PresetFolderTest : public ::testing::Test {
protected:
    // Everything is on disk before a test builds its model, because names and metadata are taken
    // at the scan.
    void SetUp() override
    {
        folder = FreshPresetFolder();
        // A folder without presets must still be listed, with an empty array of children.
        CreateFolder(folder + "/Empty");
        WriteFileText(folder + "/Loose.kvp", PresetFileText("Top", "level"));
        // This has the place of a category but is no folder. It would make a third category if the
        // scan went by names alone.
        WriteFileText(folder + "/Landscapes", "a plain file where a category folder would be");
        const std::string portrait = "Portrait";
        WriteInCategory(folder, portrait, "AuthorOnly.kvp", PresetFileText("Ann", nullptr));
        WriteInCategory(folder, portrait, "WithPreview.kvp", PresetFileText("Bo", "Warm", &kPreview));
        WriteInCategory(folder, portrait, "Neither.kvp", PresetFileText(nullptr, nullptr));
        // This file and ArrayRoot fail in different ways: one does not parse, the other is a valid
        // property list whose root is no dictionary. Both stay listed without metadata, and each
        // logs code 1002 once.
        WriteInCategory(folder, portrait, "NotAPlist.kvp", "this is no property list");
        WriteInCategory(folder, portrait, "ArrayRoot.kvp", WritePlistXml(Plist::array()));
        // A readable dictionary with two values of the wrong type. The integer author reads as an
        // empty string and the string preview is dropped, while the description beside them is
        // still taken.
        Plist numberAuthor = Plist::dictionary();
        numberAuthor.set("KVMainDialogModel.Author", Plist::integer(7));
        numberAuthor.set("KVMainDialogModel.Description", Plist::string("Cool"));
        numberAuthor.set("KVMainDialogModel.PreviewImage", Plist::string("not data"));
        WriteInCategory(folder, portrait, "NumberAuthor.kvp", WritePlistXml(numberAuthor));
        // This file and the next two must not be listed: a leading dot, a different last
        // extension, and an extension in capitals, since the match on .kvp minds the case.
        WriteInCategory(folder, portrait, ".Hidden.kvp", PresetFileText("Ann", nullptr));
        WriteInCategory(folder, portrait, "a.kvp.bak", PresetFileText("Ann", nullptr));
        WriteInCategory(folder, portrait, "B.KVP", PresetFileText("Ann", nullptr));
        // Cleared last, so that the codes counted later come from the test's own model.
        LumakErrors::ClearErrorLog();
    }

    std::string folder;
};

TEST_F(PresetFolderTest, TreeMetadataAndLoggedCodes)
{
    LKVPresetModel model;
    const Plist& tree = model.Categories();
    ASSERT_EQ(tree.count(), 2u) << "one level of categories; files at the top are not used";
    EXPECT_EQ(tree.at(0).get("name").stringValue(), "Empty");
    EXPECT_EQ(tree.at(0).get("children").count(), 0u);
    EXPECT_EQ(tree.at(0).get("children").type(), plat::PlistType::Array);
    const Plist portrait = tree.at(1);
    // Names lose their extension and come sorted. The two unreadable files are listed as well, so
    // a broken preset stays visible.
    EXPECT_EQ(ChildNames(portrait), (std::vector<std::string>{"ArrayRoot", "AuthorOnly", "Neither",
                                                              "NotAPlist", "NumberAuthor", "WithPreview"}));
    // The two are ArrayRoot and NotAPlist. The count is taken before the accessors below are
    // called, since those may read a file again when metadata is missing and could add to the log.
    EXPECT_EQ(LoggedCount(1002), 2) << "metadata is read once per preset at the scan";

    // The read flag tells whether the file's root was a dictionary. An empty author is expected
    // both from a file without one and from an unread file, so the strings alone could not tell
    // these apart.
    struct Row {
        const char* name;
        bool read;
        const char* author;
        const char* description;
        bool preview;
    };
    for (const Row& row : {Row{"ArrayRoot", false, "", "", false},
                           Row{"AuthorOnly", true, "Ann", "", false},
                           Row{"Neither", true, "", "", false},
                           Row{"NotAPlist", false, "", "", false},
                           Row{"NumberAuthor", true, "", "Cool", false},
                           Row{"WithPreview", true, "Bo", "Warm", true}}) {
        const Plist preset = Find(portrait.get("children"), row.name);
        ASSERT_FALSE(preset.isNull()) << row.name;
        EXPECT_TRUE(LKVPresetModel::ItemIsPreset(preset)) << row.name;
        EXPECT_EQ(LKVPresetModel::GetPresetPath(preset), folder + "/Portrait/" + row.name + ".kvp");
        EXPECT_EQ(FileExists(LKVPresetModel::GetPresetPath(preset)) & 8, 8) << "every path names its file";
        // A successful read stores a string even when the file has no author: Neither gets an
        // empty one, while ArrayRoot gets none. This and the next check look at the item before
        // the accessors can add keys to it.
        EXPECT_EQ(preset.get("author").type() == plat::PlistType::String, row.read) << row.name;
        EXPECT_EQ(preset.contains("previewImage"), row.preview) << "only data counts as a preview";
        EXPECT_EQ(LKVPresetModel::GetPresetAuthor(preset), row.author) << row.name;
        EXPECT_EQ(LKVPresetModel::GetPresetDescription(preset), row.description) << row.name;
        EXPECT_EQ(LKVPresetModel::GetPresetPreviewImageData(preset).isNull(), !row.preview) << row.name;
    }
    EXPECT_EQ(LKVPresetModel::GetPresetPreviewImageData(Find(portrait.get("children"), "WithPreview")).dataValue(),
              kPreview);
    // A category shares the name key with presets but has no file behind it, so it gives an empty
    // path, and asking for its metadata is no error.
    EXPECT_FALSE(LKVPresetModel::ItemIsPreset(portrait));
    EXPECT_EQ(LKVPresetModel::GetPresetPath(portrait), "");
    // Unreadable content gives 1002, whereas a category or a null item has nothing to read and
    // gives 0.
    EXPECT_EQ(LKVPresetModel::GetMetadata(Find(portrait.get("children"), "ArrayRoot")), 1002);
    EXPECT_EQ(LKVPresetModel::GetMetadata(portrait), 0);
    EXPECT_EQ(LKVPresetModel::GetMetadata(Plist()), 0);
}

// During a search the tree holds the hits at 0, Empty at 1 and Portrait at 2. The offered list
// leaves out the first and holds the very objects of the other two, not copies.
TEST_F(PresetFolderTest, OnlyCategoriesThatCouldBeListedAreOfferedNeverTheSearch)
{
    LKVPresetModel model;
    model.PerformSearch("ann");
    const Plist categories = model.GetPresetCategories();
    ASSERT_EQ(categories.count(), 2u);
    EXPECT_TRUE(categories.at(0).sameObject(model.Categories().at(1)));
    EXPECT_TRUE(categories.at(1).sameObject(model.Categories().at(2)));
}

// Covers both ways metadata can be incomplete: a preset that was read but has no preview, and an
// item whose file did not exist at the first attempt.
TEST_F(PresetFolderTest, MissingMetadataIsReadAgainButWhatWasReadStays)
{
    LKVPresetModel model;
    const Plist neither = Find(model.Categories().at(1).get("children"), "Neither");
    // The rewrite has to follow the scan, which already stored an empty author and description for
    // this preset. The later read therefore adds only the preview, and "New" and "Later" are
    // ignored.
    WriteInCategory(folder, "Portrait", "Neither.kvp", PresetFileText("New", "Later", &kPreview));
    EXPECT_EQ(LKVPresetModel::GetPresetPreviewImageData(neither).dataValue(), kPreview)
        << "a preset without a preview is read again at each request";
    EXPECT_EQ(LKVPresetModel::GetPresetAuthor(neither), "") << "only missing keys are added";
    EXPECT_EQ(LKVPresetModel::GetPresetDescription(neither), "");

    // An item made by hand, with a path to a file that does not exist yet. Unlike unparsable
    // content, an absent file gives 0, and no empty strings are stored. Had they been, the author
    // written afterwards would never be picked up.
    Plist unreadable = Plist::dictionary();
    unreadable.set("name", Plist::string("Later"));
    unreadable.set("path", Plist::string(folder + "/Portrait/Later.kvp"));
    EXPECT_EQ(LKVPresetModel::GetMetadata(unreadable), 0);
    EXPECT_EQ(unreadable.keys(), (std::vector<std::string>{"name", "path"})) << "nothing added";
    WriteInCategory(folder, "Portrait", "Later.kvp", PresetFileText("Cy", nullptr));
    EXPECT_EQ(LKVPresetModel::GetPresetAuthor(unreadable), "Cy") << "a later call tries again";
}

// Names in composed and decomposed forms: "é" as one character and as "e" with a combining accent.
const std::string kCafeComposed = "Caf\xC3\xA9";
// Both look the same on screen but take 5 and 6 bytes, so a comparison of bytes would find only
// one of them.
const std::string kCafeDecomposed = "Cafe\xCC\x81";

// Two categories whose presets match by name, author or description, so that a hit shows which
// field was searched.
class PresetSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string folder = FreshPresetFolder();
        WriteInCategory(folder, "Landscape", kCafeDecomposed + " Noir.kvp", PresetFileText("", ""));
        WriteInCategory(folder, "Landscape", "Fields.kvp", PresetFileText("Bob", "wide and open"));
        WriteInCategory(folder, "Portrait", kCafeComposed + ".kvp", PresetFileText("", ""));
        WriteInCategory(folder, "Portrait", "Dreamy.kvp", PresetFileText("Ann", "A soft haze"));
        WriteInCategory(folder, "Portrait", "Soft Glow.kvp", PresetFileText("Soft Hands", ""));
        WriteInCategory(folder, "Portrait", "Unread.kvp", PresetFileText(nullptr, nullptr));
        // "q" with an acute accent has no composed form.
        WriteInCategory(folder, "Portrait", "Stars.kvp", PresetFileText("Marq\xCC\x81", ""));
        model = std::make_unique<LKVPresetModel>();
    }

    // The hits, checking that the search category is on top exactly once.
    std::vector<std::string> Hits() const
    {
        // Two folders plus the search category make three, even when nothing matches. These are
        // EXPECT checks because gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        const Plist& tree = model->Categories();
        EXPECT_EQ(tree.count(), 3u);
        EXPECT_EQ(tree.at(0).get("name").stringValue(), "Search Results");
        return ChildNames(tree.at(0));
    }

    // Held by pointer because a plain member would be constructed before SetUp has written the
    // files.
    std::unique_ptr<LKVPresetModel> model;
};

// Case is ignored but accents count. "SOFT" finds Dreamy by its description and Soft Glow by its
// name, the latter once although its author matches too. "cafe" finds nothing, although the
// decomposed name begins with those four letters, because a match may not end between a letter and
// its accent. "marq" shows the same for a letter that has no composed form, so composing both
// texts would not be enough.
TEST_F(PresetSearchTest, NameElseAuthorElseDescriptionInTreeOrderEachOnce)
{
    using Names = std::vector<std::string>;
    struct Row {
        std::string text;
        Names hits;
    };
    for (const Row& row : {Row{"SOFT", {"Dreamy", "Soft Glow"}},
                           Row{"open", {"Fields"}},
                           Row{"bob", {"Fields"}},
                           Row{"caf\xC3\xA9", {kCafeDecomposed + " Noir", kCafeComposed}},
                           Row{"CAFE\xCC\x81", {kCafeDecomposed + " Noir", kCafeComposed}},
                           Row{"cafe", {}},
                           Row{"e noir", {}},
                           Row{"marq", {}},
                           Row{"MARQ\xCC\x81", {"Stars"}},
                           Row{"zzz", {}},
                           Row{"", {}}}) {
        // No clearing between rows: each search replaces the hits of the one before, and an empty
        // text leaves an empty search category on top.
        model->PerformSearch(row.text.c_str());
        EXPECT_EQ(Hits(), row.hits) << row.text;
    }
    model->PerformSearch("haze");
    // "haze" occurs only in Dreamy's description. Dreamy is second in Portrait, which the search
    // category has moved to index 2.
    const Plist hit = model->Categories().at(0).get("children").at(0);
    EXPECT_TRUE(hit.sameObject(model->Categories().at(2).get("children").at(1)))
        << "a hit is the preset item itself";
}

TEST_F(PresetSearchTest, ClearingRemovesAndEmptiesTheSearchCategoryEvenWhenNoneIsActive)
{
    model->ClearSearch();
    ASSERT_EQ(model->Categories().count(), 2u);
    model->PerformSearch("soft");
    // Kept across the clearing, so that the category can be seen to be emptied as well as taken
    // out of the tree.
    const Plist search = model->Categories().at(0);
    model->ClearSearch();
    ASSERT_EQ(model->Categories().count(), 2u);
    EXPECT_EQ(model->Categories().at(0).get("name").stringValue(), "Landscape");
    EXPECT_EQ(search.get("children").count(), 0u);
    model->ClearSearch();
    EXPECT_EQ(model->Categories().count(), 2u);

    // Set while no search is active; the next search takes its category's title from here.
    model->SetLocalizedNames(Plist::string("Suchergebnisse"));
    model->PerformSearch("ann");
    EXPECT_EQ(model->Categories().at(0).get("name").stringValue(), "Suchergebnisse");
}

} // namespace
} // namespace kvtest
