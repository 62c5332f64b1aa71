// The conduit's settings: the load rules and the first start, the editor flavours read from the
// Paths files, and the two XML answers read back as the catalogue reads them.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <pugixml.hpp>
#include <sys/resource.h>

#include "PresetFiles.h"
#include "conduit/KVArgList.h"
#include "conduit/KVPaletteModel.h"
#include "conduit/KVPhotoshopFlavors.h"
#include "engine/KVPresetFiles.h"
#include "shared/KVSessionPrefs.h"
#include "shared/LumakErrors.h"
#include "shared/LumakFileUtils.h"
#include "support/TestFiles.h"

namespace kvtest {
namespace {

// Drives the shared KVPaletteModel and KVArgList through what lies on disk: stored preferences,
// the editors' Paths files, the error log and the answer file. A test prepares the store and the
// Paths files before it calls SharedInstance(), because creating the model already runs a load
// and, when that load fails, picks an editor. PaletteModelTest empties the seven keys below before
// each test and destroys both shared objects after it. AnswerTest adds an output path in
// KVArgList, which both save methods write to, and a parser to read the answer back.
const char* const kKeys[] = {"EditTarget", "FileFormat", "ColorSpace", "BitDepth",
                             "EditWithApp", "StackWithOriginal", "EditAsSmartObject"};

std::string Key(const char* name) { return std::string(KVSessionPrefs::kPaletteModelPrefix) + name; }

// Reads the log from disk at each call, so a match belongs to the step under test only if the log
// was cleared just before it.
bool LogHolds(const std::string& text) { return ReadFileText(LumakErrors::LogPath()).find(text) != std::string::npos; }

// A file the Paths files can name as the application.
std::string ApplicationFile()
{
    const std::string path = TestRoot() + "/Applications/Editor Stand-in";
    std::filesystem::create_directories(TestRoot() + "/Applications");
    WriteFileText(path, "#!/bin/sh\n");
    return path;
}

// Writes the bytes as given, line ends included. The flavour must be one with a Paths file of its
// own, since PathsFile() can return an empty string.
void WritePathsFile(int flavour, const std::string& bytes)
{
    const std::string path = KVPhotoshopFlavors::PathsFile(flavour);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFileText(path, bytes);
}

void RemovePathsFiles()
{
    for (int flavour = 0; flavour < KVPhotoshopFlavors::kFlavorCount; ++flavour)
        if (const std::string path = KVPhotoshopFlavors::PathsFile(flavour); !path.empty())
            std::filesystem::remove(path);
}

// The 140 bytes the application's path follows in the older form.
std::string Header() { return std::string(140, 'h'); }

class PaletteModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KVSessionPrefs store;
        // An empty property list counts as a missing key, so a load now fails with 1009. Values
        // left by an earlier test would otherwise be loaded.
        for (const char* name : kKeys)
            store.putPropertyList(Key(name), plat::Plist());
        store.synchronize();
        RemovePathsFiles();
        presetFolder = FreshPresetFolder();
        LumakErrors::ClearErrorLog();
    }

    // Both objects are shared by the whole process. Without this the next test would get the old
    // model, its fields already set, and the old output path.
    void TearDown() override
    {
        KVPaletteModel::Destroy();
        KVArgList::Destroy();
    }

    // Stores the numbers unchecked, so a test can plant values outside a key's range. The two
    // switches get the opposite of their factory values, which shows whether a load reached them.
    static void StoreAll(int editTarget, int fileFormat, int colorSpace, int bitDepth, int editWithApp)
    {
        KVSessionPrefs store;
        store.putInt(Key("EditTarget"), editTarget);
        store.putInt(Key("FileFormat"), fileFormat);
        store.putInt(Key("ColorSpace"), colorSpace);
        store.putInt(Key("BitDepth"), bitDepth);
        store.putInt(Key("EditWithApp"), editWithApp);
        store.putBool(Key("StackWithOriginal"), false);
        store.putBool(Key("EditAsSmartObject"), true);
        store.synchronize();
    }

    std::string presetFolder;
};

