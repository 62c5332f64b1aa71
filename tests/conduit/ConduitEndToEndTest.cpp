// The conduit program driving the image editor's stand-in, installed as an editor flavour, with
// the product's own plug-ins: the image the catalogue names is the file the editor opens, whatever
// its name holds, and the effect comes back in it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "ConduitFakes.h"
#include "conduit/KVPhotoshopFlavors.h"
#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "platform/RasterImage.h"
#include "platform/ScriptRunner.h"
#include "platform/Workspace.h"
#include "shared/KVPreferences.h"
#include "shared/KVSessionPrefs.h"
#include "shared/LumakErrors.h"
#include "support/ImageFixtures.h"
#include "support/RasterFiles.h"
#include "support/TestFiles.h"
#include "support/WaitUntil.h"

namespace kvtest {
namespace {

// One flavour number for the whole suite: AskEditor and StopEditor find the editor by this
// flavour's name, and the palette settings stored below select it by number.
constexpr int kEditorFlavour = 4;
const std::string kPreset = std::string(KV_SAMPLE_PRESETS) + "/Presets/Lens Blur/Iris Blades.kvp";

const char* EditorName() { return KVPhotoshopFlavors::ApplicationName(kEditorFlavour); }

// Gathers the three built bundles in one folder by symbolic links, so nothing is copied. Each link
// keeps the bundle's own file name, so the bundle paths must not end in a slash, which would make
// that name empty. A link that cannot be made throws.
std::string PluginFolder()
{
    const std::string made = MakeTempDir("plugins");
    for (const char* bundle : {KV_AUTOMATION_BUNDLE, KV_HIDDEN_BUNDLE, KV_FILTER_BUNDLE})
        std::filesystem::create_directory_symlink(bundle,
                                                  made + "/" + std::filesystem::path(bundle).filename().string());
    return made;
}

// The same pixels on every call, which lets the bytes of one written file stand for the starting
// state of the others. The last sample, x 31, y 23, c 2, goes to index (23 * 32 + 31) * 3 + 2 =
// 2303 of 2304 and holds (248 + 230 + 140) % 256 = 106.
plat::RasterImage Pattern()
{
    plat::RasterImage raster;
    raster.width = 32;
    raster.height = 24;
    raster.depth = 8;
    raster.colourMode = plat::kColourModeRGB;
    raster.channels = 3;
    std::string error;
    EXPECT_TRUE(raster.Allocate(error)) << error;
    for (uint32_t y = 0; y < raster.height; ++y)
        for (uint32_t x = 0; x < raster.width; ++x)
            for (int c = 0; c < 3; ++c)
                raster.samples[(size_t(y) * raster.width + x) * 3 + c] = uint8_t((x * 8 + y * 10 + c * 70) % 256);
    return raster;
}

// Hands back the path, so a call can be nested in ReadFileBytes. Byte comparisons between two
// images hold only if both were written with the same profile.
std::string WriteImage(const std::string& path, std::vector<uint8_t> profile = {})
{
    plat::RasterImage raster = Pattern();
    raster.iccProfile = std::move(profile);
    return kvtest::WriteRasterFile(raster, path);
}

// The editor's answer to a script of its own.
std::optional<std::string> AskEditor(const std::string& javascript)
{
    // The JavaScript goes between double quotes as it stands, so it must hold no double quote or
    // backslash of its own. If the script gives no answer, the empty optional compares unequal to
    // any expected text and the check fails.
    return plat::ScriptRunner().Run(std::string("tell application \"") + EditorName() +
                                    "\"\nactivate\ndo javascript \"" + javascript + "\"\nend tell\n");
}

// One editor serves all the tests in turn, so a document left open or a changed environment would
// carry over from one to the next. Session values and palette settings are cleared before each
// test; the error log is not, so a test that needs an empty one clears it.
class ConduitEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Set before any program is run, because child processes take their environment from this
        // one at launch.
        setenv("KVEDITOR_PLUGINS", PluginFolder().c_str(), 1);
        const ProgramRun install = RunProgram({KV_EDITOR_PROGRAM, "install"});
        ASSERT_EQ(install.status, 0) << install.errors;
        KVPreferences preferences; // the effect on the image itself, as the catalogue's edits take it
        preferences.putInt("Apply to", 2);
        // The programs under test are separate processes, so the value has to be written out
        // before they can read it. It then holds for the whole suite.
        preferences.synchronize();
    }

