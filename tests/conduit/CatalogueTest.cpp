// The catalogue stand-in's own logic: its command line, what it hands over for each image, the
// conduit's answers read back, and the conduit's exit status in words.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "CatalogueCommand.h"
#include "ConduitAnswers.h"
#include "ConduitProcess.h"
#include "HandOver.h"
#include "shared/KVSessionPrefs.h"
#include "shared/LumakErrors.h"
#include "PresetFiles.h"
#include "conduit/KVArgList.h"
#include "conduit/KVPaletteModel.h"
#include "platform/ImageProperties.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

namespace kvtest {
namespace {

using kvcatalogue::CatalogueCommand;
using Verb = kvcatalogue::CatalogueCommand::Verb;

// Runs the parser over a table of command lines. For a refused line the message alone is compared,
// so the verb, dialog, preset and images in those rows have no effect on the result.
TEST(CatalogueCommandTest, ParsesTheVerbsAndRefusesWhatItCannotDo)
{
    struct Row {
        std::vector<std::string> words;
        bool accepted;
        Verb verb;
        bool dialog;
        const char* preset;
        std::vector<std::string> images;
        const char* error;
    };
    // The rows fix a few rules: options may follow the images, a bare -- turns everything after it
    // into image names, an empty preset counts as a missing one, and verbs are matched with their
    // case.
    const std::vector<Row> rows = {
        {{"settings"}, true, Verb::Settings, false, "", {}, ""},
        {{"presets"}, true, Verb::Presets, false, "", {}, ""},
        {{"--help"}, true, Verb::Help, false, "", {}, ""},
        {{"edit", "a.tif"}, true, Verb::Edit, false, "", {"a.tif"}, ""},
        {{"edit", "--dialog", "--preset", "P.kvp", "a.tif", "b c.jpg"}, true, Verb::Edit, true, "P.kvp",
         {"a.tif", "b c.jpg"}, ""},
        {{"edit", "a.tif", "--dialog"}, true, Verb::Edit, true, "", {"a.tif"}, ""},
        {{"edit", "--", "--dialog", "-x.tif"}, true, Verb::Edit, false, "", {"--dialog", "-x.tif"}, ""},
        {{}, false, Verb::Help, false, "", {}, "no command given"},
        {{"edit"}, false, Verb::Edit, false, "", {}, "edit needs at least one image file"},
        {{"edit", "--dialog"}, false, Verb::Edit, false, "", {}, "edit needs at least one image file"},
        {{"edit", "a.tif", "--preset"}, false, Verb::Edit, false, "", {}, "--preset needs a preset file"},
        {{"edit", "--preset", "", "a.tif"}, false, Verb::Edit, false, "", {}, "--preset needs a preset file"},
        {{"edit", "--preset", "a", "--preset", "b", "c.tif"}, false, Verb::Edit, false, "", {}, "--preset is given twice"},
        {{"edit", "-d", "a.tif"}, false, Verb::Edit, false, "", {}, "unknown option \"-d\""},
        {{"settings", "x"}, false, Verb::Settings, false, "", {}, "settings takes nothing more"},
        {{"Settings"}, false, Verb::Help, false, "", {}, "unknown command \"Settings\""},
    };
    for (const Row& row : rows) {
        CatalogueCommand command;
        std::string error;
        const std::string what = row.words.empty() ? "(nothing)" : row.words[0] + " ... " + row.words.back();
        // An unexpected verdict ends the whole test, since the fields compared below mean nothing
        // without it.
        ASSERT_EQ(kvcatalogue::ParseCatalogueCommand(row.words, command, error), row.accepted) << what << ": " << error;
        if (!row.accepted) {
            EXPECT_EQ(error, row.error) << what;
            continue;
        }
        EXPECT_EQ(command.verb, row.verb) << what;
        EXPECT_EQ(command.dialog, row.dialog) << what;
        EXPECT_EQ(command.preset, row.preset) << what;
        EXPECT_EQ(command.images, row.images) << what;
    }
}

// Builds a status as waitpid reports it on Linux, with the exit code in the second byte: 239
// becomes 61184, and WEXITSTATUS gives 239 back. A signal number sits in the low bits, which is
// why the SIGKILL row uses the bare number.
int ExitedWith(int status) { return status << 8; }

TEST(ConduitRunTest, ExitStatusesInWords)
{
    struct Row {
        kvcatalogue::ConduitRun run;
        std::string words;
        bool succeeded;
    };
    // An exit status keeps just the low byte of the conduit's result, so 1007 arrives as 1007 -
    // 768 = 239, 1005 as 237 and 1002 as 234, and the words show both numbers. Status 1 has no
    // such number. The prefix up to "> " in the logged text is left out of the reason.
    for (const Row& row : {
             Row{{true, ExitedWith(0), "", ""}, "exit status 0: the request was carried out", true},
             Row{{true, ExitedWith(239), "", "Alert> Kestrovane 2: No supported version of the image editor is installed"},
                 "exit status 239 (1007): Kestrovane 2: No supported version of the image editor is installed", false},
             Row{{true, ExitedWith(237), "", "KVLaunchProxy::Run> The verb \"X\" is not valid!"},
                 "exit status 237 (1005): The verb \"X\" is not valid!", false},
             Row{{true, ExitedWith(234), "", ""}, "exit status 234 (1002): no reason in the log (" + LumakErrors::LogPath() + ")", false},
             Row{{true, ExitedWith(1), "", "a reason"}, "exit status 1: a reason", false},
             Row{{true, SIGKILL, "", ""}, "ended by signal 9 (Killed)", false},
             Row{{false, 0, "cannot start \"x\": No such file or directory", ""}, "cannot start \"x\": No such file or directory", false},
         }) {
        EXPECT_EQ(kvcatalogue::DescribeConduitRun(row.run), row.words);
        EXPECT_EQ(kvcatalogue::Succeeded(row.run), row.succeeded) << row.words;
    }
}

// The conduit logs why it failed; the catalogue says that, not what it might have been.
TEST(ConduitRunTest, AFailedRunSaysTheReasonTheConduitLogged)
{
    LumakErrors::ClearErrorLog();
    // This entry is in the log before the run starts, so it must not be given as the reason for
    // the new failure.
    LumakErrors::LogEntry("Alert> an older run's reason\n");
    // The shell takes the argument after the script as $0, here the log's path, so the script
    // appends to the log as a failing conduit would. Its last line names an event without a
    // reason, so the words have to come from the line before it.
    const kvcatalogue::ConduitRun run = kvcatalogue::RunConduit(
        "/bin/sh", {"-c", "printf 'Event (1009) on line 1 of a.cpp\\nKVPalette::main> the reason\\nEvent (1007) on "
                          "line 2 of b.cpp\\n' >> \"$0\"; exit 239",
                    LumakErrors::LogPath()});
    EXPECT_EQ(kvcatalogue::DescribeConduitRun(run), "exit status 239 (1007): the reason");
}

TEST(ConduitRunTest, RunsTheProgramWithItsArgumentsAndWaits)
{
    const std::string out = MakeTempDir("run") + "/arguments";
    // A stand-in conduit that records its arguments and ends as the conduit does after a cancel.
    const kvcatalogue::ConduitRun run =
        kvcatalogue::RunConduit("/bin/sh", {"-c", "printf '%s|' \"$@\" > \"$0\"; exit 239", out, "id", "a b", "'$x'"});
    // Finding the text at position 0 makes this a prefix check, as the reason that follows depends
    // on what the log holds.
    EXPECT_EQ(kvcatalogue::DescribeConduitRun(run).rfind("exit status 239 (1007)", 0), 0u);
    // printf repeats its format for each argument, so the bars show where one ends. The space and
    // the quoted $x would be split or expanded if the command line went through a shell.
    EXPECT_EQ(ReadFileText(out), "id|a b|'$x'|") << "every argument arrives as it is, no shell between";
    // A program that cannot be started is told apart from one that ran and failed: started stays
    // false and the error names the path.
    const kvcatalogue::ConduitRun missing = kvcatalogue::RunConduit(TestRoot() + "/no such conduit", {});
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.error.find("no such conduit"), std::string::npos);
    EXPECT_EQ(kvcatalogue::NewSessionID().size(), 32u);
    EXPECT_NE(kvcatalogue::NewSessionID(), kvcatalogue::NewSessionID());
    {
        ScopedEnv named("KVPALETTE", "/opt/conduit");
        EXPECT_EQ(kvcatalogue::FindConduitExecutable(), "/opt/conduit");
    }
    // An empty KVPALETTE counts as not set, so the path is built from the folder of the running
    // test program, read from /proc/self/exe.
    ScopedEnv unnamed("KVPALETTE", "");
    EXPECT_EQ(kvcatalogue::FindConduitExecutable(),
              std::filesystem::read_symlink("/proc/self/exe").parent_path().string() +
                  "/KVPalette.app/Contents/Linux/KVPalette")
        << "beside the program";
}

// Each test gets a new folder with a 16-bit RGB TIFF that carries a linear profile and metadata,
// so a copy that lost depth, profile or properties can be told from a faithful one.
class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = MakeTempDir("photos");
        image = folder + "/photo.tif";
        plat::RasterImage raster = PatternImage(plat::kColourModeRGB, 16, 3);
        raster.iccProfile = LinearRgbProfile();
        const std::vector<uint8_t> bytes = EncodeFixture(raster, plat::kImageTypeTIFF, SampleMetadata());
        std::ofstream(image, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
    }