// Load() moves a stored number to the nearest end of its key's range and still returns 0. The rows
// show 0 to 2 for EditTarget, FileFormat and ColorSpace, 0 to 1 for BitDepth and 0 to 5 for
// EditWithApp.
TEST_F(PaletteModelTest, StoredValuesAreClampedByEachKeysRule)
{
    struct Row {
        int stored[5]; // EditTarget, FileFormat, ColorSpace, BitDepth, EditWithApp
        int loaded[5];
    };
    // BitDepth is an index, not a number of bits: the stored 16 in the third row is limited to 1,
    // which the answer file writes as 16.
    for (const Row& row : {Row{{7, 1, -3, -1, 9}, {2, 1, 0, 0, 5}},
                           Row{{1, 2, 1, 1, 4}, {1, 2, 1, 1, 4}},
                           Row{{0, 0, 2, 16, 3}, {0, 0, 2, 1, 3}},
                           Row{{-1, 9, 99, 0, 1}, {0, 2, 2, 0, 1}},
                           Row{{2, -1, 0, 1, 0}, {2, 0, 0, 1, 0}},
                           Row{{1, 1, 1, 0, -2}, {1, 1, 1, 0, 0}},
                           Row{{1, 1, 1, 0, 5}, {1, 1, 1, 0, 5}}}) {
        StoreAll(row.stored[0], row.stored[1], row.stored[2], row.stored[3], row.stored[4]);
        KVPaletteModel* model = KVPaletteModel::SharedInstance();
        ASSERT_TRUE(model);
        EXPECT_EQ(model->Load(), 0);
        // Same order as the first five names in kKeys, since the failure message below takes the
        // key's name by this index.
        const int loaded[5] = {model->EditTarget, model->FileFormat, model->ColorSpace, model->BitDepth,
                               model->EditWithApp};
        for (int field = 0; field < 5; ++field)
            EXPECT_EQ(loaded[field], row.loaded[field]) << kKeys[field] << " stored as " << row.stored[field];
        EXPECT_FALSE(model->StackWithOriginal);
        EXPECT_TRUE(model->EditAsSmartObject);
        KVPaletteModel::Destroy();
    }
}

// With no settings stored the model keeps its factory values, apart from the editor, which it
// picks from the Paths files. The order of preference is 4, 2, 1, 0; with none installed the
// choice is 4.
TEST_F(PaletteModelTest, FirstStartKeepsTheFactoryValuesAndPicksTheNewestInstalledEditor)
{
    const std::string application = ApplicationFile();
    struct Row {
        std::vector<int> installed;
        int chosen;
    };
    for (const Row& row : {Row{{4, 2, 1, 0}, 4}, Row{{2, 1, 0}, 2}, Row{{1, 0}, 1}, Row{{0}, 0}, Row{{}, 4},
                           Row{{0, 2}, 2}}) {
        // A file left from the first row would make flavour 4 win in the later ones.
        RemovePathsFiles();
        for (int flavour : row.installed)
            WritePathsFile(flavour, flavour == 4 ? application + "\n" : Header() + application + "\n");
        LumakErrors::ClearErrorLog();
        KVPaletteModel* model = KVPaletteModel::SharedInstance();
        EXPECT_EQ(model->EditWithApp, row.chosen) << "installed: " << row.installed.size();
        EXPECT_EQ(model->EditTarget, 1);
        EXPECT_EQ(model->FileFormat, 0);
        EXPECT_EQ(model->ColorSpace, 0);
        EXPECT_EQ(model->BitDepth, 0);
        EXPECT_TRUE(model->StackWithOriginal);
        EXPECT_TRUE(model->UsePreset);
        EXPECT_FALSE(model->ShowUI);
        EXPECT_FALSE(model->EditAsSmartObject);
        EXPECT_EQ(LoggedCount(1009), 1) << "the first missing key ends the load";
        KVPaletteModel::Destroy();
    }
}

// EditAsSmartObject is read after the other six, so with just this key missing their stored values
// are already in the fields when the load fails. The editor is the exception: a failed load at
// creation makes the model choose it anew.
TEST_F(PaletteModelTest, LoadStopsAtTheFirstMissingKeyAndTheEditorIsThenChosenAgain)
{
    StoreAll(0, 1, 2, 1, 1);
    {
        KVSessionPrefs store;
        store.putPropertyList(Key("EditAsSmartObject"), plat::Plist());
        store.synchronize();
    }
    WritePathsFile(2, Header() + ApplicationFile());
    KVPaletteModel* model = KVPaletteModel::SharedInstance();
    EXPECT_EQ(model->EditTarget, 0);
    EXPECT_EQ(model->FileFormat, 1);
    EXPECT_EQ(model->ColorSpace, 2);
    EXPECT_EQ(model->BitDepth, 1);
    EXPECT_FALSE(model->StackWithOriginal);
    EXPECT_FALSE(model->EditAsSmartObject);
    EXPECT_EQ(model->EditWithApp, 2) << "the stored 1 is replaced by the newest installed editor";
    EXPECT_EQ(model->Load(), 1009);
}

