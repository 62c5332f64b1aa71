// The preset dialog in its four modes and the new-category dialog, over a model of a real presets
// folder inside the test's home, driven by the test script on either backend.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>


#include "../engine/KVPreviewImageDouble.h"
#include "DialogTestSupport.h"
#include "dialog/DialogNibs.h"
#include "dialog/KVPresetDialogController.h"
#include "dialog/KVPresetDialogNibs.h"
#include "engine/KVMainDialogModel.h"
#include "engine/KVPresetTree.h"
#include "platform/SystemInfo.h"
#include "shared/LumakFileUtils.h"
#include "support/TestFiles.h"
#include "support/WaitUntil.h"
#include "ui/Builders.h"

namespace {

using plat::Plist;
namespace fs = std::filesystem;

// Plays scripted sessions against the preset dialogs and checks the outcome in three places: the
// files on disk, the model's tree, and the texts, selections and beeps seen along the way. A test
// writes presets, loads them into the fixture's model, queues steps on a session's script and then
// calls the fixture's Run, which plays them. Steps are consumed in order across windows, so one
// chain can pass from the dialog to a question or alert and back. Disk and model are separate:
// files written by hand are known to the model only after Load.
int sBeeps = 0;
void CountBeep() { ++sBeeps; }

constexpr const char* kName = "_presetNameTextField";
constexpr const char* kCreator = "_creatorTextField";
constexpr const char* kDescription = "_descriptionTextField";
constexpr const char* kPopUp = "_categoryPopUpButton";
// The preset dialog, the new-category dialog and the import panel share this outlet name, so a
// click lands on whichever window the script has reached. The same goes for the cancel name in the
// two dialogs.
constexpr const char* kOK = "_okButton";
constexpr const char* kCancel = "_cancelButton";
constexpr const char* kCategoryName = "_categoryNameTextField";

// Every file under the folder with its bytes, and every folder as an empty entry.
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    // Comparing two of these maps shows an added, removed or altered file. Folders count as
    // entries too, so one category with two presets has size 3. The iterator throws if the folder
    // itself does not exist.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[entry.path().string()] = entry.is_regular_file() ? kvtest::ReadFileText(entry.path().string()) : "";
    return files;
}

class PresetDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path is needed before the delete, which clears away whatever an earlier test left,
        // and is asked for again afterwards.
        GetPresetFolderPath(folder);
        DeleteFolder(folder);
        GetPresetFolderPath(folder);
        plat::SetBeepSource(CountBeep);
        sBeeps = 0;
    }
    // Takes the counter out again, so that beeps of later tests in the same program do not reach
    // sBeeps.
    void TearDown() override { plat::SetBeepSource(nullptr); }

    std::string Path(const std::string& category, const std::string& name) const
    {
        return folder + "/" + category + "/" + name + ".kvp";
    }
    // A preset file written by the library itself, with its author.
    void WritePreset(const std::string& category, const std::string& name, const char* author = "Ann")
    {
        CreateFolder(folder + "/" + category);
        // A model of its own produces the bytes, so the fixture's model stays untouched and learns
        // of the preset only through Load.
        KVMainDialogModel source(nullptr);
        std::string bytes;
        // A failed ASSERT here leaves only this helper, not the test that called it.
        ASSERT_EQ(source.StoreToXMLPreset(bytes, author, "Soft", &source, &preview), 0);
        kvtest::WriteFileText(Path(category, name), bytes);
    }
    void Load() { model.LoadPresets(); }
    Plist Category(const std::string& name)
    {
        // Finds the handle by name and returns the first match, or a default Plist if there is
        // none. Two categories of one name cannot be told apart this way; such a test has to keep
        // the handles that CreateCategory returned.
        const Plist categories = model.GetPresetCategories();
        for (size_t i = 0; i < categories.count(); ++i)
            if (KVPresetTree::CategoryName(categories.at(i)) == name)
                return categories.at(i);
        return {};
    }
    std::string Author(const std::string& category, const std::string& name)
    {
        // The question goes through the model with the category's handle, so a matching author
        // also shows that the model can still find the preset there.
        Plist author;
        Plist description;
        model.CopyAuthorAndDescription(Category(category), Plist::string(name), &author, &description);
        return author.type() == plat::PlistType::String ? author.stringValue() : "";
    }
    // Runs the dialog in the mode with the session's script; answers Init's code.
    int Run(int mode, const Plist& category = {}, const Plist& name = {})
    {
        // The model and mode are set before Init, which receives the category and preset to work
        // on. Run is called even when Init reports an error; the 1002 test depends on that to show
        // that such a Run changes nothing.
        KVPresetDialogController controller;
        controller.SetModel(&model);
        controller.SetMode(mode);
        const int init = controller.Init(category, name);
        controller.Run(&preview);
        return init;
    }
    // Looks at a window's field texts.
    static std::function<void(ui::Window&)> Texts(std::vector<std::string>& into, std::vector<const char*> outlets)
    {
        // The outlet list is captured by value because the step runs long after this call returns,
        // but the target vector is captured by reference and must outlive the fixture's Run. Texts
        // are appended, so two looks into one vector stay in script order.
        return [&into, outlets](ui::Window& window) {
            for (const char* outlet : outlets)
                into.push_back(window.Outlet(outlet)->Text());
        };
    }
    static std::function<void(ui::Window&)> Shot(const std::string& name)
    {
        return [name](ui::Window& window) { EXPECT_TRUE(kvtest::ShownOnScreen(window, name)) << name; };
    }

    std::string folder;
    // One model serves every Run of a test, so a second dialog starts from what the first one
    // saved.
    KVMainDialogModel model{nullptr};
    kvtest::PreviewImageDouble preview{64, 48};
};

