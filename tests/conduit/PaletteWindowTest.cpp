// The palette: the controller's message table, the window's controls per edit mode, the texts of
// the selected item, how each way of ending it stores the settings, the search, and the edit-with
// items, headless and on the X server.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QRadioButton>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../dialog/DialogTestSupport.h"
#include "PresetFiles.h"
#include "conduit/KVPaletteController.h"
#include "conduit/KVPaletteModel.h"
#include "conduit/KVPhotoshopFlavors.h"
#include "conduit/MainPalette.h"
#include "platform/Bundle.h"
#include "shared/KVSessionPrefs.h"
#include "shared/LumakErrors.h"
#include "support/RasterPixels.h"
#include "support/TestFiles.h"
#include "ui/Builders.h"
#include "ui/Modal.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;

// These are the names KVPaletteModel::Store writes, without their prefix. A setting added there
// belongs here too, or ForgetStoredKeys leaves it behind and StoredKeyCount misses it; the count
// of 7 expected after Open and Apply Preset depends on this list.
constexpr const char* kStoredKeys[] = {"EditTarget",  "FileFormat",        "ColorSpace",       "BitDepth",
                                       "EditWithApp", "StackWithOriginal", "EditAsSmartObject"};

std::string StoredKey(const char* name) { return std::string(KVSessionPrefs::kPaletteModelPrefix) + name; }

// The program's bundle folder, made from its description and string table.
std::shared_ptr<plat::Bundle> MakePaletteBundle()
{
    const fs::path bundle = fs::path(MakeTempDir("bundle")) / "KVPalette.app";
    const fs::path source = KV_PALETTE_SOURCE_DIR;
    fs::create_directories(bundle / "Contents/Resources/en.lproj");
    fs::copy_file(source / "Info.plist", bundle / "Contents/Info.plist");
    fs::copy_file(source / "resources/en.lproj/Localizable.strings",
                  bundle / "Contents/Resources/en.lproj/Localizable.strings");
    return plat::Bundle::Open(bundle.string());
}

// The picture is encoded in memory, so no image file is needed. Its 8 by 8 size is what
// SelectionShowsThePresetOrAsksForOne later expects from the preview view.
std::vector<uint8_t> PngBytes()
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

// Makes a flavour's Paths file naming an application file: on its first line for flavour 4,
// after 140 bytes for the older flavours.
void InstallFlavour(int flavour)
{
    const std::string application = MakeTempDir("editor") + "/editor";
    WriteFileText(application, "");
    fs::create_directories(fs::path(KVPhotoshopFlavors::PathsFile(flavour)).parent_path());
    const std::string header = flavour == 4 ? "" : std::string(140, '-');
    WriteFileText(KVPhotoshopFlavors::PathsFile(flavour), header + application + "\n");
}

// PathsFile can give an empty string for a flavour, and that one is skipped. Removing a file that
// is not there is no error for fs::remove, so this also works before anything was installed.
void RemoveFlavours()
{
    for (int flavour = 0; flavour < KVPhotoshopFlavors::kFlavorCount; ++flavour)
        if (const std::string paths = KVPhotoshopFlavors::PathsFile(flavour); !paths.empty())
            fs::remove(paths);
}

// Storing a null property list under a key takes the key away: StoredKeyCount finds 0 afterwards
// unless the palette has stored its settings since.
void ForgetStoredKeys()
{
    KVSessionPrefs prefs;
    for (const char* key : kStoredKeys)
        prefs.putPropertyList(StoredKey(key), plat::Plist());
    prefs.synchronize();
}

// A key counts when getPropertyList returns 0, whatever its value, so a setting stored as false or
// 0 still counts.
int StoredKeyCount()
{
    KVSessionPrefs prefs;
    int count = 0;
    for (const char* key : kStoredKeys) {
        plat::Plist value;
        count += prefs.getPropertyList(StoredKey(key), value) == 0 ? 1 : 0;
    }
    return count;
}

// What the palette changes of the model.
struct Settings {
    // The order of these fields is a rule. Read and the test tables fill Settings by position, so
    // a field put in the middle shifts every number after it.
    int editTarget;
    int fileFormat;
    int colorSpace;
    int bitDepth;
    int editWithApp;
    bool stackWithOriginal;
    bool editAsSmartObject;
    bool operator==(const Settings&) const = default;
};

