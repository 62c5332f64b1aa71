// Including the header compiles its layout assertions: the offsets and the size of the contract.
#include "shared/LumakPSImageCache.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include <sys/mman.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LogExpectations.h"
#include "platform/Handle.h"
#include "platform/MemoryBlock.h"
#include "shared/LumakMemoryBlock.h"
#include "shared/LumakResultCodes.h"
#include "support/TestFiles.h"

using ::testing::HasSubstr;
using kvtest::ErrorEvent;
using kvtest::LogText;

// A refused allocation must come back as null here, as it does outside the sanitizer, so that the
// cache's own failure path is what runs.
extern "C" const char* __asan_default_options()
{
    // The AddressSanitizer runtime asks this hook for its options at startup; by default it would
    // stop the process on an oversized request. In other builds nothing calls it.
    return "allocator_may_return_null=1";
}

namespace {

// Counts the headroom probes (one per cache block) and refuses them from a chosen one on.
struct ProbeCounter {
    int probes = 0;
    int refuseFrom = -1; // 1-based probe number; -1 refuses none
};
// CountingHeapAlloc has no argument that could carry state, so the counter is global and only one
// CountedProbes should be active at a time.
ProbeCounter gProbes;

void* CountingHeapAlloc(size_t size)
{
    if (size == LumakMemoryBlock::kHeadroomBytes) {
        ++gProbes.probes;
        // Refusal is from that number on, not for that number alone: with 3, probes 1 and 2 reach
        // malloc and each later one gets null.
        if (gProbes.refuseFrom > 0 && gProbes.probes >= gProbes.refuseFrom)
            return nullptr;
    }
    return std::malloc(size);
}

class CountedProbes {
public:
    explicit CountedProbes(int refuseFrom = -1)
        : previous_(LumakMemoryBlock::ReplaceSystemCallsForTesting({CountingHeapAlloc, std::free, ::mmap, ::munmap}))
    {
        // The count restarts here, so probes() covers just the work done since this object was
        // built.
        gProbes = {0, refuseFrom};
    }
    // Putting the real calls back ends the refusals, which lets a test retry the same operation
    // after an inner scope.
    ~CountedProbes() { LumakMemoryBlock::ReplaceSystemCallsForTesting(previous_); }
    CountedProbes(const CountedProbes&) = delete;
    CountedProbes& operator=(const CountedProbes&) = delete;