TEST_F(PresetDialogTest, AddSavesANewPresetAndAnExistingOneOnlyAfterReplace)
{
    WritePreset("Alpha", "Old", "Bob");
    Load();
    // The old bytes are kept to show that the file is still untouched after the user has declined
    // to replace it.
    const std::string before = kvtest::ReadFileText(Path("Alpha", "Old"));
    kvtest::ScriptedSession session;
    std::vector<std::string> back;
    session.script->Inspect(Shot("preset_add")).Type(kName, "Fresh").Type(kCreator, "Ann").Click(kOK);
    EXPECT_EQ(Run(KVPresetDialogController::kAdd), 0);
    EXPECT_EQ(Author("Alpha", "Fresh"), "Ann");

    // "No" brings the dialog back with the texts as typed; then Replace saves.
    session.script->Type(kName, "Old").Type(kCreator, "Cy").Click(kOK)
        .Inspect(Shot("preset_replace_question")).Click("_alternate")
        .Inspect(Texts(back, {kName, kCreator}))
        .Inspect([&](ui::Window&) { EXPECT_EQ(kvtest::ReadFileText(Path("Alpha", "Old")), before); })
        .Click(kOK).Click("_default");
    // The script answers the question twice, first with "_alternate" and then with "_default". The
    // bytes are compared in between, while the dialog is back, because by the end of Run the file
    // has been replaced.
    Run(KVPresetDialogController::kAdd);
    EXPECT_EQ(back, (std::vector<std::string>{"Old", "Cy"}));
    EXPECT_EQ(Author("Alpha", "Old"), "Cy");
}

TEST_F(PresetDialogTest, EditRewritesInPlaceOrMovesToTheChosenCategory)
{
    WritePreset("Alpha", "One", "Ann");
    WritePreset("Beta", "Two", "Bob");
    Load();
    kvtest::ScriptedSession session;
    std::vector<std::string> shown;
    session.script->Inspect(Texts(shown, {kName, kCreator, kDescription})).Inspect(Shot("preset_edit"))
        .Type(kCreator, "Ada").Click(kOK);
    Run(KVPresetDialogController::kEdit, Category("Alpha"), Plist::string("One"));
    EXPECT_EQ(shown, (std::vector<std::string>{"One", "Ann", "Soft"}));
    EXPECT_EQ(Author("Alpha", "One"), "Ada");
    // Two category folders and two preset files make 4, so the rewrite left no extra file behind.
    EXPECT_EQ(Snapshot(folder).size(), 4u);

    // Index 1 is Beta. Only the name is typed here, so the author "Ada" found afterwards comes
    // from the first edit and shows that the move keeps the other texts.
    session.script->Choose(kPopUp, 1).Type(kName, "Moved").Click(kOK);
    Run(KVPresetDialogController::kEdit, Category("Alpha"), Plist::string("One"));
    EXPECT_FALSE(fs::exists(Path("Alpha", "One")));
    EXPECT_EQ(Author("Beta", "Moved"), "Ada");
}