Settings Read(const KVPaletteModel& model)
{
    return {model.EditTarget,  model.FileFormat,        model.ColorSpace,       model.BitDepth,
            model.EditWithApp, model.StackWithOriginal, model.EditAsSmartObject};
}

void Write(KVPaletteModel& model, const Settings& settings)
{
    model.EditTarget = settings.editTarget;
    model.FileFormat = settings.fileFormat;
    model.ColorSpace = settings.colorSpace;
    model.BitDepth = settings.bitDepth;
    model.EditWithApp = settings.editWithApp;
    model.StackWithOriginal = settings.stackWithOriginal;
    model.EditAsSmartObject = settings.editAsSmartObject;
}

// The test library finds this operator when a comparison fails and prints the seven values in
// field order, such as "1 1 0 0 4 1 0", in place of raw bytes.
std::ostream& operator<<(std::ostream& out, const Settings& s)
{
    return out << s.editTarget << ' ' << s.fileFormat << ' ' << s.colorSpace << ' ' << s.bitDepth << ' '
               << s.editWithApp << ' ' << s.stackWithOriginal << ' ' << s.editAsSmartObject;
}

// Records the messages a window sends.
class Recorder : public LumakMessageHandler {
public:
    // Only the message and its whole number are kept; the floating-point argument is dropped, so
    // the tests that use this class say nothing about it.
    long HandleMessage(int message, long value, double) override
    {
        messages.emplace_back(message, value);
        return 0;
    }
    std::vector<std::pair<int, long>> messages;
};

// Presets "Landscape/Soft" (an author alone) and "Portrait/Dreamy" (author, description and a
// preview); the flavours 4 and 1 installed; the palette made by its controller.
class PaletteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plat::Bundle::SetMain(MakePaletteBundle()); }

    // The files come first and the palette last, because the palette shows what it finds on disk
    // when it is built. Landscape becomes row 0 and Portrait row 1, both collapsed, and the tests
    // count rows from there.
    void SetUp() override
    {
        const std::string folder = FreshPresetFolder();
        WriteInCategory(folder, "Landscape", "Soft.kvp", PresetFileText("Ann", nullptr));
        const std::vector<uint8_t> png = PngBytes();
        WriteInCategory(folder, "Portrait", "Dreamy.kvp", PresetFileText("Bo", "haze", &png));
        RemoveFlavours();
        InstallFlavour(4);
        InstallFlavour(1);
        ForgetStoredKeys();
        LumakErrors::ClearErrorLog();
        MakePalette();
    }

    // Several tests call this in mid-test to start over, and the test library calls it once more
    // at the end. Afterwards controller, model and palette point to deleted objects until
    // MakePalette sets them again.
    void TearDown() override
    {
        KVPaletteController::Destroy();
        KVPaletteModel::Destroy();
    }

    // Init has to come before Window, since it is the call that builds the window. The palette
    // pointer, and with it Outlet, is good only until Run returns, because Run releases the
    // window; the model lives on until TearDown.
    void MakePalette()
    {
        controller = KVPaletteController::SharedInstance();
        ASSERT_EQ(controller->Init(), 0);
        model = KVPaletteModel::SharedInstance();
        palette = controller->Window();
    }

    ui::Control& Outlet(const char* name) const { return *palette->Outlet(name); }

    // Two spaces stand for each level, so the preset Soft at level 1 reads "  Soft" and its
    // category "Landscape". One comparison then checks order, nesting and expansion together.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        const ui::Control& list = Outlet("PresetList");
        for (int row = 0; row < list.ItemCount(); ++row)
            rows.push_back(std::string(list.ItemLook(row).level * 2, ' ') + list.ItemTitle(row));
        return rows;
    }

    KVPaletteController* controller = nullptr;
    KVPaletteModel* model = nullptr;
    MainPalette* palette = nullptr;
};