    int probes() const { return gProbes.probes; }

private:
    LumakMemoryBlock::SystemCalls previous_;
};

constexpr int kRGB = 3;
// The mode for three planes of two bytes; Get8BitImageMode maps it to kRGB.
constexpr int kRGB16 = 11;

// Sets every byte of every allocated row of the three planes to a value that depends on the row
// and the column, so that rows kept and rows moved can be told apart.
void FillPattern(LumakPSImageCache& cache, uint8_t seed)
{
    for (int row = 0; row < cache.height; ++row) {
        // The sum wraps at 256. With seed 1, byte 3 of row 2 is 1 + 14 + 3 = 18.
        for (uint64_t i = 0; i < cache.rowBytes; ++i)
            cache.GetData(row)[i] = static_cast<uint8_t>(seed + row * 7 + i);
        // The row getters return null for a plane that was not allocated, so one helper serves
        // caches with and without masks. The mask has one byte per pixel at any depth.
        if (uint8_t* mask = cache.GetMask(row))
            std::memset(mask, static_cast<uint8_t>(seed + row), static_cast<size_t>(cache.width));
        // The layer mask follows the channel depth, hence the extra factor. seed - row may go
        // below zero and wraps: seed 1 in row 2 gives 255.
        if (uint8_t* layerMask = cache.GetLayerMaskData(row))
            std::memset(layerMask, static_cast<uint8_t>(seed - row),
                        static_cast<size_t>(cache.width * cache.bytesPerChannel));
    }
}

// Joins the rows of one plane into a single vector, so that two caches can be compared regardless
// of how their bands lie in memory. rowOf selects the plane, and rowLength must be the byte length
// of a row in that plane.
std::vector<uint8_t> PlaneBytes(const LumakPSImageCache& cache, uint8_t* (LumakPSImageCache::*rowOf)(int) const,
                                uint64_t rowLength)
{
    std::vector<uint8_t> bytes;
    for (int row = 0; row < cache.height; ++row) {
        const uint8_t* data = (cache.*rowOf)(row);
        // An absent plane contributes nothing, so its result is an empty vector.
        if (data)
            bytes.insert(bytes.end(), data, data + rowLength);
    }
    return bytes;
}

std::vector<uint8_t> Pixels(const LumakPSImageCache& cache)
{
    return PlaneBytes(cache, &LumakPSImageCache::GetData, cache.rowBytes);
}

std::vector<uint8_t> Mask(const LumakPSImageCache& cache)
{
    return PlaneBytes(cache, &LumakPSImageCache::GetMask, static_cast<uint64_t>(cache.width));
}

std::vector<uint8_t> LayerMask(const LumakPSImageCache& cache)
{
    return PlaneBytes(cache, &LumakPSImageCache::GetLayerMaskData,
                      static_cast<uint64_t>(cache.width * cache.bytesPerChannel));
}

// One-pixel caches for the blend arithmetic.
template <typename Sample>
void SetPixel(LumakPSImageCache& cache, std::vector<Sample> samples)
{
    // Copies raw bytes, so the samples together must not exceed the pixels allocated in row 0.
    std::memcpy(cache.GetData(0), samples.data(), samples.size() * sizeof(Sample));
}

template <typename Sample>
std::vector<Sample> GetPixel(const LumakPSImageCache& cache)
{
    // Includes the extra channel: 8 bytes of 16-bit samples give 4 values.
    std::vector<Sample> samples(cache.pixelStride / sizeof(Sample));
    std::memcpy(samples.data(), cache.GetData(0), cache.pixelStride);
    return samples;
}

// Taking the array by reference keeps its length, so the loop visits every slot, including slots
// beyond a gap.
int CountBands(uint8_t* const (&bands)[LumakPSImageCache::kMaxBands])
{
    int count = 0;
    for (const uint8_t* band : bands)
        count += band != nullptr;
    return count;
}

TEST(LumakPSImageCacheTest, ConstructionStartsEmptyWithOneReference)
{
    LumakPSImageCache cache(7, true);
    // The creator holds the first reference, which Release later drops.
    EXPECT_EQ(cache.refCount, 1u);
    EXPECT_EQ(cache.status, 0);
    EXPECT_EQ(cache.id, 7);
    EXPECT_EQ(cache.useLayerMask, 1);
    EXPECT_EQ(CountBands(cache.pixelBands), 0);
    EXPECT_EQ(cache.GetData(0), nullptr);
    EXPECT_EQ(cache.GetDataCount(), 0u);
    EXPECT_EQ(cache.GetCacheSize(), 0u);
}

struct BandCase {
    int height;
    int bands;
    // 257 rows are one full band of 256 and a second band of 1.
    int lastBandRows;
};

TEST(LumakPSImageCacheTest, CreateCutsRowsIntoBandsOf256)
{
    // The interesting heights are those on either side of a band edge; the last one fills all 128
    // slots.
    for (const BandCase& c : {BandCase{1, 1, 1}, BandCase{256, 1, 256}, BandCase{257, 2, 1},
                              BandCase{LumakPSImageCache::kMaxRows, 128, 256}}) {
        SCOPED_TRACE(c.height);
        LumakPSImageCache cache(0, true);
        // The arguments are mode, width, height, bytes per channel, planes, extra channels, mask
        // and layer mask. A pixel is (3 + 1) × 2 = 8 bytes and a row of three pixels is 24.
        ASSERT_EQ(cache.Create(kRGB16, 3, c.height, 2, 3, 1, 1, 1), kLumakNoErr);
        EXPECT_EQ(cache.pixelStride, 8u);
        EXPECT_EQ(cache.rowBytes, 24u);
        EXPECT_EQ(CountBands(cache.pixelBands), c.bands);
        EXPECT_EQ(CountBands(cache.maskBands), c.bands);
        EXPECT_EQ(CountBands(cache.layerMaskBands), c.bands);
        const int last = c.bands - 1;
        // The last band is allocated for its actual rows: at height 257 its pixel block holds 24
        // bytes, not 256 × 24.
        EXPECT_EQ(plat::BlockSize(cache.pixelBands[last]), c.lastBandRows * 24u);
        EXPECT_EQ(plat::BlockSize(cache.maskBands[last]), c.lastBandRows * 3u);
        EXPECT_EQ(plat::BlockSize(cache.layerMaskBands[last]), c.lastBandRows * 6u);
        // Per row: 24 bytes of pixels, 3 of mask (one per pixel) and 6 of layer mask (two per
        // pixel).
        EXPECT_EQ(cache.GetCacheSize(), c.height * (24u + 3u + 6u));
        // This counts samples, not bytes: 3 pixels × 4 channels = 12 a row.
        EXPECT_EQ(cache.GetDataCount(), c.height * 12u);
    }
}

TEST(LumakPSImageCacheTest, RowsAreFoundInTheirBandsAndOnlyInsideTheImage)
{
    LumakPSImageCache cache(0, true);
    ASSERT_EQ(cache.Create(kRGB, 5, 300, 1, 3, 0, 1, 1), kLumakNoErr);
    EXPECT_EQ(cache.GetData(0), cache.pixelBands[0]);
    // Row 299 is row 299 - 256 = 43 of band 1, and a row takes 5 × 3 = 15 bytes.
    EXPECT_EQ(cache.GetData(300 - 1), cache.pixelBands[1] + 43 * 15);
    EXPECT_EQ(cache.GetMask(299), cache.maskBands[1] + 43 * 5);
    EXPECT_EQ(cache.GetLayerMaskData(257), cache.layerMaskBands[1] + 1 * 5);
    // 300 is the first row past the image although band 1 has a slot; 32768 would select band 128,
    // one past the last slot.
    for (int row : {-1, 300, 32768, INT32_MAX}) {
        EXPECT_EQ(cache.GetData(row), nullptr) << row;
        EXPECT_EQ(cache.GetMask(row), nullptr) << row;
        EXPECT_EQ(cache.GetLayerMaskData(row), nullptr) << row;
    }
}

TEST(LumakPSImageCacheTest, CreateWithTheSameGeometryKeepsThePixels)
{
    LumakPSImageCache cache(0, true);
    ASSERT_EQ(cache.Create(kRGB, 4, 300, 1, 3, 0, 1, 0), kLumakNoErr);
    FillPattern(cache, 1);
    const std::vector<uint8_t> before = Pixels(cache);

    // Built after the first Create, so it counts only what the second one allocates.
    CountedProbes probes;
    EXPECT_EQ(cache.Create(kRGB, 4, 300, 1, 3, 0, 1, 0), kLumakNoErr);
    EXPECT_EQ(probes.probes(), 0);
    EXPECT_EQ(Pixels(cache), before);
}

TEST(LumakPSImageCacheTest, ChangingOnlyTheMaskReallocatesEverything)
{
    LumakPSImageCache cache(0, true);
    ASSERT_EQ(cache.Create(kRGB, 4, 300, 1, 3, 0, 1, 0), kLumakNoErr);

    CountedProbes probes;
    // Only the mask argument differs. 300 rows need two bands, and without masks that makes two
    // blocks.
    ASSERT_EQ(cache.Create(kRGB, 4, 300, 1, 3, 0, 0, 0), kLumakNoErr);
    EXPECT_EQ(probes.probes(), 2); // the two pixel bands, nothing kept
    EXPECT_EQ(CountBands(cache.maskBands), 0);
}

TEST(LumakPSImageCacheTest, SizesBeyond32BitsAreComputedIn64Bits)
{
    // 260 bytes a pixel: rows of about 558 GB, which no allocator hands out.
    LumakPSImageCache cache(0, true);
    // The refused first probe keeps the outcome the same even where the system would promise so
    // large a block.
    CountedProbes probes(1);
    EXPECT_EQ(cache.Create(kRGB, INT32_MAX, 2, 4, 64, 1, 0, 0), kLumakErrMemFull);
    // The geometry stays readable after the failed allocation, which is what lets the figures be
    // checked: (64 + 1) channels × 4 bytes = 260.
    EXPECT_EQ(cache.pixelStride, 260u);
    EXPECT_EQ(cache.rowBytes, 260ull * INT32_MAX);
    EXPECT_EQ(cache.GetDataCount(), 2ull * 65 * INT32_MAX);
    // The size counts allocated blocks, not the geometry, so it is 0 here.
    EXPECT_EQ(cache.GetCacheSize(), 0u);
}

struct BadGeometry {
    const char* what;
    // Same order as the arguments of Create that follow the mode.
    int width, height, bytesPerChannel, planes, extraChannels;
};

TEST(LumakPSImageCacheTest, CreateRefusesABadGeometryAndKeepsWhatItHad)
{
    // Each entry breaks one rule and is otherwise valid. The edges are 32768 rows, 64 planes and
    // one extra channel.
    const BadGeometry cases[] = {
        {"zero width", 0, 10, 1, 3, 0},       {"negative width", -4, 10, 1, 3, 0},
        {"zero height", 4, 0, 1, 3, 0},       {"negative height", 4, -1, 1, 3, 0},
        {"beyond 128 bands", 4, 32769, 1, 3, 0}, {"3 bytes deep", 4, 10, 3, 3, 0},
        {"no planes", 4, 10, 1, 0, 0},        {"too many planes", 4, 10, 1, 65, 0},
        {"two extra channels", 4, 10, 1, 3, 2}, {"negative extra", 4, 10, 1, 3, -1},
    };
    LumakPSImageCache cache(0, true);
    // A valid image comes first, so that a refused Create has something it could damage.
    ASSERT_EQ(cache.Create(kRGB, 4, 10, 1, 3, 0, 0, 0), kLumakNoErr);
    FillPattern(cache, 9);
    const std::vector<uint8_t> before = Pixels(cache);
    for (const BadGeometry& c : cases) {
        SCOPED_TRACE(c.what);
        LumakErrors::ClearErrorLog();
        EXPECT_EQ(cache.Create(kRGB, c.width, c.height, c.bytesPerChannel, c.planes, c.extraChannels, 0, 0),
                  kLumakErrBadParameter);
        EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrBadParameter)));
        // The arguments must be checked before the cache is touched: width, bands and pixels are
        // still those of the first Create.
        EXPECT_EQ(cache.width, 4);
        EXPECT_EQ(Pixels(cache), before);
    }
}