// The range rule belongs to Load(), not to Store(): EditTarget 7 is stored as 7 and becomes 2 when
// it is read again.
TEST_F(PaletteModelTest, StoreWritesTheFieldsAsTheyAreAndTheNextLoadReadsThem)
{
    KVPaletteModel* model = KVPaletteModel::SharedInstance();
    model->EditTarget = 7;
    model->FileFormat = 1;
    model->ColorSpace = 2;
    model->BitDepth = 1;
    model->EditWithApp = 2;
    model->StackWithOriginal = false;
    model->EditAsSmartObject = true;
    ASSERT_EQ(model->Store(), 0);
    int32_t raw = 0;
    EXPECT_EQ(KVSessionPrefs().getInt(Key("EditTarget"), raw), 0);
    EXPECT_EQ(raw, 7);
    // Overwrites the fields, so that the values checked after the load have to come from the
    // store.
    model->FactoryDefaults();
    ASSERT_EQ(model->Load(), 0);
    EXPECT_EQ(model->EditTarget, 2);
    EXPECT_EQ(model->FileFormat, 1);
    EXPECT_EQ(model->ColorSpace, 2);
    EXPECT_EQ(model->BitDepth, 1);
    EXPECT_EQ(model->EditWithApp, 2);
    EXPECT_FALSE(model->StackWithOriginal);
    EXPECT_TRUE(model->EditAsSmartObject);
}

// SetEditMode() does more than set EditTarget: mode 2 also puts FileFormat to 0, written as PSD in
// the answer. Mode 1 leaves the format alone.
TEST_F(PaletteModelTest, EditModeTwoAlwaysUsesTheLayeredFormat)
{
    KVPaletteModel* model = KVPaletteModel::SharedInstance();
    model->FileFormat = 1;
    model->SetEditMode(1);
    EXPECT_EQ(model->EditTarget, 1);
    EXPECT_EQ(model->FileFormat, 1);
    model->SetEditMode(2);
    EXPECT_EQ(model->EditTarget, 2);
    EXPECT_EQ(model->FileFormat, 0);
}

TEST_F(PaletteModelTest, DefaultPresetIsTheNewestLastUsedPreset)
{
    EXPECT_EQ(KVPaletteModel::GetDefaultPreset(), GetLastUsedPresetPath());
    EXPECT_EQ(KVPaletteModel::GetDefaultPreset(), presetFolder + "/Recently Used/Last Used 1.kvp");
    EXPECT_EQ(KVPaletteModel::GetPresetBasePath(), presetFolder);
    EXPECT_EQ(KVPaletteModel::GetPathSeparator(), "/");
}