// The model is written back to the same start before each case, so the expected row differs from
// start only by what that one message did and no case depends on an earlier one.
TEST_F(PaletteTest, MessageTable)
{
    const Settings start{1, 1, 0, 0, 4, true, false};
    struct Case {
        int message;
        long value;
        Settings expected;
    };
    // File format 2 is no value of its own in the model: it becomes format 0 with the smart-object
    // flag on, and plain 0 turns the flag off. Message 14 reaches SetEditMode(2), which sets the
    // target to 2 and forces format 0, hence {2, 0, ...} from a start of {1, 1, ...}.
    const Case cases[] = {
        {0, 2, {1, 1, 2, 0, 4, true, false}},   // colour space
        {1, 2, {1, 0, 0, 0, 4, true, true}},    // the smart-object file format
        {1, 0, {1, 0, 0, 0, 4, true, false}},   // PSD
        {2, 1, {1, 1, 0, 1, 4, true, false}},   // bit depth
        {3, 1, {1, 1, 0, 0, 1, true, false}},   // editor flavour
        {7, 0, {1, 1, 0, 0, 4, false, false}},  // stack with the original
        {7, 2, {1, 1, 0, 0, 4, false, false}},  // only 1 is on
        {8, 0, {0, 1, 0, 0, 4, true, false}},   // edit the original
        {9, 0, {1, 1, 0, 0, 4, true, false}},   // edit a copy
        {14, 0, {2, 0, 0, 0, 4, true, false}},  // edit as a smart object: PSD
        {15, 1, {1, 1, 0, 0, 4, true, false}},  // no such message
        {-1, 1, {1, 1, 0, 0, 4, true, false}},  // no such message
    };
    for (const Case& c : cases) {
        Write(*model, start);
        EXPECT_EQ(controller->HandleMessage(c.message, c.value, 0.0), 0);
        EXPECT_EQ(Read(*model), c.expected) << "message " << c.message << " value " << c.value;
    }

    // This start has the flag already on, which the table's start does not. SetEditMode writes the
    // target and the format alone, so the flag must come through unchanged.
    Write(*model, {1, 0, 0, 0, 4, true, true});
    controller->HandleMessage(14, 0, 0.0);
    EXPECT_TRUE(model->EditAsSmartObject) << "edit mode 2 leaves the smart-object flag alone";

    Write(*model, start);
    // Message 0 with value 2 changes the colour space in the table above, so an unchanged model
    // here can only come from the enabled flag.
    controller->enabled = false;
    controller->HandleMessage(0, 2, 0.0);
    EXPECT_EQ(Read(*model), start) << "a disabled controller handles nothing";
}

TEST_F(PaletteTest, UserActionsSendTheirMessagesAndRefreshesSendNone)
{
    // The recorder takes the controller's place as the window's handler, so the gestures below are
    // written down and do not reach the model.
    Recorder recorder;
    palette->setEventHandler(&recorder);
    EXPECT_TRUE(recorder.enabled);
    controller->RefreshFromModel();
    controller->OnPresetSelectionChanged();
    EXPECT_TRUE(recorder.messages.empty());

    // UserChoose takes a row, but the message carries the row's tag. In the edit-with pop-up the
    // two differ: row 0 has tag 4 and row 1 has tag 1.
    Outlet("FileFormatComboBox").UserChoose(2);
    Outlet("ColorSpaceComboBox").UserChoose(1);
    Outlet("BitDepthComboBox").UserChoose(1);
    Outlet("EditWithComboBox").UserChoose(1); // CS3, flavour 1
    Outlet("StackWithOrigCheckBox").UserClick();
    Outlet("EditOriginalRadioButton").UserClick();
    Outlet("EditCopyWithAdjRadioButton").UserClick();
    Outlet("EditAsSmartObjectRadioButton").UserClick();
    Outlet("PresetList").UserChoose(1);
    Outlet("PresetList").UserDoubleClick(1);
    Outlet("SearchField").UserType("ha");
    Outlet("HelpButton").UserClick();
    Outlet("OpenButton").UserClick();
    Outlet("CancelButton").UserClick();
    Outlet("ApplyPresetButton").UserClick(); // disabled: a category is selected
    Outlet("ApplyPresetButton").SetEnabled(true);
    Outlet("ApplyPresetButton").UserClick();
    // The pairs follow the gestures one for one, except that the click on the disabled Apply
    // button adds none. Message 4 stands twice because a double-click in the list and the enabled
    // Apply button send the same message.
    const std::vector<std::pair<int, long>> expected{{1, 2}, {0, 1}, {2, 1}, {3, 1}, {7, 0}, {8, 0}, {9, 0}, {14, 0},
                                                     {10, 0}, {4, 0}, {12, 0}, {13, 0}, {5, 0}, {6, 0}, {4, 0}};
    EXPECT_EQ(recorder.messages, expected);
}