TEST(LumakPSImageCacheTest, AFailedCreateKeepsNoBandsAndTheSameCreateThenAllocatesAgain)
{
    // Blocks in order: pixels, mask, layer mask of band 0, then of band 1. Refuse each in turn.
    for (int refused = 1; refused <= 6; ++refused) {
        SCOPED_TRACE(refused);
        LumakPSImageCache cache(0, true);
        {
            // The inner scope ends the refusals, so the Create below runs against the real calls.
            CountedProbes probes(refused);
            LumakErrors::ClearErrorLog();
            EXPECT_EQ(cache.Create(kRGB, 4, 300, 1, 3, 0, 1, 1), kLumakErrMemFull);
            EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrOutOfMemory)));
        }
        // Blocks obtained before the refusal are given back as well: with refused = 4, the three
        // blocks of band 0 already existed.
        EXPECT_EQ(cache.GetCacheSize(), 0u);
        EXPECT_EQ(cache.GetData(0), nullptr);

        // The geometry equals that of the failed attempt, so equal geometry alone must not count
        // as already allocated.
        EXPECT_EQ(cache.Create(kRGB, 4, 300, 1, 3, 0, 1, 1), kLumakNoErr);
        EXPECT_EQ(CountBands(cache.pixelBands) + CountBands(cache.maskBands) +
                      CountBands(cache.layerMaskBands),
                  6);
    }
}