// The application's path ends at an LF, CR or NUL or at the end of the file, and a leading ~
// stands for the home folder. A flavour is installed when the path names something that exists.
// Flavour 0 needs no more than its Paths file, and 3 and 5 are reported as not installed even
// beside a valid file of flavour 4.
TEST_F(PaletteModelTest, PathsFilesNameTheApplicationWhateverEndsTheirLines)
{
    const std::string application = ApplicationFile();
    const std::string home = getenv("HOME");
    const std::string underHome = "~" + application.substr(home.size());
    ASSERT_EQ(application.rfind(home, 0), 0u);
    struct Row {
        const char* what;
        int flavour;
        std::string bytes;
        bool installed;
        const char* logged; // a part of the log line, or null for none
    };
    const std::vector<Row> rows = {
        {"line 1, LF", 4, application + "\nmore\n", true, nullptr},
        {"line 1, CRLF", 4, application + "\r\nmore\r\n", true, nullptr},
        {"line 1, CR", 4, application + "\rmore\r", true, nullptr},
        {"line 1, no terminator", 4, application, true, nullptr},
        {"line 1, NUL", 4, application + std::string(1, '\0') + "junk\n", true, nullptr},
        {"line 1 under ~", 4, underHome + "\n", true, nullptr},
        {"line 1 names nothing, 100 bytes", 4, "/no/such/editor\n" + std::string(84, 'x'), false, "is not the right size!"},
        {"empty", 4, "", false, "does not include the path to the application!"},
        {"140 bytes exactly", 4, Header(), false, "is not the right format!"},
        {"140-byte form, LF", 4, Header() + application + "\n", true, nullptr},
        {"140-byte form, CS3, CRLF", 1, Header() + application + "\r\n", true, nullptr},
        {"140-byte form, CS4, CR", 2, Header() + application + "\r", true, nullptr},
        {"140-byte form, CS4, none", 2, Header() + application, true, nullptr},
        {"140-byte form under ~", 1, Header() + underHome + "\n", true, nullptr},
        {"CS3, 100 bytes", 1, std::string(100, 'h'), false, "is not the right size!"},
        {"CS3, 140 bytes exactly", 1, Header(), false, "is not the right format!"},
        {"CS4, path names nothing", 2, Header() + "/no/such/editor\n", false, nullptr},
        {"CS2, anything", 0, "", true, nullptr},
        {"CS4 64-bit never", 3, Header() + application, false, nullptr},
        {"CS5 64-bit never", 5, application, false, nullptr},
    };
    for (const Row& row : rows) {
        RemovePathsFiles();
        // Flavours 3 and 5 are checked while a file that is valid for flavour 4 is in place, so
        // their false does not merely come from an absent file.
        const int written = row.flavour == 3 || row.flavour == 5 ? 4 : row.flavour;
        WritePathsFile(written, row.bytes);
        LumakErrors::ClearErrorLog();
        EXPECT_EQ(KVPaletteModel::PhotoshopFlavorExists(row.flavour), row.installed) << row.what;
        const std::string log = ReadFileText(LumakErrors::LogPath());
        if (row.logged) {
            EXPECT_NE(log.find(std::string("Paths file \"") + KVPhotoshopFlavors::PathsFile(row.flavour)),
                      std::string::npos) << row.what << ": " << log;
            EXPECT_NE(log.find(row.logged), std::string::npos) << row.what << ": " << log;
        } else {
            EXPECT_EQ(log.find("Paths file"), std::string::npos) << row.what << ": " << log;
        }
    }
    RemovePathsFiles();
    EXPECT_FALSE(KVPaletteModel::PhotoshopFlavorExists(0)) << "no Paths file";
    EXPECT_FALSE(KVPaletteModel::PhotoshopFlavorExists(6));
    EXPECT_FALSE(KVPaletteModel::PhotoshopFlavorExists(-1));
}

// The answers at a path of the test's own, read back with a real XML parser.
class AnswerTest : public PaletteModelTest {
protected:
    // Runs the base preparation, then sets the path in KVArgList, from where the save methods take
    // it. The base TearDown() destroys that object, so the path ends with the test.
    void SetUp() override
    {
        PaletteModelTest::SetUp();
        answerPath = MakeTempDir("answer") + "/answer.xml";
        KVArgList::SharedInstance()->SetXMLOutputPath(answerPath.c_str());
    }

    // Loads into the fixture's document and returns a node that points into it, so a node is valid
    // until the next Parse(). If the file cannot be parsed or has a different root, the node is
    // empty and its values read as empty strings.
    pugi::xml_node Parse(const char* root)
    {
        const pugi::xml_parse_result result = document.load_file(answerPath.c_str());
        EXPECT_TRUE(result) << result.description() << "\n" << ReadFileText(answerPath);
        return document.child(root);
    }

    std::string answerPath;
    pugi::xml_document document;
};