TEST_F(PresetDialogTest, RenameToItselfDoesNothingAndOntoAnotherAsksFirst)
{
    WritePreset("Alpha", "One", "Ann");
    WritePreset("Alpha", "Two", "Bob");
    Load();
    // Serves both the rename to the same name and the declined one; neither may change a byte.
    const auto before = Snapshot(folder);
    kvtest::ScriptedSession session;
    bool popUpEnabled = true;
    // The category cannot be changed while renaming, so the pop-up must be disabled. The variable
    // starts as true so that a step that never ran fails the check.
    session.script->Inspect([&](ui::Window& window) { popUpEnabled = window.Outlet(kPopUp)->IsEnabled(); })
        .Inspect(Shot("preset_rename")).Click(kOK);
    Run(KVPresetDialogController::kRename, Category("Alpha"), Plist::string("One"));
    EXPECT_FALSE(popUpEnabled);
    EXPECT_EQ(Snapshot(folder), before);

    std::vector<std::string> back;
    // After "_alternate" the dialog returns with the typed name rather than the original "One",
    // and Cancel then leaves both files as they were.
    session.script->Type(kName, "Two").Click(kOK).Click("_alternate").Inspect(Texts(back, {kName})).Click(kCancel);
    Run(KVPresetDialogController::kRename, Category("Alpha"), Plist::string("One"));
    EXPECT_EQ(back, std::vector<std::string>{"Two"});
    EXPECT_EQ(Snapshot(folder), before);

    session.script->Type(kName, "Two").Click(kOK).Click("_default");
    Run(KVPresetDialogController::kRename, Category("Alpha"), Plist::string("One"));
    // "Two" belonged to Bob before, so finding Ann there proves that the renamed preset took its
    // place.
    EXPECT_EQ(Author("Alpha", "Two"), "Ann");
    EXPECT_FALSE(fs::exists(Path("Alpha", "One")));
}

TEST_F(PresetDialogTest, ImportCopiesEachAcceptedFileByteForByteAndRefusesTheRestByName)
{
    WritePreset("Alpha", "Kept", "Bob");
    Load();
    const std::string source = kvtest::MakeTempDir("import");
    kvtest::WriteFileText(source + "/Kept.kvp", "new bytes");
    // These bytes are no property list, yet the file is expected to arrive unchanged: import does
    // not turn a file down for its content.
    kvtest::WriteFileText(source + "/Plain.kvp", "not a property list \x01\x02");
    kvtest::WriteFileText(source + "/.hidden.kvp", "hidden");
    // A folder with the preset extension, which must be refused although its name looks right.
    fs::create_directories(source + "/Folder.kvp");
    const std::string kept = kvtest::ReadFileText(Path("Alpha", "Kept"));
    kvtest::ScriptedSession session;
    std::vector<std::string> alerts;
    // The paths are quoted and separated by spaces in one text field. Their order sets the order
    // of the windows that follow: the question for Kept, then the alerts for Folder and .hidden,
    // while Plain passes without one.
    const std::string files = "\"" + source + "/Kept.kvp\" \"" + source + "/Folder.kvp\" \"" + source +
                              "/.hidden.kvp\" \"" + source + "/Plain.kvp\"";
    session.script->Inspect(Shot("preset_import_panel")).Type("_importPathsTextField", files).Click(kOK)
        .Click("_alternate")
        .Inspect(Texts(alerts, {"m_errorDescTextField"})).Click("_ok")
        .Inspect(Texts(alerts, {"m_errorDescTextField"})).Click("_ok");
    Run(KVPresetDialogController::kImport);
    // "_alternate" answered the replace question, so "new bytes" must not have reached the
    // existing preset.
    EXPECT_EQ(kvtest::ReadFileText(Path("Alpha", "Kept")), kept);
    EXPECT_EQ(kvtest::ReadFileText(Path("Alpha", "Plain")), "not a property list \x01\x02");
    EXPECT_FALSE(fs::exists(Path("Alpha", "Folder")));
    EXPECT_FALSE(fs::exists(Path("Alpha", ".hidden")));
    // An ASSERT, because the next lines index into the vector.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_NE(alerts[0].find("Folder.kvp"), std::string::npos) << alerts[0];
    EXPECT_NE(alerts[1].find(".hidden.kvp"), std::string::npos) << alerts[1];
    // The Alpha folder, Kept and Plain make 3, so neither refused entry left anything behind.
    EXPECT_EQ(Snapshot(folder).size(), 3u);
}

