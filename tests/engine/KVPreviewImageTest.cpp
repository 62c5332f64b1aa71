// The JPEG preview that presets carry, and the in-memory compressor behind it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "KVPreviewImageDouble.h"
#include "engine/CBaseJPEG.h"
#include "engine/KVMainDialogModel.h"
#include "platform/ImageSource.h"
#include "shared/LumakResultCodes.h"

namespace kvtest {
namespace {

// Baseline: a start-of-frame 0 marker and no progressive one.
bool IsBaseline(const std::vector<uint8_t>& jpeg)
{
    // Searching the raw bytes works because JPEG puts a zero after an 0xFF in compressed data, so
    // 0xFF followed by one of these codes is a real marker.
    auto has = [&](uint8_t marker) {
        const uint8_t pattern[] = {0xFF, marker};
        return std::search(jpeg.begin(), jpeg.end(), pattern, pattern + 2) != jpeg.end();
    };
    return has(0xC0) && !has(0xC2);
}

TEST(PreviewImageTest, IsABaselineJpegOfTheRenderedSize)
{
    KVMainDialogModel model(nullptr);
    PreviewImageDouble preview(256, 170);
    const plat::Plist data = model.PreviewImageDataFromPreview(&preview);
    // The model asks for a size of 256, but the rendering need not be square: 256 by 170 must come
    // through unchanged.
    EXPECT_EQ(preview.lastSize, 256);
    ASSERT_EQ(data.type(), plat::PlistType::Data);
    const std::vector<uint8_t>& jpeg = data.dataValue();
    EXPECT_TRUE(IsBaseline(jpeg));
    ASSERT_GE(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    EXPECT_EQ(jpeg.back(), 0xD9) << "the data ends exactly at the end-of-image marker";
    const auto decoded = plat::ImageSource::CreateWithData(jpeg.data(), jpeg.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Raster().width, 256u);
    EXPECT_EQ(decoded->Raster().height, 170u);
}

TEST(PreviewImageTest, NoPreviewWithoutARendering)
{
    KVMainDialogModel model(nullptr);
    EXPECT_TRUE(model.PreviewImageDataFromPreview(nullptr).isNull());
    PreviewImageDouble failing(10, 10, kLumakErrOutOfMemory);
    EXPECT_TRUE(model.PreviewImageDataFromPreview(&failing).isNull());
    // A rendering wider than the requested 256 is refused, not scaled down.
    PreviewImageDouble tooLarge(300, 10);
    EXPECT_TRUE(model.PreviewImageDataFromPreview(&tooLarge).isNull());

    KVMainDialogModel source(nullptr);
    std::string bytes;
    // A failed rendering does not fail the preset: the store succeeds and only leaves out the
    // preview key.
    ASSERT_EQ(source.StoreToXMLPreset(bytes, nullptr, nullptr, &source, &failing), 0);
    EXPECT_EQ(bytes.find("KVMainDialogModel.PreviewImage"), std::string::npos);
}

TEST(CBaseJPEGTest, OutputGrowsByWindowsAndEndsAtTheLastByte)
{
    // Noise compresses badly: far more than one 4096-byte window.
    PreviewImageDouble noise(200, 200);
    LumakPSImageCache* cache = nullptr;
    ASSERT_EQ(noise.ReadImage(cache, 256), 0);
    auto compressor = std::make_unique<CBaseJPEG>();
    ASSERT_TRUE(compressor->Compress(cache->GetData(0), 100, 200, 200, 3, cache->rowBytes));
    const std::vector<uint8_t> large = compressor->Output();
    EXPECT_GT(large.size(), 3 * CBaseJPEG::kWindowBytes);
    EXPECT_EQ(large.back(), 0xD9);

    // The full row stride of the 200-pixel image is kept, so this compresses its top left 8 by 8
    // corner, which fits in one window.
    CBaseJPEG small;
    ASSERT_TRUE(small.Compress(cache->GetData(0), 100, 8, 8, 3, cache->rowBytes));
    EXPECT_LT(small.Output().size(), CBaseJPEG::kWindowBytes);
    EXPECT_EQ(small.Output().back(), 0xD9);
    // ReadImage allocated the cache and left it to the caller, so it is released here, after the
    // last use of its pixels.
    LumakPSImageCache::Release(cache);
}

TEST(CBaseJPEGTest, RefusedInputIsReportedAndLeavesNoOutput)
{
    // Large enough for four channels, so each call below is refused for its arguments: four
    // channels, a row of 47 bytes where 16 * 3 = 48 are needed, null pixels, and a width of 70000,
    // beyond the 65535 a JPEG size field can hold.
    std::vector<uint8_t> pixels(16 * 16 * 4, 128);
    CBaseJPEG compressor;
    EXPECT_FALSE(compressor.Compress(pixels.data(), 90, 16, 16, 4, 64));
    EXPECT_FALSE(compressor.Compress(pixels.data(), 90, 16, 16, 3, 47));
    EXPECT_FALSE(compressor.Compress(nullptr, 90, 16, 16, 3, 48));
    EXPECT_FALSE(compressor.Compress(pixels.data(), 90, 70000, 1, 3, 70000 * 3));
    EXPECT_TRUE(compressor.Output().empty());
    // The same object must still compress valid input after the refusals.
    EXPECT_TRUE(compressor.Compress(pixels.data(), 90, 16, 16, 3, 48));
}

} // namespace
} // namespace kvtest