TEST_F(AnswerTest, SettingsAnswerHoldsEveryValueInItsLine)
{
    KVPaletteModel* model = KVPaletteModel::SharedInstance();
    model->SetSessionID("session 42");
    model->SetEditMode(2);
    model->ColorSpace = 2;
    model->BitDepth = 1;
    model->EditWithApp = 5;
    model->UsePreset = false;
    model->ShowUI = true;
    ASSERT_EQ(model->SaveAsXMLFile(), 0);
    const std::string defaultPreset = KVPaletteModel::GetDefaultPreset();
    // Compares the whole text, so element order, indentation and line ends count too. EditMode is
    // taken from EditTarget, where 2 is EditAsSmartObject, while the last element holds the
    // separate switch of that name, still at its factory value false.
    EXPECT_EQ(ReadFileText(answerPath), "<KestrovaneConduit>\n"
                                        "   <PresetKVN>" + defaultPreset + "</PresetKVN>\n"
                                        "   <DefaultPresetKVN>" + defaultPreset + "</DefaultPresetKVN>\n"
                                        "   <SessionID>session 42</SessionID>\n"
                                        "   <EditMode>EditAsSmartObject</EditMode>\n"
                                        "   <FileFormat>PSD</FileFormat>\n"
                                        "   <ColorSpace>sRGB</ColorSpace>\n"
                                        "   <BitDepth>16</BitDepth>\n"
                                        "   <EditWithApp>PhotoshopCS5_64</EditWithApp>\n"
                                        "   <StackWithOriginal>true</StackWithOriginal>\n"
                                        "   <UsePreset>false</UsePreset>\n"
                                        "   <ShowUI>true</ShowUI>\n"
                                        "   <EditAsSmartObject>false</EditAsSmartObject>\n"
                                        "</KestrovaneConduit>\n");
    EXPECT_EQ(model->PresetPath(), defaultPreset) << "an empty preset path becomes the default";

    struct Row {
        int editTarget, fileFormat, colorSpace, bitDepth, editWithApp;
        const char *editMode, *format, *space, *depth, *application;
    };
    // Fields set directly skip the limits of Load(), so numbers can lie outside the known names.
    // EditMode, ColorSpace and BitDepth then become empty texts, FileFormat 2 is written as PSD,
    // EditWithApp 6 as Unknown and 7 as an empty text.
    for (const Row& row : {Row{0, 1, 0, 0, 0, "EditOriginal", "TIFF", "AdobeRGB", "8", "PhotoshopCS2"},
                           Row{1, 2, 1, 5, 6, "EditCopyWithAdjustments", "PSD", "ProPhotoRGB", "", "Unknown"},
                           Row{3, 0, 3, -1, 7, "", "PSD", "", "", ""},
                           Row{-1, 0, -1, 0, 3, "", "PSD", "", "8", "PhotoshopCS4_64"}}) {
        model->EditTarget = row.editTarget;
        model->FileFormat = row.fileFormat;
        model->ColorSpace = row.colorSpace;
        model->BitDepth = row.bitDepth;
        model->EditWithApp = row.editWithApp;
        ASSERT_EQ(model->SaveAsXMLFile(), 0);
        const pugi::xml_node root = Parse("KestrovaneConduit");
        EXPECT_STREQ(root.child_value("EditMode"), row.editMode);
        EXPECT_STREQ(root.child_value("FileFormat"), row.format);
        EXPECT_STREQ(root.child_value("ColorSpace"), row.space);
        EXPECT_STREQ(root.child_value("BitDepth"), row.depth);
        EXPECT_STREQ(root.child_value("EditWithApp"), row.application);
    }
}

TEST_F(AnswerTest, HostileValuesComeBackAsTheyWereAndUnwritableOnesAreRefused)
{
    KVPaletteModel* model = KVPaletteModel::SharedInstance();
    // The closing tag would end the element early if it were written as it stands. The CR needs a
    // character reference, because an XML parser turns a plain CR LF into LF and the value would
    // come back one byte shorter.
    const std::string hostile = "a&b<c>d\"e'f</SessionID><x y='1'>\tg\r\nh";
    model->SetSessionID(hostile.c_str());
    model->SetPreset("/presets/R&D <1>/\"Quoted\".kvp");
    ASSERT_EQ(model->SaveAsXMLFile(), 0);
    const pugi::xml_node root = Parse("KestrovaneConduit");
    EXPECT_EQ(std::string(root.child_value("SessionID")), hostile);
    EXPECT_STREQ(root.child_value("PresetKVN"), "/presets/R&D <1>/\"Quoted\".kvp");
    EXPECT_EQ(std::distance(root.children().begin(), root.children().end()), 12);

    const std::vector<unsigned char> before = ReadFileBytes(answerPath);
    // Three texts that XML 1.0 in UTF-8 cannot hold: a control character, which has no escape
    // there either, the byte FF, which UTF-8 does not use, and C3, which opens a two-byte
    // character whose second byte is absent.
    for (const char* unwritable : {"bell\x07", "not \xFF UTF-8", "cut \xC3"}) {
        LumakErrors::ClearErrorLog();
        model->SetSessionID(unwritable);
        EXPECT_EQ(model->SaveAsXMLFile(), 1002) << unwritable;
        EXPECT_EQ(ReadFileBytes(answerPath), before) << "the old answer stays";
        EXPECT_EQ(LoggedCount(1002), 1);
        EXPECT_TRUE(LogHolds("The session ID")) << ReadFileText(LumakErrors::LogPath());
    }
}