TEST(LumakPSImageCacheTest, ReleaseDropsOneReferenceAndAlwaysClearsTheHolder)
{
    LumakPSImageCache* none = nullptr;
    // A null holder is accepted and left null.
    LumakPSImageCache::Release(none);
    EXPECT_EQ(none, nullptr);

    // Made with new because the Release that drops the last reference deletes the cache.
    auto* cache = new LumakPSImageCache(0, true);
    // The number is taken while the cache lives, so it can still be looked up after the deletion
    // without touching the object.
    const auto address = reinterpret_cast<uint64_t>(cache);
    ++cache->refCount;
    LumakPSImageCache* first = cache;
    LumakPSImageCache::Release(first);
    EXPECT_EQ(first, nullptr);
    // Two references minus one: the holder is cleared, but the cache lives on and is still
    // recognised.
    EXPECT_EQ(cache->refCount, 1u);
    EXPECT_EQ(LumakPSImageCache::FromAddress(address), cache);

    LumakPSImageCache* second = cache;
    LumakPSImageCache::Release(second);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(LumakPSImageCache::FromAddress(address), nullptr);
}

TEST(LumakPSImageCacheTest, OnlyTheAddressOfALiveCacheIsAccepted)
{
    LumakPSImageCache live(0, true);
    const auto liveAddress = reinterpret_cast<uint64_t>(&live);
    EXPECT_EQ(LumakPSImageCache::FromAddress(liveAddress), &live);

    EXPECT_EQ(LumakPSImageCache::FromAddress(0), nullptr);
    // An address inside a live cache is not the address of the cache.
    EXPECT_EQ(LumakPSImageCache::FromAddress(liveAddress + 8), nullptr);
    int notACache = 0;
    EXPECT_EQ(LumakPSImageCache::FromAddress(reinterpret_cast<uint64_t>(&notACache)), nullptr);
    // Such an address has to be rejected without reading from it.
    EXPECT_EQ(LumakPSImageCache::FromAddress(UINT64_MAX), nullptr);

    auto* freed = new LumakPSImageCache(0, true);
    const auto freedAddress = reinterpret_cast<uint64_t>(freed);
    delete freed;
    // No cache is built between the delete and this lookup; a new one could be given the same
    // address and be rightly accepted.
    EXPECT_EQ(LumakPSImageCache::FromAddress(freedAddress), nullptr);
}

TEST(LumakPSImageCacheTest, TotalCacheSizeAddsUpTheLiveCaches)
{
    // Other live caches count too, so the test compares against the total found at the start.
    const uint64_t before = LumakPSImageCache::GetTotalCacheSize();
    LumakPSImageCache first(0, true);
    ASSERT_EQ(first.Create(kRGB, 10, 10, 1, 3, 0, 0, 0), kLumakNoErr);
    {
        LumakPSImageCache second(1, true);
        ASSERT_EQ(second.Create(1, 10, 10, 1, 1, 0, 1, 0), kLumakNoErr);
        // 10 × 10 pixels at 3 bytes are 300; the second cache adds 100 for its single plane and
        // 100 for its mask.
        EXPECT_EQ(LumakPSImageCache::GetTotalCacheSize(), before + 300 + 100 + 100);
    }
    // Destroying the second cache takes its share out of the total.
    EXPECT_EQ(LumakPSImageCache::GetTotalCacheSize(), before + 300);
}

TEST(LumakPSImageCacheTest, DeallocFreesTheBlocksButKeepsTheGeometry)
{
    LumakPSImageCache cache(0, true);
    ASSERT_EQ(cache.Create(kRGB, 10, 10, 1, 3, 0, 1, 1), kLumakNoErr);
    int levels = 0;
    ASSERT_NE(cache.NewDisplayPixelsLUT(levels), nullptr);
    // Dealloc drops the display table along with the bands, while width and row length stay set.
    cache.Dealloc();
    EXPECT_EQ(cache.GetCacheSize(), 0u);
    EXPECT_EQ(cache.GetDisplayPixelsLUT(levels), nullptr);
    EXPECT_EQ(cache.width, 10);
    EXPECT_EQ(cache.rowBytes, 30u);
}

TEST(LumakPSImageCacheTest, EightBitModesOfTheHostModes)
{
    // Each pair is a mode and its expected 8-bit counterpart. A mode without one, such as 14 or
    // 99, comes back unchanged.
    const std::pair<int, int> modes[] = {{10, 1}, {17, 1}, {11, 3}, {16, 3}, {12, 9}, {13, 4},
                                         {15, 8}, {3, 3},   {14, 14}, {0, 0}, {99, 99}};
    LumakPSImageCache cache(0, true);
    for (auto [mode, eightBit] : modes) {
        cache.imageMode = mode;
        EXPECT_EQ(cache.Get8BitImageMode(), eightBit) << mode;
    }
}

