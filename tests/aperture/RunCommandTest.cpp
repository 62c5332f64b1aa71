// What the README's run command does, as that command does it: the built kv2-edit, with the shipped
// presets installed into the build tree's stage, applies a lens preset to the bundled sample
// photograph without a display and without being told where the presets are.

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ImageSource.h"
#include "support/ImageFixtures.h"
#include "support/LastUsedNames.h"
#include "support/TestFiles.h"
#include "support/WaitUntil.h"

namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell command with its output kept in the log file; the command's exit status.
int RunLogged(const std::string& command, const std::string& log)
{
    const int status = std::system((command + " >" + Quoted(log) + " 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every Exif, IPTC and XMP entry by key, and the ICC profile, as exiv2 reads them.
struct Metadata {
    std::map<std::string, std::string> entries;
    std::vector<unsigned char> icc;
};

Metadata ReadMetadata(const std::string& path)
{
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    Metadata metadata;
    for (const auto& datum : image->exifData())
        metadata.entries[datum.key()] = datum.toString();
    for (const auto& datum : image->iptcData())
        metadata.entries[datum.key()] = datum.toString();
    for (const auto& datum : image->xmpData())
        metadata.entries[datum.key()] = datum.toString();
    if (image->iccProfileDefined()) {
        const Exiv2::DataBuf* icc = image->iccProfile();
        metadata.icc.assign(icc->pData_, icc->pData_ + icc->size_);
    }
    return metadata;
}

// Mean absolute difference of the samples of a square of `side` pixels centred at (cx, cy).
double MeanDifference(const plat::RasterImage& a, const plat::RasterImage& b, uint32_t cx, uint32_t cy,
                      uint32_t side)
{
    double sum = 0;
    size_t count = 0;
    for (uint32_t y = cy - side / 2; y < cy + side / 2; ++y) {
        for (size_t i = (cx - side / 2) * size_t(a.channels); i < (cx + side / 2) * size_t(a.channels); ++i) {
            const size_t at = y * a.RowBytes() + i;
            sum += std::abs(int(a.samples[at]) - int(b.samples[at]));
            ++count;
        }
    }
    return sum / double(count);
}

class RunCommandTest : public ::testing::Test {
protected:
    // A build tree as the run command leaves it: kv2-edit in its bin folder beside the built
    // plug-ins, and the shipped presets installed into the stage by the run command's own step.
    static void SetUpTestSuite()
    {
        tree_ = kvtest::MakeTempDir("build");
        fs::create_directories(tree_ + "/bin");
        fs::copy_file(KV_EDIT_PROGRAM, Program());
        fs::create_directory_symlink(fs::path(KV_BUILD_DIR) / "plugins", tree_ + "/plugins");
        const std::string install = std::string(Quoted(KV_CMAKE_COMMAND)) + " --install " + Quoted(KV_BUILD_DIR) +
                                    " --prefix " + Quoted(tree_ + "/stage") + " --component presets";
        ASSERT_EQ(RunLogged(install, kvtest::TestRoot() + "/install.log"), 0)
            << kvtest::ReadFileText(kvtest::TestRoot() + "/install.log");
        ASSERT_TRUE(fs::exists(tree_ + "/stage/share/Lumak Works/Kestrovane 2/Presets/Lens Blur/Iris Blades.kvp"));
    }

    static std::string Program() { return tree_ + "/bin/kv2-edit"; }

    void SetUp() override
    {
        folder_ = kvtest::MakeTempDir("run");
        input_ = folder_ + "/astronaut.jpg";
        output_ = folder_ + "/astronaut-kestrovane.jpg";
        fs::copy_file(KV_SAMPLE_PHOTO, input_);
    }

    // kv2-edit as the run command calls it, which names no share folder: the program finds the
    // stage itself. Its exit status, with what it printed in `log_`.
    int RunEdit()
    {
        const std::string command = EditCommand("--overwrite -o " + Quoted(output_) + " " + Quoted(input_));
        const std::string logPath = folder_ + "/run.log";
        const int status = RunLogged(command, logPath);
        log_ = kvtest::ReadFileText(logPath);
        return status;
    }

    // kv2-edit with the arguments given, as RunEdit runs it.
    static std::string EditCommand(const std::string& arguments)
    {
        return "env -u KESTROVANE_SHARE_DIR DISPLAY= WAYLAND_DISPLAY= " + Quoted(Program()) +
               " --preset 'Lens Blur/Iris Blades' " + arguments;
    }

    static inline std::string tree_;
    std::string folder_;
    std::string input_;
    std::string output_;
    std::string log_;
};

TEST_F(RunCommandTest, BlursTheSampleAwayFromItsCentreAndLeavesTheInputAlone)
{
    const std::vector<unsigned char> before = kvtest::ReadFileBytes(input_);
    ASSERT_EQ(RunEdit(), 0) << log_;
    ASSERT_TRUE(fs::exists(output_)) << log_;
    EXPECT_EQ(kvtest::ReadFileBytes(input_), before);
    kvtest::ExpectLastUsedUnderItsNames();

    std::string error;
    const auto source = plat::ImageSource::CreateWithFile(input_, &error);
    ASSERT_TRUE(source) << error;
    const auto result = plat::ImageSource::CreateWithFile(output_, &error);
    ASSERT_TRUE(result) << error;
    const plat::RasterImage& in = source->Raster();
    const plat::RasterImage& out = result->Raster();
    ASSERT_EQ(out.width, in.width);
    ASSERT_EQ(out.height, in.height);
    ASSERT_EQ(out.channels, in.channels);
    ASSERT_EQ(out.depth, in.depth);

    // The iris keeps the centre sharp (only the JPEG round trip moves it) and blurs the corners.
    constexpr uint32_t kSide = 48;
    const double centre = MeanDifference(in, out, in.width / 2, in.height / 2, kSide);
    const double corner = MeanDifference(in, out, kSide / 2, kSide / 2, kSide);
    EXPECT_LT(centre, 3.0) << "corner " << corner;
    EXPECT_GT(corner, 3 * centre + 2.0) << "centre " << centre;
}

TEST_F(RunCommandTest, TheOutputKeepsTheInputsMetadataAndProfile)
{
    ASSERT_EQ(RunEdit(), 0) << log_;
    Metadata in = ReadMetadata(input_);
    Metadata out = ReadMetadata(output_);
    ASSERT_FALSE(in.icc.empty());
    EXPECT_EQ(out.icc, in.icc);

    // Those the writer rewrites, and where the Exif block sits in the file.
    for (const char* key : {"Exif.Image.XResolution", "Exif.Image.YResolution", "Exif.Image.ResolutionUnit",
                            "Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension", "Exif.Image.ExifTag"}) {
        in.entries.erase(key);
        out.entries.erase(key);
    }
    ASSERT_FALSE(in.entries.empty());
    EXPECT_EQ(out.entries, in.entries);

    // The writer states the input's resolution itself, in whole pixels per inch.
    const auto source = plat::ImageSource::CreateWithFile(input_);
    ASSERT_TRUE(source);
    const std::vector<unsigned char> bytes = kvtest::ReadFileBytes(output_);
    ASSERT_GT(bytes.size(), 18u);
    ASSERT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 11), std::string("JFIF\0", 5));
    constexpr unsigned char kDotsPerInch = 1;
    EXPECT_EQ(bytes[13], kDotsPerInch);
    EXPECT_EQ(bytes[14] << 8 | bytes[15], int(std::lround(source->Raster().dpiX)));
    EXPECT_EQ(bytes[16] << 8 | bytes[17], int(std::lround(source->Raster().dpiY)));
}

TEST_F(RunCommandTest, RunningTwiceOverwritesTheOutputWithTheSameImage)
{
    ASSERT_EQ(RunEdit(), 0) << log_;
    const auto first = plat::ImageSource::CreateWithFile(output_);
    ASSERT_TRUE(first);
    ASSERT_EQ(RunEdit(), 0) << log_;
    const auto second = plat::ImageSource::CreateWithFile(output_);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Raster().samples, first->Raster().samples);
    EXPECT_EQ(kvtest::ReadFileBytes(input_), kvtest::ReadFileBytes(KV_SAMPLE_PHOTO));
}