// One bad name does not fail the list: a preset whose name cannot be written is left out, a
// category with such a name is left out together with its presets, and the call still returns 0.
TEST_F(AnswerTest, PresetListEscapesNamesAndSkipsThoseNoXMLCanHold)
{
    const std::string preset = PresetFileText("Ann", nullptr);
    WriteInCategory(presetFolder, "Plain", "Soft Focus.kvp", preset);
    WriteInCategory(presetFolder, "Plain", "Tilt 2.kvp", preset);
    WriteInCategory(presetFolder, "R&D <lab>", "\"Quoted\" & 'single'.kvp", preset);
    WriteInCategory(presetFolder, "R&D <lab>", "bell\x07.kvp", preset);
    WriteInCategory(presetFolder, "R&D <lab>", "Latin \xE9.kvp", preset); // ISO-8859-1, not UTF-8
    WriteInCategory(presetFolder, "Caf\xC3\xA9", "Cr\xC3\xA8me.kvp", preset);
    WriteInCategory(presetFolder, "Bad \xFF", "Inside.kvp", preset);
    KVPaletteModel* model = KVPaletteModel::SharedInstance();
    LumakErrors::ClearErrorLog();
    ASSERT_EQ(model->SavePresetListToXMLFile(), 0);

    const std::string text = ReadFileText(answerPath);
    EXPECT_NE(text.find("   <Category name=\"Plain\">\n"
                        "      <Preset name=\"Soft Focus\"></Preset>\n"
                        "      <Preset name=\"Tilt 2\"></Preset>\n"
                        "   </Category>\n"),
              std::string::npos)
        << "ordinary names are written as they stand\n" << text;
    const pugi::xml_node root = Parse("KestrovanePresets");
    EXPECT_EQ(std::string(root.attribute("basePath").value()), presetFolder);
    EXPECT_STREQ(root.attribute("defaultPreset").value(), "Last Used 1");
    EXPECT_STREQ(root.attribute("presetSuffix").value(), "kvp");
    EXPECT_STREQ(root.attribute("presetSeparator").value(), "/");
    std::vector<std::string> listed;
    for (const pugi::xml_node category : root.children("Category")) {
        listed.push_back(category.attribute("name").value());
        for (const pugi::xml_node entry : category.children("Preset"))
            listed.push_back(std::string("  ") + entry.attribute("name").value());
    }
    // Sorted order is expected, although Plain was created first and the accented category last.
    // Recently Used, the folder in the default preset's path, is not listed.
    EXPECT_EQ(listed, (std::vector<std::string>{"Caf\xC3\xA9", "  Cr\xC3\xA8me", "Plain", "  Soft Focus", "  Tilt 2",
                                                "R&D <lab>", "  \"Quoted\" & 'single'"}));
    EXPECT_TRUE(LogHolds("Skipped the category \"Bad \\xFF\": its name is invalid UTF-8"))
        << ReadFileText(LumakErrors::LogPath());
    EXPECT_TRUE(LogHolds("Skipped the preset \"bell\\x07\""));
    EXPECT_TRUE(LogHolds("Skipped the preset \"Latin \\xE9\""));
}

TEST_F(AnswerTest, PresetListWithoutCategoriesHoldsOnlyItsFirstAndLastLine)
{
    ASSERT_EQ(KVPaletteModel::SharedInstance()->SavePresetListToXMLFile(), 0);
    EXPECT_EQ(ReadFileText(answerPath), "<KestrovanePresets basePath=\"" + presetFolder +
                                            "\" defaultPreset=\"Last Used 1\" presetSuffix=\"kvp\" "
                                            "presetSeparator=\"/\">\n</KestrovanePresets>\n");
}

// Writes fail beyond a size while it lives; the process is not killed for trying.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        // Set before the limit: a write beyond it raises SIGXFSZ, which ends the process by
        // default. With the signal ignored, the write fails with an error the model can report.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Lowers the soft limit only. A process without privileges could not raise a lowered hard
        // limit again, and the destructor has to restore the old value.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit()
    {
        // Limit first, then handler: in the opposite order a write between the two could still
        // raise the signal with its old action.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// Counts the folder's direct entries, so a temporary file left beside the answer shows as one
// more.
size_t EntriesIn(const std::string& folder)
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                             std::filesystem::directory_iterator()));
}