// --- blending ---

class LumakPSImageCacheBlendTest : public ::testing::Test {
protected:
    // In the tests below a and b are the sources and out receives out.Create(&a, &b, percent). The
    // percentage is the share of the first source: 100 yields a, 0 yields b.
    LumakPSImageCache a{1, true};
    LumakPSImageCache b{2, true};
    LumakPSImageCache out{3, true};
};

TEST_F(LumakPSImageCacheBlendTest, CopyAtFullWeightIsExact)
{
    for (int depth : {1, 2}) {
        SCOPED_TRACE(depth);
        // 260 rows reach into a second band, so the copy has to cross the band edge.
        ASSERT_EQ(a.Create(depth == 1 ? kRGB : kRGB16, 7, 260, depth, 3, 1, 1, 1), kLumakNoErr);
        FillPattern(a, 40);
        // The second source may be null only at 100 percent. out is reused, so the second turn
        // must replace an 8-bit image by a 16-bit one.
        ASSERT_EQ(out.Create(&a, nullptr, 100), kLumakNoErr);
        EXPECT_EQ(out.imageMode, a.imageMode);
        EXPECT_EQ(out.extraChannels, 1);
        EXPECT_EQ(Pixels(out), Pixels(a));
        EXPECT_EQ(Mask(out), Mask(a));
        EXPECT_EQ(LayerMask(out), LayerMask(a));
    }
}