TEST_F(PresetDialogTest, TheCategoryPopUpKeepsItsRememberedItem)
{
    WritePreset("Alpha", "One");
    WritePreset("Beta", "Two");
    Load();
    kvtest::ScriptedSession session;
    std::vector<int> selected;
    const auto look = [&](ui::Window& window) { selected.push_back(window.Outlet(kPopUp)->SelectedIndex()); };
    // Items: Alpha, Beta, separator, new category.
    session.script->Choose(kPopUp, 1).Choose(kPopUp, 2).Inspect(look)
        .Choose(kPopUp, 3).Inspect(Shot("new_category")).Click(kCancel).Inspect(look)
        .Choose(kPopUp, 3).Type(kCategoryName, "Alpha").Click(kOK).Inspect([&](ui::Window& window) {
            // OK on a name that is already taken beeps once and keeps the category dialog open, so
            // the script can type "Gamma" into the same window.
            EXPECT_EQ(window.NibName(), KVPresetDialogNibs::kCreateCategoryDialog);
            EXPECT_EQ(sBeeps, 1);
        }).Type(kCategoryName, "Gamma").Click(kOK).Inspect(look)
        .Inspect([&](ui::Window& window) { EXPECT_EQ(window.Outlet(kPopUp)->ItemTitle(2), "Gamma"); })
        .Click(kCancel);
    Run(KVPresetDialogController::kAdd);
    // Beta stays at 1 after the separator and after the cancelled dialog; then Gamma, inserted
    // behind it at 2, becomes the selection.
    EXPECT_EQ(selected, (std::vector<int>{1, 1, 2}));
    // The folder exists although the preset dialog was cancelled: a category is made as soon as
    // its own dialog is confirmed.
    EXPECT_TRUE(fs::is_directory(folder + "/Gamma"));
}

// A category whose folder cannot be made used to be inserted as if made.
TEST_F(PresetDialogTest, ACategoryThatCannotBeMadeIsShownAndNotInserted)
{
    WritePreset("Alpha", "One");
    Load();
    // The presets folder turns into a file: no category folder can be made in it.
    DeleteFolder(folder);
    kvtest::WriteFileText(folder, "a file");
    kvtest::ScriptedSession session;
    std::vector<std::string> alert;
    int items = 0;
    int selected = -1;
    // With a single category the items are Alpha, separator and new category, so index 2 opens the
    // category dialog.
    session.script->Choose(kPopUp, 2).Type(kCategoryName, "Gamma").Click(kOK)
        .Inspect(Texts(alert, {"m_errorDescTextField"})).Click("_ok")
        .Inspect([&](ui::Window& window) {
            items = window.Outlet(kPopUp)->ItemCount();
            selected = window.Outlet(kPopUp)->SelectedIndex();
        }).Click(kCancel);
    Run(KVPresetDialogController::kAdd);
    // The file is removed before the ASSERT below, which would end the test early and leave it
    // standing where the presets folder belongs.
    fs::remove(folder);
    ASSERT_EQ(alert.size(), 1u);
    EXPECT_NE(alert[0].find("\"Gamma\""), std::string::npos) << alert[0];
    // Still Alpha, separator and new category, with the selection back on Alpha at 0.
    EXPECT_EQ(items, 3);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(model.GetPresetCategories().count(), 1u);
}

TEST_F(PresetDialogTest, AnEmptyTreeStartsWithOKDisabledUntilACategoryIsMade)
{
    Load();
    kvtest::ScriptedSession session;
    std::vector<bool> okEnabled;
    const auto look = [&](ui::Window& window) { okEnabled.push_back(window.Outlet(kOK)->IsEnabled()); };
    // Without categories the entry that makes a new one sits at index 1 instead of following a
    // list of names. OK is looked at before and after the category is made, hence false and then
    // true.
    session.script->Inspect(look).Choose(kPopUp, 1).Type(kCategoryName, "First").Click(kOK).Inspect(look)
        .Type(kName, "Made").Click(kOK);
    Run(KVPresetDialogController::kAdd);
    EXPECT_EQ(okEnabled, (std::vector<bool>{false, true}));
    EXPECT_TRUE(fs::exists(Path("First", "Made")));
}

TEST_F(PresetDialogTest, CategoriesOfEqualNamesKeepTheirOwnHandles)
{
    Load();
    // Both categories carry the same name, so only the returned handles distinguish them.
    const Plist first = model.CreateCategory(Plist::string("Same"));
    const Plist second = model.CreateCategory(Plist::string("Same"));
    kvtest::ScriptedSession session;
    int selected = -1;
    session.script->Inspect([&](ui::Window& window) { selected = window.Outlet(kPopUp)->SelectedIndex(); })
        .Click(kCancel);
    // The second handle must select index 1; a search by name would stop at the first "Same" and
    // give 0.
    Run(KVPresetDialogController::kEdit, second, Plist::string("x"));
    EXPECT_EQ(selected, 1);
    (void)first;
}

