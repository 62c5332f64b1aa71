// The editor's files: pixels at 8 or 16 bits written in the format of the extension with the
// save's options, and read back at the depth they were written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tiffio.h>
#include <vector>

#include "editor/EditorImageFile.h"
#include "editor/SampleDepth.h"
#include "support/CameraExif.h"
#include "support/TestFiles.h"

namespace kveditor {
namespace {

// Saves small generated pictures with WriteEditorImage, reads them back with ReadEditorImage and
// compares depth and samples, exactly for the lossless formats and within a tolerance for JPEG.
// Pattern makes the pixels and Like describes the image they belong to, so both build on the same
// width and height. The later tests check the JPEG quality scale by file size, and the Exif of a
// photo that is read, changed and saved again.
constexpr int32_t kWidth = 6;
constexpr int32_t kHeight = 4;

// Opaque pixels whose 16-bit samples 8 bits cannot hold.
std::vector<uint8_t> Pattern(int32_t depth)
{
    // Four samples a pixel make 6 * 4 * 4 = 96 samples; the vector counts bytes, so the loop
    // divides by the sample size again.
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4 * BytesPerSample(depth));
    // Samples 0, 1 and 2 start from 17, 2748 and 5479 before the remainder brings them below the
    // depth's maximum. Samples 3, 7, 11 and so on are alpha and take the maximum itself.
    for (size_t sample = 0; sample < pixels.size() / BytesPerSample(depth); ++sample)
        PutSample(pixels, sample, depth, sample % 4 == 3 ? MaxSample(depth) : (sample * 2731 + 17) % MaxSample(depth));
    return pixels;
}

EditorImage Like()
{
    EditorImage like;
    like.width = kWidth;
    like.height = kHeight;
    return like;
}

// Asks libtiff directly, so the check does not lean on the reader under test. The result starts at
// 0, which no TIFF row expects, so a tag that is not found fails the comparison.
uint16_t TiffCompression(const std::string& path)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    uint16_t compression = 0;
    if (tiff)
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFClose(tiff);
    return compression;
}

TEST(EditorImageFileTest, PixelsAreWrittenAtTheirDepthWithTheSavesOptions)
{
    struct Row {
        const char* name;
        int32_t depth;
        EditorSaveOptions options;
        // Differs from the depth written only in the JPEG row, where 16-bit samples come back as
        // 8-bit ones.
        int32_t depthRead;
        uint16_t compression; // TIFF only
    };
    // The first option is the JPEG quality, left empty where it has no use; the second turns a
    // TIFF from uncompressed to LZW. A compression of 0 skips the tag check.
    const Row rows[] = {
        {"out.tif", 16, {}, 16, COMPRESSION_NONE},
        {"out.tif", 16, {std::nullopt, true}, 16, COMPRESSION_LZW},
        {"out.tif", 8, {}, 8, COMPRESSION_NONE},
        {"out.png", 16, {}, 16, 0},
        {"out.psd", 16, {}, 16, 0},
        {"out.jpg", 16, {12, false}, 8, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.depth));
        const std::string path = kvtest::MakeTempDir("save") + "/" + row.name;
        std::string error;
        ASSERT_TRUE(WriteEditorImage(path, Pattern(row.depth), row.depth, Like(), row.options, error)) << error;
        const std::optional<EditorImage> read = ReadEditorImage(path, error);
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(read->depth, row.depthRead);
        if (row.compression != 0) {
            EXPECT_EQ(TiffCompression(path), row.compression);
        }
        // Brought to the depth read, the expected samples of the JPEG row are one byte each, which
        // lets the loop below compare byte by byte.
        const std::vector<uint8_t> expected = ConvertedDepth(Pattern(row.depth), row.depth, row.depthRead);
        if (std::string(row.name) != "out.jpg") {
            EXPECT_EQ(read->rgba, expected);
            continue;
        }
        int worst = 0;
        for (size_t sample = 0; sample < expected.size(); ++sample)
            worst = std::max(worst, std::abs(int(expected[sample]) - int(read->rgba[sample])));
        EXPECT_LE(worst, 40); // a noisy pattern at the best quality
    }
}

TEST(EditorImageFileTest, JpegQualityRunsFromTheSmallestFileToTheBest)
{
    EXPECT_DOUBLE_EQ(JpegQualityFraction(0), 0.1);
    EXPECT_DOUBLE_EQ(JpegQualityFraction(12), 1.0);
    // Values outside 0 to 12 are clamped to the nearer end: -5 counts as 0 and 99 as 12.
    EXPECT_DOUBLE_EQ(JpegQualityFraction(-5), 0.1);
    EXPECT_DOUBLE_EQ(JpegQualityFraction(99), 1.0);
    const std::string folder = kvtest::MakeTempDir("quality");
    std::vector<size_t> sizes;
    for (const int32_t quality : {0, 6, 12}) {
        const std::string path = folder + "/q" + std::to_string(quality) + ".jpg";
        std::string error;
        ASSERT_TRUE(WriteEditorImage(path, Pattern(8), 8, Like(), {quality, false}, error)) << error;
        sizes.push_back(kvtest::ReadFileBytes(path).size());
    }
    // Strictly rising sizes show that the quality reaches the encoder; if it were ignored, the
    // three files would be equally long.
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_LT(sizes[1], sizes[2]);
}

TEST(EditorImageFileTest, ASavedPhotoLosesItsStaleThumbnailAndKeepsItsOtherExif)
{
    const std::string folder = kvtest::MakeTempDir("thumbnail");
    const std::string photo = folder + "/camera.jpg";
    const std::vector<uint8_t> camera = kvtest::CameraJpeg();
    kvtest::WriteFileText(photo, std::string(camera.begin(), camera.end()));
    std::string error;
    const std::optional<EditorImage> like = ReadEditorImage(photo, error);
    ASSERT_TRUE(like) << error;
    std::vector<uint8_t> edited = like->rgba;
    // Reverses bytes, not pixels, so the picture is turned round and each RGBA group becomes ABGR.
    // The size stays as it was, and the old thumbnail no longer shows the picture.
    std::reverse(edited.begin(), edited.end());
    ASSERT_TRUE(WriteEditorImage(folder + "/out.jpg", edited, like->depth, *like, {}, error)) << error;

    const kvtest::ExifContent before = kvtest::ReadExif(photo);
    const kvtest::ExifContent after = kvtest::ReadExif(folder + "/out.jpg");
    // Without a thumbnail in the source, the next check would pass whatever the writer did.
    ASSERT_FALSE(before.thumbnail.empty());
    EXPECT_TRUE(after.thumbnail.empty());
    EXPECT_EQ(after.entries, before.entries);
}

} // namespace
} // namespace kveditor
