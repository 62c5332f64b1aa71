// The hidden plug-ins called by the emulated host with their own filter record or selection
// parameters: the target layer read into an 8-bit cache tile by tile at every host depth and
// written back, the event's keys, addresses and answers, and the rectangles left behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "HiddenTransferFixture.h"
#include "host/DescriptorHandle.h"
#include "host/HostErrors.h"
#include "host/PSEmulator.h"
#include "platform/ColorEngine.h"
#include "platform/Handle.h"
#include "platform/PreferencesDomain.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LumakResultCodes.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

namespace kvtest {
namespace {

// The conversions of host samples to the cache's 8 bits and back, from their formulas.
uint8_t Expected8(const uint8_t* sample, int bytes)
{
    // The product runs from 0 to 255.5 for held samples of 0 to 32768 and is cut, not rounded:
    // 32768 gives 255 and 16384 gives 127 (127.75 before the cut). Even 65535 * 65408 still fits
    // in 32 bits, and its 510 is capped at 255.
    if (bytes == 2) {
        uint16_t v;
        std::memcpy(&v, sample, 2);
        return static_cast<uint8_t>(std::min<uint32_t>((v * 65408u) >> 23, 255u));
    }
    // Floats are clamped before scaling, so -0.1 gives 0 and 1.07 gives 255. Adding 0.5 before the
    // cut rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
    if (bytes == 4) {
        float f;
        std::memcpy(&f, sample, 4);
        return static_cast<uint8_t>(std::trunc(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f));
    }
    return *sample;
}

// The inverse of Expected8, as the bytes of one host sample in memory order, so that results can
// be appended to a buffer and compared with the host's samples as a whole.
std::vector<uint8_t> ExpectedHost(uint8_t v, int bytes)
{
    std::vector<uint8_t> sample(static_cast<size_t>(bytes));
    if (bytes == 2) {
        // Scales 0..255 onto 0..32768 and drops the fraction: 255 * 32897 is 8388735, which
        // shifted by 8 is 32768, the top of the host's range, and 128 gives 16448.
        const auto host = static_cast<uint16_t>((v * 32897u) >> 8);
        std::memcpy(sample.data(), &host, 2);
    } else if (bytes == 4) {
        const float host = v / 255.0f;
        std::memcpy(sample.data(), &host, 4);
    } else {
        sample[0] = v;
    }
    return sample;
}

// Shape of a test document. Height comes before width, so {mode, 4, 1, 9, 7} is nine rows of seven
// pixels. Tests without a transparency plane pass just the colour count, such as 1 for grey or 3
// for RGB.
struct Document {
    int16_t mode;
    int16_t planes; // the last one is the transparency
    int bytes;
    int16_t height;
    int16_t width;
};

// Describes interleaved pixels without row padding, which is how Samples lays them out. With 4
// planes of 2 bytes and a width of 7, a pixel takes 8 bytes and a row 56.
ImageInfo InfoOf(const Document& document)
{
    ImageInfo info;
    info.mode = document.mode;
    info.planes = document.planes;
    info.bytesPerPixel = int64_t{document.planes} * document.bytes;
    info.rowBytes = info.bytesPerPixel * document.width;
    info.bounds = Rect16{0, 0, document.height, document.width};
    info.resolutionUnit = 1;
    info.hResolution = info.vResolution = 72;
    return info;
}

// Samples that cover the range of each depth, 32-bit ones also outside 0..1.
std::vector<uint8_t> Samples(const Document& document, int64_t count)
{
    // The count is in samples, not pixels: Load passes width * height * planes.
    std::vector<uint8_t> bytes(static_cast<size_t>(count * document.bytes));
    for (int64_t i = 0; i < count; ++i) {
        uint8_t* at = bytes.data() + i * document.bytes;
        // The step 37 is odd, so the byte pattern passes through all 256 values before it repeats,
        // and neighbouring planes, pixels and rows differ. A swapped plane or shifted tile then
        // shows up as a mismatch.
        if (document.bytes == 1) {
            *at = static_cast<uint8_t>(i * 37 + 11);
        } else if (document.bytes == 2) {
            // These span 0..65535, the range in which 16-bit pixels are loaded. The emulator holds
            // them at 0..32768, so expected values must come from HostSamples and not from this
            // buffer.
            const auto v = static_cast<uint16_t>((i * 2477) % 65536);
            std::memcpy(at, &v, 2);
        } else {
            // Runs from -0.1 to about 1.07 (299 / 256 - 0.1), so both ends of the clamp in the
            // float conversion are exercised.
            const float v = static_cast<float>((i * 37) % 300) / 256.0f - 0.1f;
            std::memcpy(at, &v, 4);
        }
    }
    return bytes;
}

// A mask plane at the host's depth (16-bit samples at 0..32768).
std::vector<uint8_t> MaskSamples(const Document& document)
{
    // A mask has one sample per pixel whatever the document's plane count.
    const int64_t count = int64_t{document.width} * document.height;
    std::vector<uint8_t> bytes(static_cast<size_t>(count * document.bytes));
    for (int64_t i = 0; i < count; ++i) {
        uint8_t* at = bytes.data() + i * document.bytes;
        if (document.bytes == 1) {
            *at = static_cast<uint8_t>(i * 53);
        } else if (document.bytes == 2) {
            // The modulus is 32769 so that 32768, full selection, can occur. Unlike the 16-bit
            // pixels of Samples, these are already in the range the host holds.
            const auto v = static_cast<uint16_t>((i * 1531) % 32769);
            std::memcpy(at, &v, 2);
        } else {
            // Eleven steps from 0.0 to 1.0 with both ends included, so none lies outside the valid
            // range.
            const float v = static_cast<float>(i % 11) / 10.0f;
            std::memcpy(at, &v, 4);
        }
    }
    return bytes;
}

class HiddenFilterTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so the tests can use the entry without
    // checking it for null.
    void SetUp() override { ASSERT_NE(HiddenEntry(kHiddenFilterName), nullptr); }

