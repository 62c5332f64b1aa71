// kv2-edit run in the test's process: the edit plug-in's module with a stand-in of the filter
// (which XORs the colour planes), or runs injected by the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "EditProgram.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "shared/LumakErrors.h"
#include "support/CameraExif.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

// The edit plug-in's bundle with the stand-in in the filter's place, and the shipped presets where
// the program looks for them.
const std::string& StandInBundle()
{
    static const std::string bundle = [] {
        const std::string copy = kvtest::MakeTempDir("bundle") + "/Kestrovane2ApertureEdit.plugin";
        fs::copy(KV_EDIT_BUNDLE, copy, fs::copy_options::recursive);
        const fs::path filter = fs::path(copy) / "Contents/PlugIns/Kestrovane2ApertureFilter.plugin";
        fs::remove_all(filter);
        fs::copy(KV_FILTER_STAND_IN, filter, fs::copy_options::recursive);
        const fs::path presets = fs::path(getenv("KESTROVANE_SHARE_DIR")) / "Lumak Works/Kestrovane 2/Presets";
        fs::create_directories(presets);
        fs::copy(KV_SHIPPED_PRESETS, presets, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return copy;
    }();
    return bundle;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    kvtest::WriteFileText(path, std::string(bytes.begin(), bytes.end()));
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome RunKv2Edit(std::vector<std::string> arguments, std::optional<EditRunner> runner = std::nullopt)
{
    arguments.insert(arguments.begin(), {"--plugin-bundle", StandInBundle()});
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunEditProgram(arguments, "/nowhere/kv2-edit", out, err, std::move(runner));
    return {status, out.str(), err.str()};
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string RgbJpeg(const std::string& folder, const std::string& name = "good.jpg")
{
    const std::string path = folder + "/" + name;
    WriteBytes(path, kvtest::EncodeFixture(kvtest::PatternImage(plat::kColourModeRGB, 8, 3), plat::kImageTypeJPEG,
                                           kvtest::SampleMetadata()));
    return path;
}

TEST(EditProgramTest, SixFilesGiveThreeOutputsAndThreeWordedErrorsInInputOrder)
{
    const std::string folder = kvtest::MakeTempDir("six");
    const std::string jpeg = RgbJpeg(folder);
    kvtest::WriteFileText(folder + "/corrupt.jpg", "\xFF\xD8 this is no picture");
    WriteBytes(folder + "/cmyk.tif", kvtest::EncodeFixture(kvtest::PatternImage(plat::kColourModeCMYK, 8, 4),
                                                           plat::kImageTypeTIFF));
    WriteBytes(folder + "/deep.tif", kvtest::EncodeFixture(kvtest::PatternImage(plat::kColourModeRGB, 16, 3),
                                                           plat::kImageTypeTIFF));
    WriteBytes(folder + "/flat.png", kvtest::EncodeFixture(kvtest::PatternImage(plat::kColourModeRGB, 8, 3),
                                                           plat::kImageTypePNG));
    const std::vector<unsigned char> jpegBefore = kvtest::ReadFileBytes(jpeg);

    const Outcome outcome = RunKv2Edit({jpeg, folder + "/missing.jpg", folder + "/corrupt.jpg", folder + "/cmyk.tif",
                                 folder + "/deep.tif", folder + "/flat.png"});

    EXPECT_EQ(outcome.status, 1);
    const std::vector<std::string> errors = Lines(outcome.err);
    ASSERT_EQ(errors.size(), 3u) << outcome.err;
    EXPECT_EQ(errors[0].rfind("[2/6] " + folder + "/missing.jpg: file is missing (code -43; log: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[1].find("[3/6] " + folder + "/corrupt.jpg: not an image"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("[4/6] " + folder + "/cmyk.tif: colour mode not supported"), std::string::npos)
        << errors[2];
    EXPECT_EQ(Lines(outcome.out).size(), 3u) << outcome.out;
    for (const char* output : {"good-kestrovane.jpg", "deep-kestrovane.tif", "flat-kestrovane.png"})
        EXPECT_TRUE(fs::exists(folder + "/" + output)) << output;
    for (const char* none : {"missing-kestrovane.jpg", "corrupt-kestrovane.jpg", "cmyk-kestrovane.tif"})
        EXPECT_FALSE(fs::exists(folder + "/" + none)) << none;
    EXPECT_EQ(kvtest::ReadFileBytes(jpeg), jpegBefore);
    // Nothing but inputs and outputs is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 8);
}

// The effect renders RGB only: a greyscale file is refused before the run, in words.
TEST(EditProgramTest, AGreyscaleFileIsRefusedBeforeTheRun)
{
    const std::string folder = kvtest::MakeTempDir("grey");
    WriteBytes(folder + "/grey.png", kvtest::EncodeFixture(kvtest::PatternImage(plat::kColourModeGray, 8, 1),
                                                           plat::kImageTypePNG));
    const Outcome outcome = RunKv2Edit({folder + "/grey.png"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("grey.png: colour mode not supported (only RGB images are edited)"), std::string::npos)
        << outcome.err;
    EXPECT_FALSE(fs::exists(folder + "/grey-kestrovane.png"));
}

TEST(EditProgramTest, ATranscodedOutputKeepsTheMetadataAndTheEffectIsApplied)
{
    const std::string folder = kvtest::MakeTempDir("tiff");
    const std::string jpeg = RgbJpeg(folder);
    const std::string outputDir = kvtest::MakeTempDir("out");
    const Outcome outcome = RunKv2Edit({"--format", "tiff", "--output-dir", outputDir, jpeg});
    ASSERT_EQ(outcome.status, 0) << outcome.err;

    const auto input = plat::ImageSource::CreateWithFile(jpeg);
    const auto output = plat::ImageSource::CreateWithFile(outputDir + "/good-kestrovane.tif");
    ASSERT_TRUE(input && output);
    EXPECT_EQ(output->Type(), plat::kImageTypeTIFF);
    const plat::Plist before = input->CopyProperties(0);
    const plat::Plist after = output->CopyProperties(0);
    for (const char* kind : {plat::kImagePropertyIPTCDictionary, plat::kImagePropertyXMPDictionary})
        EXPECT_EQ(after.get(kind), before.get(kind)) << kind;
    std::string artist;
    EXPECT_TRUE(after.get(plat::kImagePropertyTIFFDictionary).get("Artist").getString(artist));
    EXPECT_EQ(artist, "Ann Example");
    EXPECT_TRUE(after.get(plat::kImagePropertyExifDictionary).contains("ExposureTime"));
    EXPECT_NE(output->Raster().samples, input->Raster().samples);
}

TEST(EditProgramTest, AnExistingOutputIsRefusedWithoutOverwrite)
{
    const std::string folder = kvtest::MakeTempDir("exists");
    const std::string jpeg = RgbJpeg(folder);
    const std::string output = folder + "/mine.jpg";
    kvtest::WriteFileText(output, "keep me");

    Outcome outcome = RunKv2Edit({"-o", output, jpeg});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("output exists"), std::string::npos) << outcome.err;
    EXPECT_EQ(kvtest::ReadFileText(output), "keep me");

    outcome = RunKv2Edit({"-o", output, "--overwrite", jpeg});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(plat::ImageSource::CreateWithFile(output), nullptr);
}

TEST(EditProgramTest, AnOutputThatIsAnInputIsRefusedBeforeAnyFileUnlessInPlace)
{
    const std::string folder = kvtest::MakeTempDir("same");
    const std::string jpeg = RgbJpeg(folder);
    const std::string earlier = RgbJpeg(folder, "earlier.jpg");
    const std::string collider = RgbJpeg(folder, "earlier-kestrovane.jpg");
    fs::create_symlink(jpeg, folder + "/link.jpg");
    fs::create_hard_link(jpeg, folder + "/hard.jpg");
    fs::create_directories(folder + "/out");
    fs::create_directories(folder + "/other");
    fs::copy_file(jpeg, folder + "/other/" + fs::path(jpeg).filename().string());
    const std::vector<unsigned char> before = kvtest::ReadFileBytes(jpeg);
    const std::vector<unsigned char> colliderBefore = kvtest::ReadFileBytes(collider);
    LumakErrors::ClearErrorLog();
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {"-o the input", {"-o", jpeg, "--overwrite", jpeg}, "the output \"" + jpeg + "\" is the input"},
        {"-o a link to the input", {"-o", folder + "/link.jpg", "--overwrite", jpeg}, "is the input"},
        {"-o a hard link to the input", {"-o", folder + "/hard.jpg", "--overwrite", jpeg}, "is the input"},
        {"-o the input by another path", {"-o", folder + "/../" + fs::path(folder).filename().string() + "/good.jpg", jpeg},
         "is the input"},
        {"--output-dir onto the inputs' folder",
         {"--output-dir", folder, "--overwrite", jpeg, earlier, collider},
         "is the input \"" + collider + "\""},
        {"--output-dir that does not exist", {"--output-dir", folder + "/missing", jpeg, earlier},
         "the output folder \"" + folder + "/missing\" does not exist"},
        {"--output-dir that is a file", {"--output-dir", jpeg, jpeg}, "is not a folder"},
        {"two inputs onto one output",
         {"--output-dir", folder + "/out", "--overwrite", jpeg, folder + "/other/" + fs::path(jpeg).filename().string()},
         "would both be written to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunKv2Edit(c.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(kvtest::ReadFileBytes(jpeg), before);
        EXPECT_EQ(kvtest::ReadFileBytes(collider), colliderBefore);
        EXPECT_FALSE(fs::exists(folder + "/good-kestrovane.jpg"));
    }
    EXPECT_NE(kvtest::ReadFileText(LumakErrors::LogPath()).find("does not exist"), std::string::npos);

    const Outcome inPlace = RunKv2Edit({"--in-place", jpeg});
    EXPECT_EQ(inPlace.status, 0) << inPlace.err;
    EXPECT_NE(kvtest::ReadFileBytes(jpeg), before);
}

TEST(EditProgramTest, AnEditedPhotoLosesItsStaleThumbnailAndKeepsItsOtherExif)
{
    const std::string folder = kvtest::MakeTempDir("thumbnail");
    const std::string photo = folder + "/camera.jpg";
    WriteBytes(photo, kvtest::CameraJpeg());
    const Outcome outcome = RunKv2Edit({photo});
    ASSERT_EQ(outcome.status, 0) << outcome.err;

    kvtest::ExifContent before = kvtest::ReadExif(photo);
    kvtest::ExifContent after = kvtest::ReadExif(folder + "/camera-kestrovane.jpg");
    ASSERT_FALSE(before.thumbnail.empty());
    EXPECT_TRUE(after.thumbnail.empty());
    EXPECT_EQ(after.entries["Exif.Image.Orientation"], "6");
    for (const char* rewritten : {"Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension", "Exif.Image.ExifTag"}) {
        before.entries.erase(rewritten);
        after.entries.erase(rewritten);
    }
    EXPECT_EQ(after.entries, before.entries);
}

TEST(EditProgramTest, InPlaceWithAFailingSaveLeavesTheInputByteIdentical)
{
    const std::string folder = kvtest::MakeTempDir("inplace");
    const std::string jpeg = RgbJpeg(folder);
    const std::vector<unsigned char> before = kvtest::ReadFileBytes(jpeg);
    EditRunner failingSave;
    failingSave.apply = [](const char* image, const char*) {
        kvtest::WriteFileText(image, "half-written"); // the save got this far
        return -1;
    };
    failingSave.edit = failingSave.apply;
    failingSave.lastFailure = [] { return std::optional(KVApertureEditFailure{19011, kKVEditStepSave}); };

    const Outcome outcome = RunKv2Edit({"--in-place", jpeg}, failingSave);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("could not be written (code 19011"), std::string::npos) << outcome.err;
    EXPECT_EQ(kvtest::ReadFileBytes(jpeg), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(EditProgramTest, BadCommandLinesAndMissingPlugInsExitWithTwo)
{
    const std::string folder = kvtest::MakeTempDir("usage");
    const std::string jpeg = RgbJpeg(folder);
    const std::string noFilter = kvtest::MakeTempDir("nofilter") + "/Kestrovane2ApertureEdit.plugin";
    fs::copy(StandInBundle(), noFilter, fs::copy_options::recursive);
    fs::remove_all(noFilter + "/Contents/PlugIns/Kestrovane2ApertureFilter.plugin");
    kvtest::ScopedEnv noDisplay("DISPLAY", "");
    kvtest::ScopedEnv noWayland("WAYLAND_DISPLAY", "");
    kvtest::ScopedEnv noPlatform("QT_QPA_PLATFORM", "");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {"no input", {}, "no input file"},
        {"unknown option", {"--fast", jpeg}, "unknown option --fast"},
        {"-o with two inputs", {"-o", folder + "/x.jpg", jpeg, jpeg}, "-o takes one input"},
        {"unknown format", {"--format", "bmp", jpeg}, "unknown format"},
        {"in place and an output", {"--in-place", "-o", folder + "/x.jpg", jpeg}, "--in-place"},
        {"a preset that is nowhere", {"--preset", "Nothing/Here", jpeg}, "no preset \"Nothing/Here\""},
        {"a preset name leaving its folder", {"--preset", "../etc", jpeg}, "neither a file"},
        {"no display for --edit", {"--edit", jpeg}, "need a display"},
        {"no display for --browse", {"--browse", jpeg}, "need a display"},
        {"a bundle without its filter", {"--plugin-bundle", noFilter, jpeg}, "lacks Kestrovane2ApertureFilter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunKv2Edit(c.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
        EXPECT_FALSE(fs::exists(folder + "/good-kestrovane.jpg"));
    }
    EXPECT_EQ(RunKv2Edit({"--help"}).status, 0);
}

} // namespace