TEST_F(PaletteTest, OptionsAreEnabledOnlyForACopyWithAdjustments)
{
    const char* options[] = {"FileFormatLabel",    "ColorSpaceLabel",    "BitDepthLabel",
                             "EditWithAppLabel",   "FileFormatComboBox", "ColorSpaceComboBox",
                             "BitDepthComboBox",   "EditWithComboBox",   "StackWithOrigCheckBox"};
    const char* radios[] = {"EditOriginalRadioButton", "EditCopyWithAdjRadioButton", "EditAsSmartObjectRadioButton"};
    // Mode 1 comes last so that the options are enabled again when the file format pop-up is used
    // after the loop. The radios array is indexed by mode, so its order must match the values of
    // EditTarget.
    for (int mode : {0, 2, 1}) {
        Outlet(radios[mode]).UserClick();
        EXPECT_EQ(model->EditTarget, mode);
        for (int radio = 0; radio < 3; ++radio)
            EXPECT_EQ(Outlet(radios[radio]).Value(), radio == mode ? 1.0 : 0.0) << mode << " " << radios[radio];
        for (const char* option : options)
            EXPECT_EQ(Outlet(option).IsEnabled(), mode == 1) << "mode " << mode << ": " << option;
    }

    // Choosing tag 2 stores format 0 and turns the smart-object flag on. The refresh has to read
    // both to select tag 2 again; going by FileFormat alone it would show plain PSD.
    Outlet("FileFormatComboBox").UserChoose(2);
    controller->RefreshFromModel();
    EXPECT_EQ(Outlet("FileFormatComboBox").ItemTag(Outlet("FileFormatComboBox").SelectedIndex()), 2);
    EXPECT_EQ(model->FileFormat, 0);
}

// The radio buttons and the pop-ups as the user reaches them, on real widgets under Qt.
TEST_F(PaletteTest, GesturesOnTheOptionsReachTheModel)
{
    if (ExpectsQt()) {
        EXPECT_NE(qobject_cast<QRadioButton*>(Outlet("EditOriginalRadioButton").Widget()), nullptr);
    }
    // The gestures are queued here and carried out while Run shows the window. The last one has to
    // end the session; the checks after Run see what is left of it.
    ScriptedSession session;
    session.script->Choose("BitDepthComboBox", 1)
        .Click("EditAsSmartObjectRadioButton")
        .Click("EditAsSmartObjectRadioButton")
        .Inspect([this](ui::Window&) {
            EXPECT_EQ(model->EditTarget, 2);
            EXPECT_EQ(Outlet("EditAsSmartObjectRadioButton").Value(), 1.0) << "a second click keeps it on";
            EXPECT_EQ(Outlet("EditCopyWithAdjRadioButton").Value(), 0.0);
            EXPECT_FALSE(Outlet("BitDepthComboBox").IsEnabled());
        })
        .Click("EditOriginalRadioButton")
        .Click("CancelButton");
    EXPECT_EQ(controller->Run(), 1007);
    // Cancelling does not undo what was chosen: the model keeps target 0 and bit depth 1, while
    // none of it reaches the stored preferences.
    EXPECT_EQ(model->EditTarget, 0);
    EXPECT_EQ(model->BitDepth, 1);
    EXPECT_EQ(StoredKeyCount(), 0);
}