TEST_F(LumakPSImageCacheBlendTest, EightBitArithmetic)
{
    ASSERT_EQ(a.Create(kRGB, 1, 1, 1, 3, 0, 0, 0), kLumakNoErr);
    // Only b has an extra channel, the transparency. a counts as opaque, and the result gets the
    // channel because one source has it.
    ASSERT_EQ(b.Create(kRGB, 1, 1, 1, 3, 1, 0, 0), kLumakNoErr);
    struct Case {
        int percent;
        std::vector<uint8_t> a, b, expected;
    };
    const Case cases[] = {
        // Opaque halves: (255 × 32768 × 255) / (65536 × 255), integer division.
        {50, {0, 255, 10}, {255, 0, 10, 255}, {127, 127, 10, 255}},
        // A transparent second source lends no colour; the result's transparency is weighted.
        {50, {200, 100, 0}, {0, 0, 0, 0}, {200, 100, 0, 127}},
        {0, {200, 100, 0}, {9, 8, 7, 255}, {9, 8, 7, 255}},
        {100, {200, 100, 0}, {9, 8, 7, 0}, {200, 100, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        SetPixel(a, c.a);
        SetPixel(b, c.b);
        ASSERT_EQ(out.Create(&a, &b, c.percent), kLumakNoErr);
        EXPECT_EQ(GetPixel<uint8_t>(out), c.expected);
    }
}

TEST_F(LumakPSImageCacheBlendTest, BothTransparentAveragesColourAndStaysTransparent)
{
    ASSERT_EQ(a.Create(kRGB, 1, 1, 1, 3, 1, 0, 0), kLumakNoErr);
    ASSERT_EQ(b.Create(kRGB, 1, 1, 1, 3, 1, 0, 0), kLumakNoErr);
    SetPixel<uint8_t>(a, {10, 200, 1, 0});
    SetPixel<uint8_t>(b, {20, 100, 2, 0});
    ASSERT_EQ(out.Create(&a, &b, 30), kLumakNoErr);
    // With no opacity on either side there is no weight to divide by, so the percentage plays no
    // part and colours are plain averages: (10 + 20) / 2 = 15, where 30 percent would give 17.
    EXPECT_EQ(GetPixel<uint8_t>(out), (std::vector<uint8_t>{15, 150, 1, 0}));
}

TEST_F(LumakPSImageCacheBlendTest, SixteenBitArithmeticDoesNotOverflow)
{
    ASSERT_EQ(a.Create(kRGB16, 1, 1, 2, 3, 0, 0, 0), kLumakNoErr);
    ASSERT_EQ(b.Create(kRGB16, 1, 1, 2, 3, 1, 0, 0), kLumakNoErr);
    // 25 %: wA = 16384, wB = 49152, both at the host's full 32768; 60000 × wA × 32768 needs 45 bits.
    SetPixel<uint16_t>(a, {60000, 65535, 0});
    SetPixel<uint16_t>(b, {1000, 0, 65535, 32768});
    ASSERT_EQ(out.Create(&a, &b, 25), kLumakNoErr);
    // First sample: (60000 × 16384 + 1000 × 49152) / 65536 = 15750. The others are cut, not
    // rounded: 16383.75 becomes 16383 and 49151.25 becomes 49151.
    EXPECT_EQ(GetPixel<uint16_t>(out), (std::vector<uint16_t>{15750, 16383, 49151, 32768}));
}

TEST_F(LumakPSImageCacheBlendTest, MasksBlendWithAMissingPlaneCountingAsFull)
{
    ASSERT_EQ(a.Create(kRGB16, 2, 1, 2, 3, 0, 1, 1), kLumakNoErr);
    // b has neither mask, so the result's planes exist because a has them.
    ASSERT_EQ(b.Create(kRGB16, 2, 1, 2, 3, 0, 0, 0), kLumakNoErr);
    std::memcpy(a.GetMask(0), "\x00\x64", 2);
    const uint16_t layerA[] = {0, 65535};
    std::memcpy(a.GetLayerMaskData(0), layerA, sizeof layerA);

    ASSERT_EQ(out.Create(&a, &b, 50), kLumakNoErr);
    // Selection: w = 128, (255 × 129 + v × 128) >> 8; layer mask: w = 128, (32768 × 128 + v × 128) >> 8.
    EXPECT_EQ(Mask(out), (std::vector<uint8_t>{128, 178}));
    uint16_t layerOut[2];
    std::memcpy(layerOut, out.GetLayerMaskData(0), sizeof layerOut);
    // The absent 16-bit plane enters as the host's full value 32768, not 65535: 32768 × 128 >> 8 =
    // 16384.
    EXPECT_EQ(layerOut[0], 16384);
    EXPECT_EQ(layerOut[1], 49151);
}

TEST_F(LumakPSImageCacheBlendTest, RefusedBlendsAnswerMinusOne)
{
    ASSERT_EQ(a.Create(kRGB, 4, 4, 1, 3, 0, 0, 0), kLumakNoErr);
    LumakPSImageCache empty(4, true);
    LumakPSImageCache deep(5, true);
    // Create accepts four bytes per channel, but blending does not, so this cache is valid and
    // still refused as a source.
    ASSERT_EQ(deep.Create(kRGB, 4, 4, 4, 3, 0, 0, 0), kLumakNoErr);

    struct Other {
        const char* what;
        int width, height, bytesPerChannel, planes;
    };
    // Each case differs from a in one property, so a refusal points to that property.
    for (const Other& o : {Other{"width", 5, 4, 1, 3}, Other{"height", 4, 5, 1, 3},
                           Other{"depth", 4, 4, 2, 3}, Other{"planes", 4, 4, 1, 4}}) {
        SCOPED_TRACE(o.what);
        ASSERT_EQ(b.Create(kRGB, o.width, o.height, o.bytesPerChannel, o.planes, 0, 0, 0), kLumakNoErr);
        EXPECT_EQ(out.Create(&a, &b, 50), kLumakErrFailed);
    }
    EXPECT_EQ(out.Create(nullptr, &a, 50), kLumakErrFailed);
    EXPECT_EQ(out.Create(&a, nullptr, 99), kLumakErrFailed);
    EXPECT_EQ(out.Create(&a, &a, -1), kLumakErrFailed);
    EXPECT_EQ(out.Create(&a, &a, 101), kLumakErrFailed);
    EXPECT_EQ(out.Create(&deep, nullptr, 100), kLumakErrFailed);
    EXPECT_EQ(out.Create(&empty, nullptr, 100), kLumakErrFailed);
    // A cache cannot be its own source, not even for a plain copy; the result would replace what
    // is being read.
    EXPECT_EQ(out.Create(&out, nullptr, 100), kLumakErrFailed);
    // None of the refusals above may have allocated anything in out.
    EXPECT_EQ(out.GetData(0), nullptr);
    EXPECT_EQ(a.Create(&a, &b, 100), kLumakErrFailed);
    // Naming the target as a source is refused before its own pixels are given up.
    EXPECT_NE(a.GetData(0), nullptr);
}

TEST_F(LumakPSImageCacheBlendTest, FailedAllocationOfTheResultIsReturned)
{
    ASSERT_EQ(a.Create(kRGB, 4, 4, 1, 3, 0, 0, 0), kLumakNoErr);
    // Installed after a was created, so the first probe refused belongs to the result. The
    // allocation error must come through as it is, not as kLumakErrFailed.
    CountedProbes probes(1);
    EXPECT_EQ(out.Create(&a, nullptr, 100), kLumakErrMemFull);
}

// --- profile and display table ---

TEST(LumakPSImageCacheTest, DisplayTableIsMadeOnceAndSizedByThePlanes)
{
    LumakPSImageCache cache(0, true);
    ASSERT_EQ(cache.Create(kRGB, 2, 2, 1, 3, 0, 0, 0), kLumakNoErr);
    int levels = 0;
    EXPECT_EQ(cache.GetDisplayPixelsLUT(levels), nullptr);
    // The level count is set even when there is no table yet.
    EXPECT_EQ(levels, 64);

    uint8_t* table = cache.NewDisplayPixelsLUT(levels);
    ASSERT_NE(table, nullptr);
    // Three bytes for each combination of 64 levels in three planes: 786432 bytes.
    EXPECT_EQ(plat::BlockSize(table), 3u * 64 * 64 * 64);
    // An existing table is returned as it is, so a caller may ask repeatedly.
    EXPECT_EQ(cache.NewDisplayPixelsLUT(levels), table);
    EXPECT_EQ(cache.GetDisplayPixelsLUT(levels), table);

    cache.DeleteDisplayPixelsLUT();
    EXPECT_EQ(cache.GetDisplayPixelsLUT(levels), nullptr);
}

TEST(LumakPSImageCacheTest, DisplayTableIsRefusedBeyondFourPlanesOrWithoutHeadroom)
{
    LumakPSImageCache cache(0, true);
    // Five planes are a valid image, yet too many for a table.
    ASSERT_EQ(cache.Create(kRGB, 2, 2, 1, 5, 0, 0, 0), kLumakNoErr);
    int levels = 0;
    LumakErrors::ClearErrorLog();
    EXPECT_EQ(cache.NewDisplayPixelsLUT(levels), nullptr);
    EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrBadParameter)));

    ASSERT_EQ(cache.Create(kRGB, 2, 2, 1, 3, 0, 0, 0), kLumakNoErr);
    // Comes after Create, so the probe it refuses is that of the table and not that of the pixels.
    CountedProbes probes(1);
    EXPECT_EQ(cache.NewDisplayPixelsLUT(levels), nullptr);
    // A failed attempt leaves no table behind.
    EXPECT_EQ(cache.GetDisplayPixelsLUT(levels), nullptr);
}