// The typed member is the whole field text after the user's input, not just the added part. Both
// carets count bytes while the limit counts characters: 31 letters and one emoji are 32
// characters, but put the caret at 35.
struct LimitRow {
    const char* label;
    const char* outlet;
    std::string before;
    std::string typed;
    long caret;
    std::string after;
    long caretAfter;
    bool beeps;
};

TEST_F(PresetDialogTest, FieldsKeepTheirLimitInWholeCharacters)
{
    WritePreset("Alpha", "One");
    Load();
    const std::string a32(32, 'a');
    const std::string c30(30, 'c');
    const std::string a31(31, 'a');
    // The excess is cut from just before the caret. Pasting 10 characters after 30 makes 40 with
    // the caret at 40, so 8 go and "01" stays with the caret at 32. With 41 characters and the
    // caret at 1 there are not 9 characters to cut before it, so the text stays as typed, though
    // it still beeps. In the emoji row one character too many means 4 bytes, and the caret moves
    // from 39 to 35.
    const LimitRow rows[] = {
        {"a 33rd character in the middle", kName, a32, a32.substr(0, 10) + "X" + a32.substr(10), 11, a32, 10, true},
        {"10 pasted after 30 keep 2", kCreator, c30, c30 + "0123456789", 40, c30 + "01", 32, true},
        {"caret nearer the start than the excess", kName, std::string(40, 'b'), "X" + std::string(40, 'b'), 1,
         "X" + std::string(40, 'b'), 1, true},
        {"within the limit", kDescription, "", std::string(200, 'd'), 200, std::string(200, 'd'), 200, false},
        {"an emoji across the limit", kName, a31, a31 + "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 39,
         a31 + "\xF0\x9F\x98\x80", 35, true},
    };
    for (const LimitRow& row : rows) {
        kvtest::ScriptedSession session;
        // SetUp runs once for the whole test, so the count has to be cleared for each row.
        sBeeps = 0;
        std::string text;
        long caret = -1;
        session.script->Inspect([&](ui::Window& window) {
            ui::Control& field = *window.Outlet(row.outlet);
            // Puts the starting text in place first, so that UserType is judged as a change from
            // it.
            field.SetText(row.before);
            field.UserType(row.typed, row.caret);
            text = field.Text();
            caret = field.InsertionPoint();
        }).Click(kCancel);
        Run(KVPresetDialogController::kAdd);
        EXPECT_EQ(text, row.after) << row.label;
        EXPECT_EQ(caret, row.caretAfter) << row.label;
        EXPECT_EQ(sBeeps > 0, row.beeps) << row.label;
    }
}

TEST_F(PresetDialogTest, TypingPastTheLimitKeepsTheFirst32Characters)
{
    Load();
    kvtest::ScriptedSession session;
    std::vector<std::string> texts;
    // 35 characters are typed, and the last three must be gone.
    session.script->Type(kName, std::string(32, 'n') + "XYZ").Inspect(Texts(texts, {kName})).Click(kCancel);
    Run(KVPresetDialogController::kAdd);
    EXPECT_EQ(texts, std::vector<std::string>{std::string(32, 'n')});
    EXPECT_GT(sBeeps, 0);
}