    // Builds the choices directly, without an answer file or the stored preferences, so these
    // tests depend on nothing but the two numbers.
    static kvcatalogue::HandOverSettings Settings(int editTarget, int fileFormat)
    {
        kvcatalogue::HandOverSettings settings;
        settings.editTarget = editTarget;
        settings.fileFormat = fileFormat;
        settings.preset = "/p.kvp";
        return settings;
    }

    std::string folder;
    std::string image;
};

// Deciding a hand-over works out paths and the copy's type without writing a file, so the rows
// that name photo-Edit.psd do not get in each other's way.
TEST_F(HandOverTest, EachEditTargetHandsOverItsOwnFile)
{
    struct Row {
        int editTarget, fileFormat;
        std::string imagePath, smartObjectPath, copyType;
    };
    // Target 0 hands over the image itself whatever the format. Target 1 names a copy beside it,
    // .psd for format 0 and .tif for format 1, and gives the type to write. Target 2 keeps the
    // original as the image and names the new document as the smart object path, with no copy
    // type.
    for (const Row& row : {Row{0, 0, image, "", ""}, Row{0, 1, image, "", ""},
                           Row{1, 0, folder + "/photo-Edit.psd", "", plat::kImageTypeLayeredDocument},
                           Row{1, 1, folder + "/photo-Edit.tif", "", plat::kImageTypeTIFF},
                           Row{2, 0, image, folder + "/photo-Edit.psd", ""}}) {
        std::string error;
        const auto handOver = kvcatalogue::DecideHandOver(image, Settings(row.editTarget, row.fileFormat), error);
        ASSERT_TRUE(handOver) << error;
        EXPECT_EQ(handOver->imagePath, row.imagePath) << row.editTarget << "/" << row.fileFormat;
        EXPECT_EQ(handOver->smartObjectPath, row.smartObjectPath) << row.editTarget << "/" << row.fileFormat;
        EXPECT_EQ(handOver->copyType, row.copyType) << row.editTarget << "/" << row.fileFormat;
    }
    WriteFileText(folder + "/photo-Edit.psd", "taken");
    // The link points to a file that does not exist, so a check that follows links would take the
    // name for free. With the plain name and -2 both taken, -3 is next.
    std::filesystem::create_symlink("nowhere", folder + "/photo-Edit-2.psd");
    EXPECT_EQ(kvcatalogue::EditCopyPath(image, 0), folder + "/photo-Edit-3.psd") << "taken names, links too, are skipped";
    // Naming a copy leaves a relative path relative and does not need the image to exist.
    // DecideHandOver below is what turns paths into absolute ones and drops the "./".
    EXPECT_EQ(kvcatalogue::EditCopyPath("photo.jpg", 1), "photo-Edit.tif");
    std::string error;
    const auto relative = kvcatalogue::DecideHandOver("./photo.jpg", Settings(2, 1), error);
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->imagePath, (std::filesystem::current_path() / "photo.jpg").string()) << "the conduit gets absolute paths";
    EXPECT_EQ(relative->smartObjectPath, (std::filesystem::current_path() / "photo-Edit.tif").string());
}