    // The editor was launched by the conduit, in a session of its own: it ends with the tests.
    static void TearDownTestSuite() { StopEditor(); }

    // Does nothing when no editor runs, so it may be called at any time. The wait matters: a
    // request sent while the old process is still listed could reach it, not a newly launched one
    // with the current environment.
    static void StopEditor()
    {
        const std::optional<plat::RunningApplication> editor = plat::RunningApplicationNamed(EditorName());
        if (!editor)
            return;
        kill(editor->processID, SIGTERM);
        kvtest::WaitUntil([] { return !plat::RunningApplicationNamed(EditorName()); });
    }

    // Without this, a state of 3 left by the previous test would satisfy the checks on the session
    // state, and the open form chosen by one test would apply in the next.
    void SetUp() override
    {
        ClearSessionValues();
        ClearPaletteSettings();
    }

    // Runs the palette program as a process of its own and keeps only its exit status, which is
    // why failures are explained from the log. The smart object copy is passed even when empty, so
    // the number of arguments stays the same.
    static int ProcessImage(const std::string& image, const std::string& preset = kPreset,
                            const std::string& smartObjectCopy = "")
    {
        return RunProgram({KV_PALETTE_PROGRAM, "S1", "PROCESS_IMAGE", "false", image, preset, smartObjectCopy}).status;
    }

    // Made with the fixture, so a catalogue is running before SetUp and until the test ends.
    FakeCatalogue catalogue;
};

TEST_F(ConduitEndToEndTest, TheFileOpenedIsTheOneNamedWhateverItsNameHolds)
{
    const std::string folder = MakeTempDir("names");
    // This folder's path begins with the same characters as the test root but lies outside it, so
    // a plain prefix comparison would mistake it for a folder within. Being outside, it is removed
    // by the test itself.
    const std::string sibling = TestRoot() + "-sibling";
    std::filesystem::create_directories(sibling);
    // Each name strains a layer the path passes through: blanks, both kinds of quote, backslash,
    // line break, percent escapes, and the composed and decomposed forms of the same accented
    // letter. The last two close a string literal and go on with script text.
    const std::vector<std::string> names = {
        "a blank.tif", "ann's.tif", "quote\".tif", "back\\slash.tif", "new\nline.tif", "%41.tif",
        "caf\xC3\xA9.tif", "cafe\xCC\x81.tif", "x'));app.close();('.tif", "x\\\");end tell\n.tif",
    };
    // Files a wrong reading of those names would open instead.
    const std::vector<std::string> decoys = {"A.tif", "x.tif", "quote.tif", "a%20blank.tif"};
    // Decoding %41 gives A.tif, stopping at the apostrophe gives x.tif, dropping the double quote
    // gives quote.tif, and escaping the blank gives a%20blank.tif. The decoys hold the same pixels
    // as the images, so an edit of the wrong file shows as changed bytes.
    for (const std::string& decoy : decoys)
        WriteImage(folder + "/" + decoy);
    std::vector<std::string> images;
    for (const std::string& name : names)
        images.push_back(folder + "/" + name);
    images.push_back(sibling + "/photo.tif");
    const std::vector<unsigned char> original = ReadFileBytes(WriteImage(folder + "/original.tif"));

    for (const std::string& image : images) {
        SCOPED_TRACE(image);
        // Written just before its own run, so it starts unedited even on a file system that takes
        // the two accented names for one file.
        WriteImage(image);
        // Keeps the log shown on a failure to this image.
        LumakErrors::ClearErrorLog();
        EXPECT_EQ(ProcessImage(image), 0);
        // The exit status alone proves little: it is 0 for an unreadable preset as well, and the
        // session state is 3 then too. Only the changed bytes show that the effect reached this
        // file.
        EXPECT_NE(ReadFileBytes(image), original) << ReadFileText(LumakErrors::LogPath());
        EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "3");
        // A document left open here would still be there for the next image.
        EXPECT_EQ(AskEditor("app.documents.length"), "0");
    }
    for (const std::string& decoy : decoys)
        EXPECT_EQ(ReadFileBytes(folder + "/" + decoy), original) << decoy;
    std::filesystem::remove_all(sibling);
}