// Ctrl-C during the effect: the temporary of the photo in progress goes, the photo is named, and
// the status is 128 + SIGINT.
TEST_F(RunCommandTest, AnInterruptedRunLeavesNoTemporaryAndSaysWhichFileWasNotWritten)
{
    const std::string photos = kvtest::MakeTempDir("interrupted");
    const std::string large = photos + "/large.jpg";
    const std::vector<uint8_t> bytes = kvtest::EncodeFixture(kvtest::PatternImage(plat::kColourModeRGB, 8, 3, 3000, 2000),
                                                             plat::kImageTypeJPEG);
    kvtest::WriteFileText(large, std::string(bytes.begin(), bytes.end()));
    const std::string err = folder_ + "/interrupted.err";
    const std::string command = "exec " + EditCommand(Quoted(large)) + " 2>" + Quoted(err);
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t edit = 0;
    ASSERT_EQ(posix_spawn(&edit, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    const auto temporaryExists = [&] {
        for (const auto& entry : fs::directory_iterator(photos))
            if (entry.path().filename().string().rfind(".large-kestrovane-", 0) == 0)
                return true;
        return false;
    };
    const bool started = kvtest::WaitUntil(temporaryExists);
    kill(edit, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(edit, &status, 0), edit);
    ASSERT_TRUE(started);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 130) << kvtest::ReadFileText(err);
    EXPECT_EQ(kvtest::ReadFileText(err), "kv2-edit: stopped by SIGINT: " + large + " was not written\n");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(photos))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"large.jpg"});
    EXPECT_EQ(kvtest::ReadFileBytes(large), std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

// A full disk, on a small file system of its own: the system's reason is on the file's line,
// whether the copy to edit or the edited photo does not fit, and nothing is left behind.
TEST_F(RunCommandTest, AFullDiskIsReportedWithTheSystemsReasonAndLeavesNothing)
{
    const std::string disk = folder_ + "/disk";
    fs::create_directories(disk);
    if (RunLogged("unshare -rm sh -c " + Quoted("mount -t tmpfs -o size=1m tmpfs " + Quoted(disk)),
                  folder_ + "/mount.log") != 0)
        GTEST_SKIP() << "no file system of its own can be mounted here: " << kvtest::ReadFileText(folder_ + "/mount.log");
    const size_t photo = fs::file_size(input_);
    // Room for half the copy, then for the copy but not the edited photo beside it.
    for (const size_t room : {photo / 2, photo + 8192}) {
        SCOPED_TRACE(room);
        const std::string script =
            "mount -t tmpfs -o size=1m tmpfs " + Quoted(disk) + " && cp " + Quoted(input_) + " " + Quoted(disk) +
            " && head -c $(( $(stat -f -c '%a*%S' " + Quoted(disk) + ") - " + std::to_string(room) + " )) /dev/zero >" +
            Quoted(disk + "/filler") + " && { " + EditCommand(Quoted(disk + "/astronaut.jpg")) + "; echo $? >" +
            Quoted(folder_ + "/status") + "; ls -A " + Quoted(disk) + " >" + Quoted(folder_ + "/left") + "; }";
        const std::string logPath = folder_ + "/full.log";
        RunLogged("unshare -rm sh -c " + Quoted(script), logPath);
        const std::string said = kvtest::ReadFileText(logPath);
        EXPECT_EQ(kvtest::ReadFileText(folder_ + "/status"), "1\n") << said;
        EXPECT_NE(said.find("astronaut.jpg: could not be written"), std::string::npos) << said;
        EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
        EXPECT_EQ(kvtest::ReadFileText(folder_ + "/left"), "astronaut.jpg\nfiller\n");
    }
}

} // namespace