TEST_F(HandOverTest, CopiesKeepPixelsDepthProfileAndMetadata)
{
    // The same checks run for the layered document and the TIFF, so both writers have to keep
    // everything.
    for (int fileFormat : {0, 1}) {
        std::string error;
        const auto handOver = kvcatalogue::DecideHandOver(image, Settings(1, fileFormat), error);
        ASSERT_TRUE(handOver);
        ASSERT_TRUE(kvcatalogue::WriteHandOverCopy(image, *handOver, error)) << error;
        const auto original = plat::ImageSource::CreateWithFile(image);
        // The copy is read back from disk, so the comparison covers what was really written and
        // not the image in memory.
        const auto copy = plat::ImageSource::CreateWithFile(handOver->imagePath, &error);
        ASSERT_TRUE(copy) << error;
        EXPECT_EQ(copy->Type(), handOver->copyType);
        EXPECT_EQ(copy->Raster().depth, 16) << "no depth conversion";
        EXPECT_EQ(copy->Raster().samples, original->Raster().samples);
        EXPECT_EQ(copy->Raster().iccProfile, original->Raster().iccProfile) << "no colour-space conversion";
        EXPECT_EQ(copy->CopyProperties(0).get(plat::kImagePropertyTIFFDictionary).get("Artist").stringValue(),
                  "Ann Example");
    }

    WriteFileText(folder + "/broken.tif", "not an image");
    std::string error;
    // The decision succeeds for a file that is no image, because the contents are first read when
    // the copy is made. The failure then has to name the source file.
    const auto handOver = kvcatalogue::DecideHandOver(folder + "/broken.tif", Settings(1, 0), error);
    ASSERT_TRUE(handOver);
    EXPECT_FALSE(kvcatalogue::WriteHandOverCopy(folder + "/broken.tif", *handOver, error));
    EXPECT_NE(error.find("cannot read \"" + folder + "/broken.tif\""), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(handOver->imagePath)) << "no copy is left for a file that cannot be read";
}