TEST_F(ConduitEndToEndTest, EachOpenFormRunsInTheEditor)
{
    const std::string folder = MakeTempDir("forms");
    const std::vector<unsigned char> original = ReadFileBytes(WriteImage(folder + "/original.tif"));
    {
        SCOPED_TRACE("opened plainly");
        // Each block stores all seven palette settings anew, so nothing carries over from the
        // block before.
        StorePaletteSettings(0, kEditorFlavour, false);
        const std::string image = WriteImage(folder + "/plain.tif");
        EXPECT_EQ(ProcessImage(image), 0);
        EXPECT_NE(ReadFileBytes(image), original);
    }
    {
        SCOPED_TRACE("opened and placed as a smart object");
        StorePaletteSettings(1, kEditorFlavour, true);
        const std::string image = WriteImage(folder + "/placed.tif");
        EXPECT_EQ(ProcessImage(image), 0);
        EXPECT_NE(ReadFileBytes(image), original);
    }
    {
        SCOPED_TRACE("opened as a smart object");
        StorePaletteSettings(2, kEditorFlavour, false);
        const std::string image = WriteImage(folder + "/smart.tif");
        const std::string copy = folder + "/smart-copy.tif";
        // In this form the test looks for the separate copy and does not compare the image itself.
        EXPECT_EQ(ProcessImage(image, kPreset, copy), 0);
        EXPECT_TRUE(std::filesystem::exists(copy)) << ReadFileText(LumakErrors::LogPath());
    }
    EXPECT_EQ(AskEditor("app.documents.length"), "0");
}

TEST_F(ConduitEndToEndTest, AnUnreadablePresetLeavesTheImageAsItWasAndTheLogSaysWhy)
{
    const std::string folder = MakeTempDir("broken");
    const std::string image = WriteImage(folder + "/photo.tif");
    const std::string broken = folder + "/Broken.kvp";
    // The file exists but its content does not parse, so the failure comes from reading the
    // preset, not from finding it.
    WriteFileText(broken, "<not a preset");
    const std::vector<unsigned char> before = ReadFileBytes(image);
    // The program still ends with 0, so the reason has to be looked for in the log.
    EXPECT_EQ(ProcessImage(image, broken), 0);
    EXPECT_EQ(ReadFileBytes(image), before);
    EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "3");
    const std::string log = ReadFileText(LumakErrors::LogPath());
    EXPECT_NE(log.find("The preset file cannot be read"), std::string::npos) << log;
}

TEST_F(ConduitEndToEndTest, TheCatalogueEditsACopyWithAPreset)
{
    const std::string folder = MakeTempDir("catalogue");
    // An embedded profile gives the profile comparison below something to lose; without one, two
    // empty profiles would compare equal.
    const std::string image = WriteImage(folder + "/photo.tif", LinearRgbProfile());
    const ProgramRun edit = RunProgram({KVCATALOGUE_PROGRAM, "edit", "--preset", kPreset, image});
    ASSERT_EQ(edit.status, 0) << edit.errors << ReadFileText(LumakErrors::LogPath());
    std::string error;
    const auto original = plat::ImageSource::CreateWithFile(image, &error);
    // The copy lies beside the image: photo.tif becomes photo-Edit.psd. The two formats differ as
    // files, so the decoded rasters are compared, not the bytes.
    const auto copy = plat::ImageSource::CreateWithFile(folder + "/photo-Edit.psd", &error);
    ASSERT_TRUE(original && copy) << error;
    EXPECT_EQ(copy->Raster().width, original->Raster().width);
    EXPECT_EQ(copy->Raster().height, original->Raster().height);
    EXPECT_EQ(copy->Raster().iccProfile, original->Raster().iccProfile);
    EXPECT_NE(copy->Raster().samples, original->Raster().samples);
    EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "3");
    EXPECT_EQ(AskEditor("app.documents.length"), "0");
}

