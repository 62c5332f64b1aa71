// kv2-edit run in the test's process: the edit plug-in's module with a stand-in of the filter
// (which XORs the colour planes), or runs injected by the test.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <map>
#include <tuple>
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

// The decoder's reason is on the file's line, not only in the log.
TEST(EditProgramTest, ATruncatedPhotoIsRefusedWithTheDecodersReason)
{
    const std::string folder = kvtest::MakeTempDir("truncated");
    const std::vector<uint8_t> whole =
        kvtest::EncodeFixture(kvtest::PatternImage(plat::kColourModeRGB, 8, 3, 64, 48), plat::kImageTypeJPEG);
    WriteBytes(folder + "/cut.jpg", std::vector<uint8_t>(whole.begin(), whole.begin() + ptrdiff_t(whole.size() * 3 / 4)));
    LumakErrors::ClearErrorLog();
    const Outcome outcome = RunKv2Edit({folder + "/cut.jpg"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("cut.jpg: not an image or not readable: corrupt JPEG: Premature end of JPEG file (code "),
              std::string::npos)
        << outcome.err;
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

TEST(EditProgramTest, OutputsAndInPlaceInputsThatWouldLoseAPhotoAreRefusedBeforeAnyFile)
{
    const std::string folder = kvtest::MakeTempDir("same");
    const std::string jpeg = RgbJpeg(folder);
    const std::string earlier = RgbJpeg(folder, "earlier.jpg");
    const std::string collider = RgbJpeg(folder, "earlier-kestrovane.jpg");
    fs::create_symlink(jpeg, folder + "/link.jpg");
    fs::create_hard_link(jpeg, folder + "/hard.jpg");
    fs::create_symlink(earlier, folder + "/earlier-link.jpg");
    fs::create_symlink(folder + "/gone.jpg", folder + "/dangling.jpg");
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
        int status = 2;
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
        {"-o into a missing folder", {"-o", folder + "/missing/out.jpg", jpeg},
         "the output folder \"" + folder + "/missing\" does not exist"},
        {"-o into a file", {"-o", earlier + "/out.jpg", jpeg}, "the output folder \"" + earlier + "\" is not a folder"},
        {"-o a folder", {"-o", folder + "/out", "--overwrite", jpeg}, "the output \"" + folder + "/out\" is a folder"},
        {"-o a dangling link", {"-o", folder + "/dangling.jpg", jpeg}, "output exists (use --overwrite to replace it)", 1},
        {"--in-place on one photo named twice", {"--in-place", earlier, folder + "/./earlier.jpg"},
         "\"" + earlier + "\" and \"" + folder + "/./earlier.jpg\" are one file"},
        {"--in-place on a photo and its link", {"--in-place", collider, folder + "/earlier-link.jpg", earlier}, "are one file"},
        {"--in-place on a hard-linked photo", {"--in-place", earlier, folder + "/hard.jpg"},
         "\"" + folder + "/hard.jpg\" has 2 hard links: --in-place writes a new file over it, which would leave the "
         "unedited photo under its other names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunKv2Edit(c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(kvtest::ReadFileBytes(jpeg), before);
        EXPECT_EQ(kvtest::ReadFileBytes(collider), colliderBefore);
        EXPECT_EQ(kvtest::ReadFileBytes(earlier), before);
        EXPECT_FALSE(fs::exists(folder + "/good-kestrovane.jpg"));
        EXPECT_TRUE(fs::is_symlink(folder + "/dangling.jpg"));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder + "/out"), fs::directory_iterator()), 0);
    EXPECT_NE(kvtest::ReadFileText(LumakErrors::LogPath()).find("does not exist"), std::string::npos);

    fs::remove(folder + "/hard.jpg");
    const Outcome inPlace = RunKv2Edit({"--in-place", jpeg});
    EXPECT_EQ(inPlace.status, 0) << inPlace.err;
    EXPECT_NE(kvtest::ReadFileBytes(jpeg), before);
}