    // The ASSERTs in here leave only this helper; the calling test carries on after a failed load,
    // with the failure recorded.
    void Load(PSEmulator& emulator, const Document& document, bool withMask = false)
    {
        const ImageInfo info = InfoOf(document);
        const auto pixels = Samples(document, int64_t{document.width} * document.height * document.planes);
        ASSERT_EQ(emulator.LoadPixels(info, pixels.data(), static_cast<int64_t>(pixels.size())), 0);
        if (withMask) {
            ASSERT_EQ(emulator.SetMaskPlane(MaskSamples(document)), 0);
        }
    }

    // Returns the host's answer for the whole run. A 0 does not mean that the pixels were moved: a
    // transfer that was refused after its cache was accepted reports that in cache->status, so
    // tests check both.
    static int16_t Run(PSEmulator& emulator, PIActionDescriptor descriptor)
    {
        return emulator.CallFilterPlugin(HiddenEntry(kHiddenFilterName), nullptr, descriptor, plugInDialogSilent);
    }

    // The Start selector alone on a copy of the host's record, for the plug-in's own answer (the
    // host reports any failure of a run as one code). Without a descriptor, no handle is given.
    static int16_t Start(PSEmulator& emulator, PIActionDescriptor descriptor, FilterRecord& record)
    {
        // Working on a copy leaves the emulator's own record as it was, so the same event can be
        // run through the host afterwards. The caller gets the copy to inspect the rectangles.
        record = emulator.GetFilterRecord();
        PIDescriptorParameters parameters = emulator.descriptorParameters;
        parameters.descriptor = descriptor ? MakeDescriptorHandle(descriptor->items) : nullptr;
        record.descriptorParameters = &parameters;
        intptr_t data = 0;
        // Starts at a value the plug-in is not expected to answer, so a plug-in that never writes
        // its result is noticed.
        int16_t result = 7;
        HiddenEntry(kHiddenFilterName)->CallFilterPlugin(filterSelectorStart, &record, &data, &result);
        plat::DisposeHandle(parameters.descriptor);
        // The parameters are local to this call while the record outlives it, so the pointer is
        // dropped before returning.
        record.descriptorParameters = nullptr;
        return result;
    }