// Owns a platform handle filled with the given bytes and disposes of it at the end of the scope.
// The cache must therefore not depend on the handle for longer than that.
class ScopedHandle {
public:
    explicit ScopedHandle(const std::string& bytes) : handle_(plat::NewHandle(static_cast<int64_t>(bytes.size())))
    {
        std::memcpy(plat::LockHandle(handle_), bytes.data(), bytes.size());
        // Left unlocked, so a test can tell whether SetICCProfile leaves a lock behind.
        plat::UnlockHandle(handle_);
    }
    ~ScopedHandle() { plat::DisposeHandle(handle_); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    Handle get() const { return handle_; }

private:
    Handle handle_;
};

std::string Profile(const LumakPSImageCache& cache)
{
    // Starts at a value no test expects, so a length that GetICCProfile fails to set is noticed.
    size_t length = 99;
    const uint8_t* bytes = cache.GetICCProfile(length);
    // No pointer and zero length must go together.
    EXPECT_EQ(bytes == nullptr, length == 0);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : std::string();
}

TEST(LumakPSImageCacheTest, ProfileIsACopyOfTheHandlesBytes)
{
    LumakPSImageCache cache(0, true);
    ScopedHandle handle("profile-bytes");
    cache.SetICCProfile(handle.get(), 7);
    // The length argument decides, not the handle's size: 7 of the 13 bytes are taken.
    EXPECT_EQ(Profile(cache), "profile");
    EXPECT_FALSE(plat::IsHandleLocked(handle.get()));

    // A handle that its owner has already locked must still be locked after the call.
    plat::LockHandle(handle.get());
    cache.SetICCProfile(handle.get(), 13);
    EXPECT_EQ(Profile(cache), "profile-bytes");
    EXPECT_TRUE(plat::IsHandleLocked(handle.get())) << "the owner's lock was taken away";

    // A null handle removes the profile whatever the length says.
    cache.SetICCProfile(nullptr, 13);
    EXPECT_EQ(Profile(cache), "");
}

TEST(LumakPSImageCacheTest, ProfileLongerThanItsHandleIsRefused)
{
    LumakPSImageCache cache(0, true);
    ScopedHandle handle("abc");
    cache.SetICCProfile(handle.get(), 3);
    LumakErrors::ClearErrorLog();
    // Four bytes from a three-byte handle would read past its end; the call is refused and the
    // earlier profile stays.
    cache.SetICCProfile(handle.get(), 4);
    EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrBadParameter)));
    EXPECT_EQ(Profile(cache), "abc");
}

TEST(LumakPSImageCacheTest, CacheWithoutColourNeverKeepsAProfileOrATable)
{
    // The false makes this a cache that keeps neither a profile nor a table, although its pixels
    // work as usual.
    LumakPSImageCache cache(0, false);
    ASSERT_EQ(cache.Create(kRGB, 2, 2, 1, 3, 0, 0, 0), kLumakNoErr);
    ScopedHandle handle("abc");
    cache.SetICCProfile(handle.get(), 3);
    EXPECT_EQ(Profile(cache), "");

    int levels = -1;
    EXPECT_EQ(cache.NewDisplayPixelsLUT(levels), nullptr);
    EXPECT_EQ(cache.GetDisplayPixelsLUT(levels), nullptr);
    // Such a cache does not even write the level count; the caller's value remains.
    EXPECT_EQ(levels, -1);

    // Neither Dealloc nor a new geometry turns the "keeps none" slots into freeable ones.
    cache.DeleteDisplayPixelsLUT();
    cache.Dealloc();
    ASSERT_EQ(cache.Create(kRGB, 3, 3, 1, 3, 0, 0, 0), kLumakNoErr);
    cache.SetICCProfile(handle.get(), 3);
    EXPECT_EQ(Profile(cache), "");
    EXPECT_EQ(cache.NewDisplayPixelsLUT(levels), nullptr);
}

// --- 16-bit layer-mask ranges ---