TEST_F(AnswerTest, FailedWritesAre1002AndLeaveTheOldAnswerByteIdentical)
{
    // Answers larger than the limit, while the log (emptied) stays below it.
    constexpr size_t kLimit = 4096;
    // Forty names of over 150 characters make more than 40 * 150 = 6000 bytes of preset list,
    // beyond the 4096 allowed.
    const std::string longName(150, 'n');
    for (int index = 0; index < 40; ++index)
        WriteInCategory(presetFolder, "Many", longName + std::to_string(index) + ".kvp", "");
    KVPaletteModel* model = KVPaletteModel::SharedInstance();
    ASSERT_EQ(model->SaveAsXMLFile(), 0);
    const std::vector<unsigned char> before = ReadFileBytes(answerPath);
    const std::string folder = std::filesystem::path(answerPath).parent_path();
    const size_t entriesBefore = EntriesIn(folder);
    // The session ID alone fills the 4096 bytes, so the elements around it push the answer past
    // the limit.
    model->SetSessionID(std::string(kLimit, 's').c_str());
    LumakErrors::ClearErrorLog();
    {
        // Ends with the block: the later saves to unusable paths must fail because of the path,
        // and the session ID is still long enough to hit the limit.
        ScopedFileSizeLimit limit(kLimit);
        EXPECT_EQ(model->SaveAsXMLFile(), 1002);
        EXPECT_EQ(model->SavePresetListToXMLFile(), 1002);
    }
    EXPECT_EQ(ReadFileBytes(answerPath), before);
    EXPECT_EQ(EntriesIn(folder), entriesBefore) << "no partial answer is left";
    EXPECT_EQ(LoggedCount(1002), 2);
    EXPECT_TRUE(LogHolds("KVPaletteModel::SaveAsXMLFile> Cannot write the answer"));
    EXPECT_TRUE(LogHolds("KVPaletteModel::SavePresetListToXMLFile> Cannot write the answer"));

    KVArgList::SharedInstance()->SetXMLOutputPath((answerPath + "/inside a file").c_str());
    EXPECT_EQ(model->SaveAsXMLFile(), 1002) << "a path that cannot name a file";
    KVArgList::SharedInstance()->SetXMLOutputPath("");
    EXPECT_EQ(model->SavePresetListToXMLFile(), 1002);
    EXPECT_EQ(ReadFileBytes(answerPath), before);
}

TEST(ArgListTest, TextsAreCopiesAndTheDumpFramesEveryField)
{
    KVArgList* list = KVArgList::SharedInstance();
    ASSERT_TRUE(list);
    std::string session = "s-1";
    list->SetSessionID(session.c_str());
    // Changes the caller's buffer after the call: a list that kept the pointer would now return
    // x-1.
    session[0] = 'x';
    list->SetMessage("PROCESS_IMAGE");
    list->SetImagePath("/photos/a.tif");
    list->SetPresetPath("/p.kvp");
    list->SetSmartObjectImagePath("/photos/a-Edit.psd");
    list->SetXMLOutputPath("/tmp/a.xml");
    list->showUI = true;
    EXPECT_STREQ(list->SessionID(), "s-1");
    LumakErrors::ClearErrorLog();
    list->DebugDump();
    const std::string log = ReadFileText(LumakErrors::LogPath());
    size_t at = 0;
    // Each search starts at the previous match, so the texts must come in this order; other text
    // between them does not matter.
    for (const char* line : {"KVArgList::DebugDump> ------------------------>\n", "sessionID", "s-1", "message",
                             "PROCESS_IMAGE", "showUI", "TRUE", "EditAsSmartObj", "FALSE", "file", "/photos/a.tif",
                             "SmartObjectFile", "/photos/a-Edit.psd", "preset", "/p.kvp", "xmlOutput", "/tmp/a.xml",
                             "KVArgList::DebugDump> <------------------------\n"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << " in\n" << log;
    }
    KVArgList::Destroy();
    // Fetched again because the old pointer is dead after Destroy(). The new list returns empty
    // strings, not null, which EXPECT_STREQ would tell apart.
    list = KVArgList::SharedInstance();
    for (const char* text : {list->SessionID(), list->GetMessage(), list->ImagePath(), list->PresetPath(),
                             list->SmartObjectImagePath(), list->XMLOutputPath()})
        EXPECT_STREQ(text, "");
    EXPECT_FALSE(list->showUI);
    KVArgList::Destroy();
}

} // namespace
} // namespace kvtest