    // The host's own samples of the document (16-bit ones at 0..32768).
    static std::vector<uint8_t> HostSamples(PSEmulator& emulator)
    {
        // The pointer is used only between lock and unlock; the samples are copied out so that a
        // test can compare them after later runs have changed the document.
        const uint8_t* pixels = emulator.documentImage.LockBuffer();
        std::vector<uint8_t> samples(pixels, pixels + emulator.documentImage.GetBufferSize());
        emulator.documentImage.UnlockBuffer();
        return samples;
    }

    // The mask plane as the emulator holds it, at the document's depth. The read test compares
    // both the selection and the layer mask with it.
    static std::vector<uint8_t> MaskHostSamples(PSEmulator& emulator)
    {
        const uint8_t* mask = emulator.maskImage.LockBuffer();
        std::vector<uint8_t> samples(mask, mask + emulator.maskImage.GetBufferSize());
        emulator.maskImage.UnlockBuffer();
        return samples;
    }

    // Empty rectangles tell a filter's host that no more pixels are wanted. Rectangles left filled
    // after Start would make it go on with Continue calls.
    static void ExpectRectanglesCleared(const FilterRecord& record)
    {
        const PIRect16 none{0, 0, 0, 0};
        EXPECT_EQ(record.inRect, none);
        EXPECT_EQ(record.outRect, none);
        EXPECT_EQ(record.maskRect, none);
    }
};

// One read to check. A tile size of 0 stands for a host that offers none, and cacheMode is the
// 8-bit mode expected in the cache: a plugInModeRGB48 document arrives as plugInModeRGBColor.
struct ReadCase {
    const char* name;
    Document document;
    int16_t tileHeight;
    int16_t tileWidth;
    int cacheMode;
};

TEST_F(HiddenFilterTest, ReadsTheTargetLayerWithItsMasksTileByTileAtEveryDepth)
{
    // Most tile sizes do not divide the image, so the last row and column of tiles are cut short:
    // height 9 in tiles of 4 gives 4, 4 and 1, and width 7 in tiles of 3 gives 3, 3 and 1.
    const ReadCase cases[] = {
        {"8-bit RGB, no tile size", {plugInModeRGBColor, 4, 1, 9, 7}, 0, 0, plugInModeRGBColor},
        {"8-bit RGB, partial tiles", {plugInModeRGBColor, 4, 1, 9, 7}, 4, 3, plugInModeRGBColor},
        {"16-bit RGB, partial tiles", {plugInModeRGB48, 4, 2, 9, 7}, 2, 5, plugInModeRGBColor},
        {"32-bit RGB, partial tiles", {plugInModeRGB96, 4, 4, 5, 6}, 3, 4, plugInModeRGBColor},
        {"16-bit grey", {plugInModeGray16, 2, 2, 5, 6}, 2, 2, plugInModeGrayScale},
        {"32-bit grey", {plugInModeGray32, 2, 4, 5, 6}, 0, 0, plugInModeGrayScale},
        {"8-bit CMYK", {plugInModeCMYKColor, 5, 1, 3, 4}, 2, 2, plugInModeCMYKColor},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        PSEmulator emulator{nullptr, TestHost{.inMemoryDocuments = true, .tileHeight = c.tileHeight,
                                              .tileWidth = c.tileWidth, .selectionMask = true,
                                              .layerMask = true, .transparencyPlane = true}};
        Load(emulator, c.document, true);
        // The layer mask arrives only when the host shows it and the cache asks for it through
        // useLayerMask, so both are set.
        emulator.layerMaskDescription.shown = true;
        OwnedCache cache;
        cache->useLayerMask = 1;
        // A value other than 0 beforehand proves that the plug-in wrote the success status itself.
        cache->status = 99;
        TransferDescriptor descriptor{{kKeyGetImage, cache.address()}};
        ASSERT_EQ(Run(emulator, descriptor), 0);
        ASSERT_EQ(cache->status, 0);
        ExpectRectanglesCleared(emulator.GetFilterRecord());

        // The cache counts colour planes and transparency separately: four document planes become
        // 3 planes and 1 extra channel.
        const int planes = c.document.planes - 1;
        EXPECT_EQ(cache->imageMode, c.cacheMode);
        EXPECT_EQ(cache->planes, planes);
        EXPECT_EQ(cache->extraChannels, 1);
        EXPECT_EQ(cache->bytesPerChannel, 1);
        ASSERT_EQ(cache->width, c.document.width);
        ASSERT_EQ(cache->height, c.document.height);
        // Fatal checks, because the loops below read through these row pointers.
        ASSERT_NE(cache->GetMask(0), nullptr);
        ASSERT_NE(cache->GetLayerMaskData(0), nullptr);
        const auto host = HostSamples(emulator);
        const auto mask = MaskHostSamples(emulator);
        const int b = c.document.bytes;
        for (int y = 0; y < cache->height; ++y)
            for (int x = 0; x < cache->width; ++x) {
                // Index of the pixel in the unpadded host buffer. For a width of 7, 4 planes and 2
                // bytes, row 1 column 2 is pixel 9, and its plane 1 starts at byte (9 * 4 + 1) * 2
                // = 74.
                const size_t pixel = static_cast<size_t>(y) * cache->width + x;
                for (int p = 0; p < c.document.planes; ++p)
                    ASSERT_EQ(cache->GetData(y)[x * c.document.planes + p],
                              Expected8(&host[(pixel * c.document.planes + p) * b], b))
                        << "row " << y << " column " << x << " plane " << p;
                // Both cache planes are expected to equal the same host plane, since the emulator
                // has one mask image that serves as selection and as layer mask.
                ASSERT_EQ(cache->GetMask(y)[x], Expected8(&mask[pixel * b], b));
                ASSERT_EQ(cache->GetLayerMaskData(y)[x], Expected8(&mask[pixel * b], b));
            }
    }
}

TEST_F(HiddenFilterTest, AHiddenOrUnwantedLayerMaskGivesNoLayerMaskPlane)
{
    for (const bool shown : {false, true}) {
        PSEmulator emulator{nullptr, TestHost{.inMemoryDocuments = true, .layerMask = true}};
        Load(emulator, {plugInModeGrayScale, 1, 1, 2, 2}, true);
        emulator.layerMaskDescription.shown = shown;
        OwnedCache cache;
        // Exactly one of the two conditions is missing in each pass: first the mask is wanted but
        // hidden, then it is shown but unwanted.
        cache->useLayerMask = !shown;
        TransferDescriptor descriptor{{kKeyGetImage, cache.address()}};
        ASSERT_EQ(Run(emulator, descriptor), 0);
        EXPECT_EQ(cache->GetLayerMaskData(0), nullptr);
        // The host is built without selectionMask, so the loaded mask plane must not turn up as a
        // selection either.
        EXPECT_EQ(cache->GetMask(0), nullptr);
    }
}

TEST_F(HiddenFilterTest, TheSelectionOutsideTheFilterRectangleStaysUnselected)
{
    PSEmulator emulator{nullptr, TestHost{.inMemoryDocuments = true, .tileHeight = 2, .tileWidth = 2,
                                          .selectionMask = true}};
    Load(emulator, {plugInModeGrayScale, 1, 1, 5, 6});
    // The host's plane is fully selected (5 * 6 = 30 pixels), so a 0 in the cache can only mean
    // that the pixel was left out of the read.
    ASSERT_EQ(emulator.SetMaskPlane(std::vector<uint8_t>(30, 255)), 0);
    // Top, left, bottom, right, with the last two exclusive: rows 1 and 2, columns 3 and 4, so 4
    // of the 30 pixels are selected. The cache still covers the whole image.
    emulator.filterRecord.filterRect = PIRect16{1, 3, 3, 5};
    OwnedCache cache;
    TransferDescriptor descriptor{{kKeyGetImage, cache.address()}};
    ASSERT_EQ(Run(emulator, descriptor), 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = y >= 1 && y < 3 && x >= 3 && x < 5;
            EXPECT_EQ(cache->GetMask(y)[x], inside ? 255 : 0) << y << ", " << x;
        }
}

TEST_F(HiddenFilterTest, SixteenBitSamplesMapOntoTheFullEightBitRange)
{
    // Low byte first, as the samples lie in memory.
    const uint8_t full[2] = {0x00, 0x80}; // 32768
    const uint8_t half[2] = {0x00, 0x40}; // 16384
    EXPECT_EQ(Expected8(full, 2), 255);
    EXPECT_EQ(Expected8(half, 2), 127);
    PSEmulator emulator{nullptr, TestHost{.inMemoryDocuments = true}};
    // The middle sample is held at about half of 32768 and must come out as 127, because the
    // conversion cuts the fraction. Rounding would give 128.
    const uint16_t samples[3] = {0, 32767, 65535}; // loaded at 0..65535, held at 0..32768
    ASSERT_EQ(emulator.LoadPixels(InfoOf({plugInModeGray16, 1, 2, 1, 3}), samples, sizeof samples), 0);
    OwnedCache cache;
    TransferDescriptor descriptor{{kKeyGetImage, cache.address()}};
    ASSERT_EQ(Run(emulator, descriptor), 0);
    EXPECT_EQ(cache->GetData(0)[0], 0);
    EXPECT_EQ(cache->GetData(0)[1], 127);
    EXPECT_EQ(cache->GetData(0)[2], 255);
}

TEST_F(HiddenFilterTest, ALargeImageIsReadInTheDefaultTilesWhenTheHostOffersNone)
{
    // Tiles of 512 cut the 700 by 1000 image into 512 + 188 rows and 512 + 488 columns. The size 0
    // must deliver the same pixels; the tile size chosen is not itself observed.
    for (const int16_t tile : {int16_t{512}, int16_t{0}}) {
        SCOPED_TRACE(tile);
        PSEmulator emulator{nullptr, TestHost{.inMemoryDocuments = true, .tileHeight = tile, .tileWidth = tile}};
        const Document document{plugInModeRGBColor, 3, 1, 700, 1000};
        Load(emulator, document);
        OwnedCache cache;
        TransferDescriptor descriptor{{kKeyGetImage, cache.address()}};
        ASSERT_EQ(Run(emulator, descriptor), 0);
        ASSERT_EQ(cache->status, 0);
        const auto host = HostSamples(emulator);
        // An 8-bit document needs no conversion, so whole rows of 1000 * 3 = 3000 bytes are
        // compared directly.
        for (int y = 0; y < 700; ++y)
            ASSERT_EQ(std::memcmp(cache->GetData(y), &host[static_cast<size_t>(y) * 3000], 3000), 0) << y;
    }
}

TEST_F(HiddenFilterTest, WritesTheCacheBackAtTheHostsDepth)
{
    const Document documents[] = {{plugInModeRGBColor, 4, 1, 5, 7},
                                  {plugInModeRGB48, 4, 2, 5, 7},
                                  {plugInModeRGB96, 4, 4, 5, 7}};
    for (const Document& document : documents) {
        SCOPED_TRACE(document.mode);
        PSEmulator emulator{nullptr, TestHost{.inMemoryDocuments = true, .tileHeight = 2, .tileWidth = 3,
                                              .transparencyPlane = true}};
        Load(emulator, document);
        OwnedCache cache;
        // Create takes width before height, the reverse of Document. The cache has one byte per
        // channel, three colour planes and one extra channel to match the document's four planes.
        ASSERT_EQ(cache->Create(plugInModeRGBColor, document.width, document.height, 1, 3, 1, 0, 0), 0);
        std::vector<uint8_t> expected;
        // The expected buffer is built in the host's order while the cache is filled. The loop
        // runs over rowBytes, so the comparison also relies on cache rows having no padding: 7 * 4
        // = 28 bytes.
        for (int y = 0; y < document.height; ++y)
            for (uint64_t i = 0; i < cache->rowBytes; ++i) {
                const auto v = static_cast<uint8_t>(y * 41 + i * 13);
                cache->GetData(y)[i] = v;
                const auto sample = ExpectedHost(v, document.bytes);
                expected.insert(expected.end(), sample.begin(), sample.end());
            }
        TransferDescriptor descriptor{{kKeySetImage, cache.address()}};
        ASSERT_EQ(Run(emulator, descriptor), 0);
        EXPECT_EQ(cache->status, 0);
        EXPECT_EQ(HostSamples(emulator), expected);
        ExpectRectanglesCleared(emulator.GetFilterRecord());
    }
    EXPECT_EQ(ExpectedHost(255, 2), (std::vector<uint8_t>{0x00, 0x80}));
}

TEST_F(HiddenFilterTest, ADepthPairTheWriteCannotConvertIsRefusedAndWritesNothing)
{
    PSEmulator emulator{nullptr, TestHost{.inMemoryDocuments = true}};
    Load(emulator, {plugInModeRGBColor, 3, 1, 4, 4});
    const auto before = HostSamples(emulator);
    OwnedCache cache;
    // A 16-bit cache against an 8-bit document. The cache itself is valid, so the event answers 0
    // and the refusal appears in the status.
    ASSERT_EQ(cache->Create(plugInModeRGB48, 4, 4, 2, 3, 0, 0, 0), 0);
    TransferDescriptor descriptor{{kKeySetImage, cache.address()}};
    ASSERT_EQ(Run(emulator, descriptor), 0);
    EXPECT_EQ(cache->status, kLumakErrUnsupported);
    EXPECT_EQ(HostSamples(emulator), before);
}

TEST_F(HiddenFilterTest, AReadTheTransferRefusesLeavesItsFailureInTheStatus)
{
    // CMYK colour in three planes beside the transparency: four cannot be read from them.
    PSEmulator emulator{nullptr, TestHost{.inMemoryDocuments = true, .transparencyPlane = true}};
    Load(emulator, {plugInModeCMYKColor, 4, 1, 3, 3});
    OwnedCache cache;
    TransferDescriptor descriptor{{kKeyGetImage, cache.address()}};
    // The event succeeds here too, as the cache address was usable; only the status tells that the
    // read failed.
    EXPECT_EQ(Run(emulator, descriptor), 0);
    EXPECT_EQ(cache->status, kLumakErrFailed);
}

TEST_F(HiddenFilterTest, BothKeysReadFirstAndWriteSecondEachWithItsOwnCache)
{
    PSEmulator emulator{nullptr, TestHost{.inMemoryDocuments = true}};
    Load(emulator, {plugInModeGrayScale, 1, 1, 2, 3});
    const auto before = HostSamples(emulator);
    OwnedCache read;
    OwnedCache written;
    ASSERT_EQ(written->Create(plugInModeGrayScale, 3, 2, 1, 1, 0, 0, 0), 0);
    for (int y = 0; y < 2; ++y)
        std::memset(written->GetData(y), 200, 3);
    // Each key names a different cache, so the read result cannot be overwritten by the data to be
    // written.
    TransferDescriptor descriptor{{kKeyGetImage, read.address()}, {kKeySetImage, written.address()}};
    ASSERT_EQ(Run(emulator, descriptor), 0);
    // The read cache must hold the old pixels, 11, 48 and 85 in the first row. Had the write gone
    // first, it would hold 200.
    EXPECT_EQ(std::vector<uint8_t>(read->GetData(0), read->GetData(0) + 3),
              std::vector<uint8_t>(before.begin(), before.begin() + 3));
    EXPECT_EQ(HostSamples(emulator), std::vector<uint8_t>(6, 200));
}

TEST_F(HiddenFilterTest, AnEventWithoutAUsableCacheIsRefusedAndMovesNoPixels)
{
    PSEmulator emulator{nullptr, TestHost{.inMemoryDocuments = true}};
    Load(emulator, {plugInModeGrayScale, 1, 1, 2, 3});
    const auto before = HostSamples(emulator);
    // A live int whose address is passed off as a cache. It must stay 0, which shows that nothing
    // was stored through the forged address.
    int notACache = 0;
    const struct {
        const char* name;
        std::vector<std::pair<DescriptorKeyID, uint64_t>> items;
    } cases[] = {
        {"no key", {{PIFourCC("Othr"), 1}}},
        {"null read address", {{kKeyGetImage, 0}}},
        {"null write address", {{kKeySetImage, 0}}},
        {"forged read address", {{kKeyGetImage, AddressOf(reinterpret_cast<LumakPSImageCache*>(&notACache))}}},
        {"forged write address", {{kKeySetImage, AddressOf(reinterpret_cast<LumakPSImageCache*>(&notACache))}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransferDescriptor descriptor{};
        for (const auto& [key, address] : c.items)
            gPSActionDescriptorSuite.PutInteger64(descriptor, key, static_cast<int64_t>(address));
        FilterRecord record{};
        // Start shows the plug-in's own paramErr, while the full run of the same event below
        // yields the host's general filter failure.
        EXPECT_EQ(Start(emulator, descriptor, record), paramErr);
        EXPECT_EQ(notACache, 0);
        EXPECT_EQ(HostSamples(emulator), before);
        ExpectRectanglesCleared(record);
        EXPECT_EQ(Run(emulator, descriptor), kHostErrFilterFailed);
    }
    // With no descriptor handle at all the answer is the same as for a descriptor without a usable
    // key.
    FilterRecord record{};
    EXPECT_EQ(Start(emulator, nullptr, record), paramErr);
    ExpectRectanglesCleared(record);
}

TEST_F(HiddenFilterTest, SelectorsOtherThanStartAnswerZeroAndClearTheRectanglesButAbout)
{
    const PSEntryPoint* entry = HiddenEntry(kHiddenFilterName);
    const PIRect16 some{1, 2, 3, 4};
    for (const int16_t selector : {filterSelectorAbout, filterSelectorParameters, filterSelectorPrepare,
                                   filterSelectorContinue, filterSelectorFinish}) {
        SCOPED_TRACE(selector);
        FilterRecord record{};
        // Filled beforehand, so that cleared rectangles can be told from ones that were never
        // touched.
        record.inRect = record.outRect = record.maskRect = some;
        intptr_t data = 0;
        int16_t result = 7;
        entry->CallFilterPlugin(selector, &record, &data, &result);
        EXPECT_EQ(result, 0);
        // At About, Photoshop passes an about record in place of a filter record, so the plug-in
        // must not write rectangles through the pointer.
        if (selector == filterSelectorAbout)
            EXPECT_EQ(record.inRect, some);
        else
            ExpectRectanglesCleared(record);
    }
}

TEST_F(HiddenFilterTest, TheDisplayTableIsFilledForRGBImagesOnly)
{
    const struct {
        Document document;
        bool table;
    } cases[] = {{{plugInModeRGBColor, 3, 1, 2, 2}, true},
                 {{plugInModeRGB48, 3, 2, 2, 2}, true},
                 {{plugInModeGray16, 1, 2, 2, 2}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document.mode);
        PSEmulator emulator{nullptr, TestHost{.inMemoryDocuments = true, .moreSuites = true}};
        Load(emulator, c.document);
        OwnedCache cache;
        TransferDescriptor descriptor{{kKeyGetImage, cache.address()}};
        ASSERT_EQ(Run(emulator, descriptor), 0);
        int levels = 0;
        const uint8_t* table = cache->GetDisplayPixelsLUT(levels);
        ASSERT_EQ(table != nullptr, c.table);
        if (!table)
            continue;
        ASSERT_EQ(levels, 64);
        // sRGB to sRGB: every level stays within one step of itself.
        for (const int level : {0, 21, 63}) {
            // The table has 64 levels per channel and three bytes per entry, and a grey has the
            // same level in all three indices. Level 21 is entry 21 * (4096 + 64 + 1) = 87381, at
            // byte 262143.
            const size_t grey = (static_cast<size_t>(level) * 4096 + level * 64 + level) * 3;
            // Spreads the 64 levels over 0..255: level 21 becomes 85 and level 63 becomes 255.
            const int value = static_cast<int>(std::trunc(level * 255.0 / 63 + 0.5));
            for (int c3 = 0; c3 < 3; ++c3)
                EXPECT_NEAR(table[grey + c3], value, 1) << level;
        }
        // Entry 63 is full red with no green or blue, which fixes the order of the indices: red
        // varies fastest.
        const size_t red = 63 * 3;
        EXPECT_GT(table[red], 250);
        EXPECT_LT(table[red + 1], 5);
    }
}

TEST_F(HiddenFilterTest, TheDisplayTableFollowsADisplayProfileThatIsNotSRGB)
{
    const std::vector<uint8_t> linear = kvtest::LinearRgbProfile();
    const std::string path = kvtest::MakeTempDir("display") + "/linear.icc";
    // Built from iterators and not from a C string, so the profile's zero bytes are kept.
    kvtest::WriteFileText(path, std::string(linear.begin(), linear.end()));
    ASSERT_TRUE(plat::prefs::SetAppValue(plat::kDisplayProfileKey, plat::Plist::string(path),
                                         plat::kDisplayProfileDomain));
    PSEmulator emulator{nullptr, TestHost{.inMemoryDocuments = true, .moreSuites = true}};
    Load(emulator, {plugInModeRGBColor, 3, 1, 2, 2});
    OwnedCache cache;
    TransferDescriptor descriptor{{kKeyGetImage, cache.address()}};
    ASSERT_EQ(Run(emulator, descriptor), 0);
    // An empty value replaces the path before the table is checked, so a failure in those checks
    // does not leave the linear profile set for later tests.
    plat::prefs::SetAppValue(plat::kDisplayProfileKey, plat::Plist(), plat::kDisplayProfileDomain);
    int levels = 0;
    const uint8_t* table = cache->GetDisplayPixelsLUT(levels);
    ASSERT_NE(table, nullptr);
    // Level 32 is sRGB grey 130, about 22.3 % light: a linear display shows it at about 57.
    const size_t grey = (size_t(32) * 4096 + 32 * 64 + 32) * 3;
    // With an sRGB display this entry would stay near 130, far outside the tolerance, so the test
    // fails if the display profile is ignored.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(table[grey + c], 57, 2);
}

// Reuses the document helpers of the filter tests. The selection plug-in's own error code comes
// back from its run, so no counterpart to Start is needed.
class HiddenSelectionTest : public HiddenFilterTest {
protected:
    static int16_t RunSelection(PSEmulator& emulator, PIActionDescriptor descriptor)
    {
        return emulator.CallSelectionPlugin(HiddenEntry(kHiddenSelectionName), nullptr, descriptor,
                                            plugInDialogSilent);
    }
};

TEST_F(HiddenSelectionTest, MakesTheSelectionFromTheCachesMask)
{
    PSEmulator emulator{nullptr, TestHost{.inMemoryDocuments = true, .selectionModules = true}};
    Load(emulator, {plugInModeRGBColor, 3, 1, 3, 5});
    OwnedCache cache;
    ASSERT_EQ(cache->Create(plugInModeRGBColor, 5, 3, 1, 3, 0, 1, 0), 0);
    std::vector<uint8_t> expected;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // Values run from 0 to 104 without wrapping and differ for all 15 pixels, so swapped
            // rows and columns would be noticed.
            cache->GetMask(y)[x] = static_cast<uint8_t>(y * 50 + x);
            expected.push_back(static_cast<uint8_t>(y * 50 + x));
        }
    TransferDescriptor descriptor{{kKeySetImage, cache.address()}};
    ASSERT_EQ(RunSelection(emulator, descriptor), 0);
    EXPECT_EQ(cache->status, 0);
    EXPECT_EQ(emulator.SelectionPlane(), expected);
}

TEST_F(HiddenSelectionTest, WithoutACacheNoSelectionIsMadeAndAForgedAddressIsRefused)
{
    PSEmulator emulator{nullptr, TestHost{.inMemoryDocuments = true, .selectionModules = true}};
    Load(emulator, {plugInModeRGBColor, 3, 1, 3, 5});
    TransferDescriptor none{{PIFourCC("Othr"), 1}};
    // A missing key is no error for the selection plug-in, unlike the hidden filter, which refuses
    // such an event. It answers 0 and leaves the selection empty.
    EXPECT_EQ(RunSelection(emulator, none), 0);
    EXPECT_TRUE(emulator.SelectionPlane().empty());
    int notACache = 0;
    TransferDescriptor forged{{kKeySetImage, AddressOf(reinterpret_cast<LumakPSImageCache*>(&notACache))}};
    // A key that is present but names no live cache is refused, and the selection must still be
    // empty afterwards.
    EXPECT_EQ(RunSelection(emulator, forged), paramErr);
    EXPECT_TRUE(emulator.SelectionPlane().empty());
}

} // namespace
} // namespace kvtest