TEST_F(PaletteTest, SelectionShowsThePresetOrAsksForOne)
{
    ui::Control& list = Outlet("PresetList");
    ui::Control& description = Outlet("DescriptionTextBox");
    EXPECT_FALSE(Outlet("ApplyPresetButton").IsEnabled()) << "row 0 is a category";
    EXPECT_EQ(Outlet("NoPreviewText").Text(), "");
    // Opening row 0 puts Soft in at row 1 and moves Portrait from row 1 to row 2, which is why the
    // second call says 2.
    controller->PresetList().ExpandItemAtIndex(0);
    controller->PresetList().ExpandItemAtIndex(2);
    ASSERT_EQ(Rows(), (std::vector<std::string>{"Landscape", "  Soft", "Portrait", "  Dreamy"}));

    list.UserChoose(1);
    // The author's line ends with a line break even when no description follows it.
    EXPECT_EQ(description.Text(), "Author: Ann\n");
    EXPECT_TRUE(Outlet("ApplyPresetButton").IsEnabled());
    EXPECT_EQ(Outlet("NoPreviewText").Text(), "No Preview");
    EXPECT_TRUE(Outlet("PresetPreviewView").IsHidden());
    EXPECT_EQ(fs::path(model->PresetPath()).filename(), "Soft.kvp");

    list.UserChoose(3);
    EXPECT_EQ(description.Text(), "Author: Bo\nDescription: haze");
    EXPECT_EQ(Outlet("NoPreviewText").Text(), "");
    EXPECT_FALSE(Outlet("PresetPreviewView").IsHidden());
    EXPECT_EQ(kvtest::SizeOf(Outlet("PresetPreviewView").Image()), QSize(8, 8));

    // A category is not a preset, so the model's path goes back to the default preset and does not
    // stay on Dreamy. The "No Preview" text is kept for a real preset that lacks a picture.
    list.UserChoose(2);
    EXPECT_EQ(description.Text(), "Select a preset to see its description.");
    EXPECT_FALSE(Outlet("ApplyPresetButton").IsEnabled());
    EXPECT_EQ(model->PresetPath(), KVPaletteModel::GetDefaultPreset());
    EXPECT_EQ(Outlet("NoPreviewText").Text(), "");
    EXPECT_TRUE(Outlet("PresetPreviewView").IsHidden());
}

TEST_F(PaletteTest, SearchAddsAndRemovesItsCategory)
{
    // The capitals match the description "haze" of Dreamy, so case is ignored and the description
    // is searched. The results category arrives expanded, while the two others stay collapsed.
    Outlet("SearchField").UserType("HAZE");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Search Results", "  Dreamy", "Landscape", "Portrait"}));
    Outlet("SearchField").UserType("");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Landscape", "Portrait"}));
}

TEST_F(PaletteTest, EditWithOffersTheInstalledFlavoursNewestFirst)
{
    const ui::Control& popUp = Outlet("EditWithComboBox");
    ASSERT_EQ(popUp.ItemCount(), 2);
    EXPECT_EQ(popUp.ItemTitle(0), "Adobe Photoshop CS5");
    EXPECT_EQ(popUp.ItemTag(0), 4);
    EXPECT_EQ(popUp.ItemTitle(1), "Adobe Photoshop CS3");
    EXPECT_EQ(popUp.ItemTag(1), 1);
    EXPECT_EQ(popUp.ItemTag(popUp.SelectedIndex()), 4);

    // A new palette is needed to see the change, as the present one was filled while both Paths
    // files existed.
    TearDown();
    RemoveFlavours();
    MakePalette();
    EXPECT_EQ(Outlet("EditWithComboBox").ItemCount(), 0);
}