TEST(LumakPSImageCacheTest, LayerMaskRangeConversions)
{
    LumakPSImageCache cache(0, true);
    ASSERT_EQ(cache.Create(kRGB16, 5, 1, 2, 3, 0, 0, 1), kLumakNoErr);
    const uint16_t full[] = {0, 1, 16384, 65534, 65535};
    std::memcpy(cache.GetLayerMaskData(0), full, sizeof full);

    cache.ToPS16BitLayerMask();
    uint16_t host[5];
    std::memcpy(host, cache.GetLayerMaskData(0), sizeof host);
    // The expected values equal (v + 1) / 2 in integer division: 1 stays 1, 65534 gives 32767 and
    // 65535 gives 32768.
    EXPECT_THAT(host, ::testing::ElementsAre(0, 1, 8192, 32767, 32768));

    const uint16_t back[] = {0, 1, 16384, 32768, 40000};
    std::memcpy(cache.GetLayerMaskData(0), back, sizeof back);
    cache.ToFull16BitLayerMask();
    uint16_t result[5];
    std::memcpy(result, cache.GetLayerMaskData(0), sizeof result);
    // The way back matches 2v - 1, with 0 staying 0: 16384 gives 32767. A value above the host's
    // full 32768, such as 40000, is held at 65535.
    EXPECT_THAT(result, ::testing::ElementsAre(0, 1, 32767, 65535, 65535));
}

TEST(LumakPSImageCacheTest, LayerMaskConversionsLeaveEightBitMasksAlone)
{
    LumakPSImageCache cache(0, true);
    ASSERT_EQ(cache.Create(kRGB, 4, 1, 1, 3, 0, 0, 1), kLumakNoErr);
    std::memcpy(cache.GetLayerMaskData(0), "\x01\x80\xfe\xff", 4);
    // Both conversions concern two-byte layer masks only; an 8-bit mask passes through each
    // unchanged.
    cache.ToPS16BitLayerMask();
    cache.ToFull16BitLayerMask();
    EXPECT_EQ(LayerMask(cache), (std::vector<uint8_t>{1, 0x80, 0xfe, 0xff}));
}

// --- raw files ---

class LumakPSImageCacheFileTest : public ::testing::Test {
protected:
    std::string WriteRaw(size_t length)
    {
        std::string bytes(length, '\0');
        // Byte i is i × 13 modulo 256, so a test can compute the expected value at any offset.
        for (size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<char>(i * 13);
        const std::string path = kvtest::MakeTempDir("raw") + "/image.raw";
        kvtest::WriteFileText(path, bytes);
        return path;
    }

    LumakPSImageCache cache{0, true};
};

TEST_F(LumakPSImageCacheFileTest, LoadsRawRows)
{
    const std::string path = WriteRaw(4 * 300 * 3 * 2);
    // Here planes come before bytes per channel, the reverse of their order in Create.
    ASSERT_EQ(cache.LoadFromFile(path, 4, 300, 3, 2), kLumakNoErr);
    EXPECT_EQ(cache.imageMode, kRGB16);
    EXPECT_EQ(cache.extraChannels, 0);
    EXPECT_EQ(cache.maskBands[0], nullptr);
    const std::vector<uint8_t> pixels = Pixels(cache);
    ASSERT_EQ(pixels.size(), 7200u);
    // The very last byte, 7199 × 13 modulo 256 = 147, shows that the read crossed into the second
    // band and filled it to the end.
    EXPECT_EQ(pixels[7199], static_cast<uint8_t>(7199 * 13));
}

TEST_F(LumakPSImageCacheFileTest, ModesForPlaneCounts)
{
    // 64 bytes exceed each one-pixel image below, so a file longer than needed is accepted.
    const std::string path = WriteRaw(64);
    // The mode is chosen from planes and depth together; two planes have none and give 0.
    for (auto [planes, depth, mode] : {std::tuple{1, 1, 1}, std::tuple{4, 1, 4}, std::tuple{1, 2, 10},
                                       std::tuple{4, 2, 13}, std::tuple{2, 1, 0}}) {
        ASSERT_EQ(cache.LoadFromFile(path, 1, 1, planes, depth), kLumakNoErr);
        EXPECT_EQ(cache.imageMode, mode) << planes << " planes, " << depth << " bytes";
    }
}

TEST_F(LumakPSImageCacheFileTest, AFileThatCannotBeOpenedLeavesTheCacheAlone)
{
    ASSERT_EQ(cache.Create(kRGB, 2, 2, 1, 3, 0, 1, 0), kLumakNoErr);
    FillPattern(cache, 3);
    const std::vector<uint8_t> before = Pixels(cache);
    LumakErrors::ClearErrorLog();
    // The file must be opened before the cache is changed, as a failed open leaves the mask and
    // the pixels in place.
    EXPECT_EQ(cache.LoadFromFile(kvtest::TestRoot() + "/missing.raw", 2, 2, 3, 1), kLumakErrPrerequisite);
    EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrPrerequisite)));
    EXPECT_NE(cache.maskBands[0], nullptr);
    EXPECT_EQ(Pixels(cache), before);
}

TEST_F(LumakPSImageCacheFileTest, ShortFilesAndBadSizesFail)
{
    // 11 bytes where the image needs 12.
    const std::string path = WriteRaw(2 * 2 * 3 - 1);
    LumakErrors::ClearErrorLog();
    EXPECT_EQ(cache.LoadFromFile(path, 2, 2, 3, 1), kLumakErrUnavailable);
    EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrUnavailable)));
    // The zero height is reported as a bad parameter, distinct from the short file's
    // kLumakErrUnavailable.
    EXPECT_EQ(cache.LoadFromFile(path, 2, 0, 3, 1), kLumakErrBadParameter);
}

} // namespace