TEST_F(PresetDialogTest, NamesTheLibraryRefusesAreRefusedWithTheTextsKept)
{
    WritePreset("Alpha", "One");
    Load();
    const auto before = Snapshot(folder);
    // Names with a slash or a leading dot are tried both as a preset name and as a category name,
    // each in a session of its own.
    for (const char* bad : {"", ".", "..", ".hidden", "a/b", "../X"}) {
        // The preset name.
        {
            kvtest::ScriptedSession session;
            std::vector<std::string> alert;
            std::vector<std::string> back;
            const std::string shot = std::string(bad) == "a/b" ? "preset_refused_name" : "";
            session.script->Type(kName, bad).Type(kCreator, "Keep").Click(kOK)
                .Inspect(Texts(alert, {"m_errorDescTextField"}))
                .Inspect([&](ui::Window& window) {
                    if (!shot.empty()) {
                        EXPECT_TRUE(kvtest::ShownOnScreen(window, shot));
                    }
                })
                .Click("_ok").Inspect(Texts(back, {kName, kCreator})).Click(kCancel);
            Run(KVPresetDialogController::kAdd);
            ASSERT_EQ(alert.size(), 1u) << bad;
            EXPECT_NE(alert[0].find("preset name"), std::string::npos) << alert[0];
            EXPECT_EQ(back, (std::vector<std::string>{bad, "Keep"})) << bad;
        }
        // The category name.
        {
            kvtest::ScriptedSession session;
            std::vector<std::string> alert;
            std::vector<std::string> back;
            // The first Cancel closes the category dialog, which came back with the refused name,
            // and the second closes the preset dialog behind it.
            session.script->Choose(kPopUp, 2).Type(kCategoryName, bad).Click(kOK)
                .Inspect(Texts(alert, {"m_errorDescTextField"})).Click("_ok")
                .Inspect(Texts(back, {kCategoryName})).Click(kCancel).Click(kCancel);
            Run(KVPresetDialogController::kAdd);
            ASSERT_EQ(alert.size(), 1u) << bad;
            EXPECT_NE(alert[0].find("category name"), std::string::npos) << alert[0];
            EXPECT_EQ(back, std::vector<std::string>{bad});
        }
        // The snapshot covers the whole presets folder, so it would also show a preset named
        // "../X" that had landed beside Alpha instead of inside it.
        EXPECT_EQ(Snapshot(folder), before) << bad;
    }
}

// A write the library cannot make used to look done; now it is shown and the dialog comes back.
TEST_F(PresetDialogTest, AFailedWriteIsShownAndTheTextsComeBack)
{
    WritePreset("Alpha", "One");
    // Loading comes before the folder is swapped for a file, so the model still offers Alpha and
    // the failure arises only when the preset is written.
    Load();
    // The category's folder turns into a file: no preset can be written into it, not even by root.
    DeleteFolder(folder + "/Alpha");
    kvtest::WriteFileText(folder + "/Alpha", "a file");
    // Taken after the swap, so it holds the file that now stands in Alpha's place.
    const auto before = Snapshot(folder);
    kvtest::ScriptedSession session;
    std::vector<std::string> alert;
    std::vector<std::string> back;
    session.script->Type(kName, "New").Type(kDescription, "Typed").Click(kOK)
        .Inspect(Texts(alert, {"m_errorDescTextField"})).Click("_ok")
        .Inspect(Texts(back, {kName, kDescription})).Click(kCancel);
    Run(KVPresetDialogController::kAdd);
    ASSERT_EQ(alert.size(), 1u);
    EXPECT_NE(alert[0].find("\"New\""), std::string::npos) << alert[0];
    EXPECT_EQ(back, (std::vector<std::string>{"New", "Typed"}));
    EXPECT_EQ(Snapshot(folder), before);
}

TEST_F(PresetDialogTest, ShowPresetsFolderOpensItThroughTheOpener)
{
    Load();
    const std::string bin = kvtest::MakeTempDir("bin");
    const std::string record = bin + "/opened";
    // A small script named xdg-open writes its first argument to the record file. The printf adds
    // no newline, so the content can be compared with the folder path directly.
    kvtest::WriteFileText(bin + "/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > " + record + "\n");
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    // The test's own folder comes first in the search path, so its xdg-open is found ahead of an
    // installed one.
    kvtest::ScopedEnv path("PATH", bin + ":/usr/bin:/bin");
    kvtest::ScriptedSession session;
    session.script->Click("_openPresetsFolderButton").Click(kCancel);
    Run(KVPresetDialogController::kAdd);
    // The opener is a process of its own and may still be writing when Run returns, so the test
    // waits for the record to have content.
    kvtest::WaitUntil([&] { return !kvtest::ReadFileText(record).empty(); });
    EXPECT_EQ(kvtest::ReadFileText(record), folder);
}

TEST_F(PresetDialogTest, AWindowThatCannotBeBuiltIs1002AndRunDoesNothing)
{
    Load();
    ui::SetBuilderFailsForTesting(KVPresetDialogNibs::kPresetDialog, true);
    const auto before = Snapshot(folder);
    EXPECT_EQ(Run(KVPresetDialogController::kAdd), 1002);
    // Switched off before the last check, so that later tests get their window again.
    ui::SetBuilderFailsForTesting(KVPresetDialogNibs::kPresetDialog, false);
    EXPECT_EQ(Snapshot(folder), before);
}

} // namespace