// Each way of ending the palette: its code, whether the seven keys were stored, ShowUI after it.
TEST_F(PaletteTest, OpenAndApplyStoreTheSettingsCancelAndCloseStoreNothing)
{
    struct Case {
        const char* name;
        std::function<void(ui::TestScript&)> gesture;
        int code;
        bool stored;
        bool showUI;
    };
    const Case cases[] = {
        {"Open", [](ui::TestScript& s) { s.Click("OpenButton"); }, 0, true, true},
        {"Apply Preset", [](ui::TestScript& s) { s.Choose("PresetList", 0).DoubleClick("PresetList", 0); }, 0, true,
         false},
        {"Cancel", [](ui::TestScript& s) { s.Click("CancelButton"); }, 1007, false, false},
        {"close box", [](ui::TestScript& s) { s.CloseBox(); }, 1007, false, false},
        {"Escape", [](ui::TestScript& s) { s.Key("SearchField", ui::kKeyEscape); }, 1007, false, false},
        {"nobody answers", [](ui::TestScript&) {}, 1007, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own palette, because Run released the last one, and cleared keys,
        // because Open and Apply Preset leave seven behind that would spoil the count for Cancel.
        TearDown();
        ForgetStoredKeys();
        MakePalette();
        ScriptedSession session;
        Outlet("ColorSpaceComboBox").UserChoose(2);
        c.gesture(*session.script);
        EXPECT_EQ(controller->Run(), c.code);
        EXPECT_EQ(controller->Window(), nullptr) << "released after the session";
        EXPECT_EQ(StoredKeyCount(), c.stored ? 7 : 0);
        EXPECT_EQ(model->ShowUI, c.showUI);
        if (c.stored) {
            KVSessionPrefs prefs;
            // The start value -1 is no colour space the test uses, so a read that wrote nothing
            // cannot pass for the 2 chosen above.
            int32_t colorSpace = -1;
            EXPECT_EQ(prefs.getInt(StoredKey("ColorSpace"), colorSpace), 0);
            EXPECT_EQ(colorSpace, 2);
        }
        if (c.stored && !c.showUI) {
            EXPECT_EQ(model->PresetPath(), KVPaletteModel::GetDefaultPreset()) << "a category applies the default";
        }
    }
}

TEST_F(PaletteTest, AppliesThePresetChosenUnderACategoryOpenedByItsTriangle)
{
    ScriptedSession session;
    // Opening Portrait at row 1 puts Dreamy at row 2, so the later Choose is right only after this
    // step.
    session.script->Disclose("PresetList", 1)
        .Inspect([this](ui::Window&) {
            EXPECT_EQ(Rows(), (std::vector<std::string>{"Landscape", "Portrait", "  Dreamy"}));
        })
        .Choose("PresetList", 2)
        .Click("ApplyPresetButton");
    EXPECT_EQ(controller->Run(), 0);
    EXPECT_FALSE(model->ShowUI);
    EXPECT_EQ(fs::path(model->PresetPath()).filename(), "Dreamy.kvp");
}

TEST_F(PaletteTest, ShowsOnScreenAtTheStatusLevel)
{
    EXPECT_EQ(palette->Window().Level(), ui::WindowLevel::Status);
    // Dreamy is the preset with a preview, so the window captured on screen shows a picture and a
    // full description.
    controller->PresetList().ExpandItemAtIndex(1);
    Outlet("PresetList").UserChoose(2);
    ScriptedSession session;
    session.script->Inspect([](ui::Window& shown) { EXPECT_TRUE(ShownOnScreen(shown, "conduit-palette")); })
        .Click("CancelButton");
    EXPECT_EQ(controller->Run(), 1007);
}

TEST_F(PaletteTest, AHelpFileThatCannotBeOpenedIsLogged)
{
    // The share folder is replaced by a new, empty one, so there is no help file to launch.
    ScopedEnv share("KESTROVANE_SHARE_DIR", MakeTempDir("share"));
    EXPECT_EQ(controller->OnHelpButton(), 1016);
    EXPECT_NE(ReadFileText(LumakErrors::LogPath()).find("KVPaletteController::OnHelpButton> ERROR: Help file not launched\n"),
              std::string::npos);
}

TEST_F(PaletteTest, AWindowThatCannotBeBuiltFailsInit)
{
    // SetUp has already built a palette, so it is taken down first and Init has to load the window
    // anew. Init returns 1002, while the event it logs carries 1016.
    TearDown();
    ui::SetBuilderFailsForTesting(MainPalette::kNibName, true);
    const int before = LoggedCount(1016);
    EXPECT_EQ(KVPaletteController::SharedInstance()->Init(), 1002);
    // The switch is turned back before the remaining checks, since it would otherwise make the
    // palette of every later test fail too.
    ui::SetBuilderFailsForTesting(MainPalette::kNibName, false);
    EXPECT_EQ(LoggedCount(1016), before + 1);
    EXPECT_NE(ReadFileText(LumakErrors::LogPath()).find("Could not load MainPalette.nib\n"), std::string::npos);
    // With no window to show, Run returns 1007, the same code as a cancelled session.
    EXPECT_EQ(KVPaletteController::SharedInstance()->Run(), 1007);
}

} // namespace
} // namespace kvtest