TEST_F(ConduitEndToEndTest, TheCatalogueCopyStaysAsHandedOverWithAnUnreadablePreset)
{
    const std::string folder = MakeTempDir("catalogue-broken");
    const std::string image = WriteImage(folder + "/photo.tif", LinearRgbProfile());
    const std::string broken = folder + "/Broken.kvp";
    WriteFileText(broken, "<not a preset");
    const ProgramRun edit = RunProgram({KVCATALOGUE_PROGRAM, "edit", "--preset", broken, image});
    // Unlike the palette program run directly, the catalogue reports the unreadable preset in its
    // exit status and its error output.
    EXPECT_EQ(edit.status, 1);
    EXPECT_NE(edit.errors.find("The preset file cannot be read"), std::string::npos) << edit.errors;
    std::string error;
    const auto original = plat::ImageSource::CreateWithFile(image, &error);
    const auto copy = plat::ImageSource::CreateWithFile(folder + "/photo-Edit.psd", &error);
    ASSERT_TRUE(original && copy) << error;
    // The copy exists although the edit failed, and its pixels are still those of the image.
    EXPECT_EQ(copy->Raster().samples, original->Raster().samples);
    EXPECT_EQ(SessionValue(KVSessionPrefs::kSessionState), "3");
}

TEST_F(ConduitEndToEndTest, TheCataloguePrintsWhyTheEditorFailedAndFails)
{
    // A long name makes the report longer than one log entry.
    const std::string folder = MakeTempDir("catalogue-failing") + "/" + std::string(200, 'd');
    std::filesystem::create_directory(folder);
    const std::string image = WriteImage(folder + "/photo.tif");
    StopEditor(); // the conduit launches it again, failing every script
    std::string reportedErrors;
    {
        // The variable reaches only an editor launched while it is set, hence the stop before this
        // block. The stop inside it keeps the failing editor from answering later tests.
        const ScopedEnv failing("KVEDITOR_TEST_FAIL_SCRIPTS", "1");
        const ProgramRun edit = RunProgram({KVCATALOGUE_PROGRAM, "edit", "--preset", kPreset, image});
        StopEditor();
        EXPECT_EQ(edit.status, 1);
        EXPECT_NE(edit.errors.find("photo.tif: not edited (\"" + folder + "/photo-Edit.psd\" is unchanged)"),
                  std::string::npos)
            << edit.errors;
        EXPECT_NE(edit.errors.find("scripts fail by request"), std::string::npos) << edit.errors;
        // Kept outside the block because the run's result ends with it.
        reportedErrors = edit.errors;
    }
    // TOUCH_IMAGE emptied the log: the catalogue wrote the reason there again, every line whole.
    const std::string log = ReadFileText(LumakErrors::LogPath());
    EXPECT_NE(log.find("TOUCH_IMAGE"), std::string::npos) << log;
    EXPECT_NE(log.find("scripts fail by request"), std::string::npos) << log;
    std::istringstream reported(reportedErrors);
    int lines = 0;
    for (std::string line; std::getline(reported, line);)
        if (line.starts_with("    ")) {
            ++lines;
            // The line breaks on both sides make this a match of the whole line: one cut short or
            // split between two log entries would not be found.
            EXPECT_NE(log.find("\n" + line + "\n"), std::string::npos) << line;
        }
    // Without an indented line in the report the loop would check nothing and pass.
    EXPECT_GT(lines, 0) << reportedErrors;
    EXPECT_TRUE(log.ends_with("\n")) << log;
}

} // namespace
} // namespace kvtest