// Has the palette model write its answers to a file and reads them back with the catalogue's own
// functions, so both sides of the format are tested together. The model and the argument list are
// shared instances, so TearDown destroys them to keep one test's choices out of the next.
class AnswersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A known edit target is stored before any test asks for the model, so the result does not
        // depend on what an earlier test left in the preferences.
        KVSessionPrefs store;
        store.putInt(std::string(KVSessionPrefs::kPaletteModelPrefix) + "EditTarget", 0);
        store.synchronize();
        presetFolder = FreshPresetFolder();
        answer = MakeTempDir("answers") + "/answer.xml";
        // The model's save functions take their destination from the argument list, so this path
        // is where the answers appear.
        KVArgList::SharedInstance()->SetXMLOutputPath(answer.c_str());
    }
    void TearDown() override
    {
        KVPaletteModel::Destroy();
        KVArgList::Destroy();
    }

    std::string presetFolder;
    std::string answer;
};

TEST_F(AnswersTest, TheSettingsAnswerDecidesTheHandOver)
{
    KVPaletteModel* model = KVPaletteModel::SharedInstance();
    struct Row {
        int editMode;
        int fileFormat;
        int expectedTarget;
        int expectedFormat;
    };
    // The last row asks for format 1 in mode 2, but the row's format is not given to the model in
    // that mode, and format 0 is expected.
    for (const Row& row : {Row{0, 1, 0, 1}, Row{1, 1, 1, 1}, Row{1, 0, 1, 0}, Row{2, 1, 2, 0}}) {
        model->SetEditMode(row.editMode == 2 ? 2 : row.editMode);
        if (row.editMode != 2)
            model->FileFormat = row.fileFormat;
        // The ampersand and quotes have to be escaped in the XML and restored by the reader for
        // the path to come back the same.
        model->SetPreset("/presets/R&D/\"A\".kvp");
        model->ShowUI = row.editMode == 1; // answered with Open
        ASSERT_EQ(model->SaveAsXMLFile(), 0);
        std::string error;
        const auto values = kvcatalogue::ReadSettingsAnswer(answer, error);
        ASSERT_TRUE(values) << error;
        // The number of values and the first key are fixed here, so a value added to the answer
        // needs a change in this test.
        EXPECT_EQ(values->size(), 12u);
        EXPECT_EQ(values->front().first, "PresetKVN");
        const auto settings = kvcatalogue::HandOverFromAnswer(*values, error);
        ASSERT_TRUE(settings) << error;
        EXPECT_EQ(settings->editTarget, row.expectedTarget);
        EXPECT_EQ(settings->fileFormat, row.expectedFormat);
        EXPECT_EQ(settings->preset, "/presets/R&D/\"A\".kvp");
        EXPECT_EQ(settings->showDialog, row.editMode == 1);
    }
    // No edit mode has the number 5, so the answer is written with an empty mode name. It can
    // still be read as XML, and the refusal comes when the hand-over is worked out.
    model->EditTarget = 5;
    ASSERT_EQ(model->SaveAsXMLFile(), 0);
    std::string error;
    EXPECT_FALSE(kvcatalogue::HandOverFromAnswer(*kvcatalogue::ReadSettingsAnswer(answer, error), error));
    EXPECT_EQ(error, "the settings answer names no edit mode (\"\")");

    // The elements are left open, so this is a file that exists but cannot be parsed. The next
    // check covers a file that does not exist.
    WriteFileText(answer, "<KestrovaneConduit><EditMode>");
    EXPECT_FALSE(kvcatalogue::ReadSettingsAnswer(answer, error));
    EXPECT_NE(error.find("cannot read the answer"), std::string::npos) << error;
    EXPECT_FALSE(kvcatalogue::ReadSettingsAnswer(answer + ".missing", error));
}