// A link given to --in-place stands for the photo it names: that photo is edited, through a
// temporary beside it, and the link stays a link.
TEST(EditProgramTest, InPlaceOnALinkEditsThePhotoItNames)
{
    const std::string photos = kvtest::MakeTempDir("photos");
    const std::string links = kvtest::MakeTempDir("links");
    const std::string photo = RgbJpeg(photos);
    ASSERT_EQ(chmod(photo.c_str(), 0640), 0);
    fs::create_symlink(photo, links + "/link.jpg");
    const std::vector<unsigned char> before = kvtest::ReadFileBytes(photo);

    const Outcome outcome = RunKv2Edit({"--in-place", links + "/link.jpg"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find(links + "/link.jpg -> " + photo), std::string::npos) << outcome.out;
    EXPECT_TRUE(fs::is_symlink(links + "/link.jpg"));
    EXPECT_NE(kvtest::ReadFileBytes(photo), before);
    EXPECT_EQ(fs::status(photo).permissions() & fs::perms::mask, fs::perms(0640));
    EXPECT_EQ(std::distance(fs::directory_iterator(photos), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(links), fs::directory_iterator()), 1);
}

// An output name of 251 bytes is legal; its temporary's name, longer, is shortened to fit.
TEST(EditProgramTest, AnInputWithALongNameIsEdited)
{
    const std::string folder = kvtest::MakeTempDir("long");
    const std::string input = RgbJpeg(folder, std::string(236, 'n') + ".jpg");
    const Outcome outcome = RunKv2Edit({input});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string output = std::string(236, 'n') + "-kestrovane.jpg";
    ASSERT_EQ(output.size(), 251u);
    EXPECT_NE(plat::ImageSource::CreateWithFile(folder + "/" + output), nullptr);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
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

// Every XMP entry, in every language, by key as the metadata library reads them.
std::map<std::string, std::string> XmpOf(const std::string& path)
{
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    std::map<std::string, std::string> entries;
    for (const auto& datum : image->xmpData())
        entries[datum.key()] = datum.toString();
    return entries;
}

// A photographer's title and copyright are language alternatives in the XMP packet.
TEST(EditProgramTest, TheWholeXmpPacketSurvivesEveryOutputFormat)
{
    const std::string folder = kvtest::MakeTempDir("xmp");
    Exiv2::XmpData xmp;
    Exiv2::LangAltValue title("lang=x-default Harbour at dusk");
    title.read("lang=de-DE Hafen am Abend");
    xmp.add(Exiv2::XmpKey("Xmp.dc.title"), &title);
    xmp.add(Exiv2::XmpKey("Xmp.dc.rights"), Exiv2::LangAltValue("lang=x-default (c) Ann Example").clone().get());
    xmp["Xmp.dc.source"] = "Roll 12";
    const auto pattern = [](const std::string& type) {
        return kvtest::EncodeFixture(kvtest::PatternImage(plat::kColourModeRGB, 8, 3), type);
    };
    WriteBytes(folder + "/photo.jpg", kvtest::WithMetadata(pattern(plat::kImageTypeJPEG), {}, xmp));
    WriteBytes(folder + "/scan.tif", kvtest::WithMetadata(pattern(plat::kImageTypeTIFF), {}, xmp));
    const std::map<std::string, std::string> expected = XmpOf(folder + "/photo.jpg");
    ASSERT_EQ(expected.size(), 3u);
    ASSERT_EQ(XmpOf(folder + "/scan.tif"), expected);
    for (const auto& [input, format, output] :
         {std::tuple{"photo.jpg", "tiff", "photo-kestrovane.tif"}, std::tuple{"photo.jpg", "png", "photo-kestrovane.png"},
          std::tuple{"photo.jpg", "same", "photo-kestrovane.jpg"}, std::tuple{"scan.tif", "same", "scan-kestrovane.tif"},
          std::tuple{"scan.tif", "jpeg", "scan-kestrovane.jpg"}}) {
        SCOPED_TRACE(std::string(input) + " as " + format);
        const Outcome outcome = RunKv2Edit({"--format", format, folder + "/" + input});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(XmpOf(folder + "/" + output), expected);
    }
}

// A TIFF holds one image: the thumbnail's directory would be a second one.
TEST(EditProgramTest, APhotoWithAnExifThumbnailConvertsToATiffOfOneImage)
{
    const std::string folder = kvtest::MakeTempDir("tiffthumb");
    WriteBytes(folder + "/camera.jpg", kvtest::CameraJpeg());
    const Outcome outcome = RunKv2Edit({"--format", "tiff", folder + "/camera.jpg"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto output = plat::ImageSource::CreateWithFile(folder + "/camera-kestrovane.tif");
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->ImageCount(), 1u);
    const kvtest::ExifContent exif = kvtest::ReadExif(folder + "/camera-kestrovane.tif");
    EXPECT_TRUE(exif.thumbnail.empty());
    EXPECT_EQ(exif.entries.at("Exif.Image.Make"), "Example Optics");
}

// A PNG of the pattern whose eXIf chunk holds `exif`, made here: the library's own PNG writer puts
// Exif in a text chunk that holds no more than a JPEG segment.
std::vector<uint8_t> PngWithExifChunk(const Exiv2::ExifData& exif)
{
    Exiv2::MemIo io;
    Exiv2::TiffParser::encode(io, nullptr, 0, Exiv2::littleEndian, exif, Exiv2::IptcData(), Exiv2::XmpData());
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf block = io.read(long(io.size()));
    std::vector<uint8_t> chunk;
    const auto append32 = [&chunk](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.push_back(uint8_t(value >> shift));
    };
    append32(uint32_t(block.size_));
    chunk.insert(chunk.end(), {'e', 'X', 'I', 'f'});
    chunk.insert(chunk.end(), block.pData_, block.pData_ + block.size_);
    append32(uint32_t(crc32(0, chunk.data() + 4, uInt(chunk.size() - 4))));
    std::vector<uint8_t> png = kvtest::EncodeFixture(kvtest::PatternImage(plat::kColourModeRGB, 8, 3), plat::kImageTypePNG);
    constexpr size_t kAfterHeader = 8 + 25; // the signature and the header chunk
    png.insert(png.begin() + kAfterHeader, chunk.begin(), chunk.end());
    return png;
}

// PNG's eXIf chunk and a TIFF hold Exif of any size; a JPEG's segment holds 64 KiB, and what does
// not fit is left out in words.
TEST(EditProgramTest, ExifLargerThanAJpegSegmentIsKeptWholeExceptInAJpeg)
{
    const std::string folder = kvtest::MakeTempDir("bigexif");
    Exiv2::ExifData exif;
    exif["Exif.Image.ImageDescription"] = std::string(100000, 'd');
    exif["Exif.Image.Artist"] = "Ann Example";
    // A large entry that no property dictionary repeats: only the Exif block carries it.
    exif["Exif.Photo.UserComment"] = "charset=Ascii " + std::string(30000, 'c');
    WriteBytes(folder + "/big.png", PngWithExifChunk(exif));
    const std::map<std::string, std::string> whole = kvtest::ReadExif(folder + "/big.png").entries;
    ASSERT_EQ(whole.at("Exif.Image.ImageDescription").size(), 100000u);
    LumakErrors::ClearErrorLog();
    for (const auto& [input, format, output] :
         {std::tuple{"big.png", "same", "big-kestrovane.png"}, std::tuple{"big.png", "tiff", "big-kestrovane.tif"},
          std::tuple{"big-kestrovane.tif", "png", "big-kestrovane-kestrovane.png"}}) {
        SCOPED_TRACE(output);
        const Outcome outcome = RunKv2Edit({"--format", format, folder + "/" + input});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        const std::map<std::string, std::string> kept = kvtest::ReadExif(folder + "/" + output).entries;
        for (const char* key : {"Exif.Image.ImageDescription", "Exif.Image.Artist", "Exif.Photo.UserComment"})
            EXPECT_EQ(kept.count(key) ? kept.at(key) : "", whole.at(key)) << key;
    }

    const Outcome jpeg = RunKv2Edit({"--format", "jpeg", folder + "/big.png"});
    ASSERT_EQ(jpeg.status, 0) << jpeg.err;
    const std::string says = "Exif.Image.ImageDescription (100001 bytes), Exif.Photo.UserComment (30008 bytes) do "
                             "not fit a JPEG file's 64 KiB Exif segment and were left out";
    EXPECT_NE(jpeg.err.find("[1/1] " + folder + "/big.png: the Exif entries " + says), std::string::npos) << jpeg.err;
    EXPECT_NE(kvtest::ReadFileText(LumakErrors::LogPath()).find(says), std::string::npos);
    const std::map<std::string, std::string> cut = kvtest::ReadExif(folder + "/big-kestrovane.jpg").entries;
    EXPECT_EQ(cut.count("Exif.Image.ImageDescription") + cut.count("Exif.Photo.UserComment"), 0u);
    EXPECT_EQ(cut.at("Exif.Image.Artist"), "Ann Example");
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