TEST_F(AnswersTest, WithoutAnAnswerThePalettesStoredChoiceAndTheLastUsedPresetApply)
{
    // An empty preset argument asks for the last used preset, while a given path is kept as it is.
    // The target 0 is the value SetUp stored.
    const kvcatalogue::HandOverSettings stored = kvcatalogue::StoredHandOver("");
    EXPECT_EQ(stored.editTarget, 0) << "the conduit opens the image as the stored choice says";
    EXPECT_EQ(stored.fileFormat, 0);
    EXPECT_EQ(stored.preset, presetFolder + "/Recently Used/Last Used 1.kvp");
    EXPECT_FALSE(stored.showDialog);
    EXPECT_EQ(kvcatalogue::StoredHandOver("/mine.kvp").preset, "/mine.kvp");

    // The model is destroyed first, so that the next request cannot be answered from an instance
    // that already holds the old choice.
    KVPaletteModel::Destroy();
    KVSessionPrefs store;
    // Storing an empty property list takes the choice away, so the expected target changes from
    // the stored 0 to the factory's 1.
    store.putPropertyList(std::string(KVSessionPrefs::kPaletteModelPrefix) + "EditTarget", plat::Plist());
    store.synchronize();
    EXPECT_EQ(kvcatalogue::StoredHandOver("").editTarget, 1) << "nothing stored: the factory choice";
}

TEST_F(AnswersTest, ThePresetListAnswerIsReadBack)
{
    // The ampersand in the folder name and the quotes in the file name check the escaping in both
    // directions.
    WriteInCategory(presetFolder, "R&D", "A \"quoted\" one.kvp", PresetFileText(nullptr, nullptr));
    WriteInCategory(presetFolder, "R&D", "B.kvp", PresetFileText(nullptr, nullptr));
    // A category without presets is still listed, and a file that is not a preset is left out of
    // it.
    WriteInCategory(presetFolder, "Empty", "notes.txt", "");
    ASSERT_EQ(KVPaletteModel::SharedInstance()->SavePresetListToXMLFile(), 0);
    std::string error;
    const auto categories = kvcatalogue::ReadPresetListAnswer(answer, error);
    ASSERT_TRUE(categories) << error;
    // Empty comes first although its folder was made last, and the preset names come back without
    // their .kvp ending.
    ASSERT_EQ(categories->size(), 2u);
    EXPECT_EQ((*categories)[0].name, "Empty");
    EXPECT_TRUE((*categories)[0].presets.empty());
    EXPECT_EQ((*categories)[1].name, "R&D");
    EXPECT_EQ((*categories)[1].presets, (std::vector<std::string>{"A \"quoted\" one", "B"}));
}

} // namespace
} // namespace kvtest
