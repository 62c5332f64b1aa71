/*
 * Checks an image tile whose rows come from bands it allocates itself, an attached image cache, a
 * memory object or a parent tile. The tests that attach storage set the tile's geometry by hand
 * first, because bits() derives a row's address from it and returns null where the storage has no
 * such row. Cloning, sub-tiles, sample arithmetic and raw-file loading are judged by the samples
 * they leave behind. Counts of references, maps and heap blocks show when storage is given back.
 */
#include "shared/LumakImageTile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/mman.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/LumakErrors.h"
#include "shared/LumakMemoryAllocator.h"
#include "shared/LumakMemoryBlock.h"
#include "shared/LumakMemoryObject.h"
#include "shared/LumakPSImageCache.h"
#include "shared/LumakResultCodes.h"
#include "LogExpectations.h"
#include "support/TestFiles.h"
#include "support/TileFixtures.h"

using ::testing::HasSubstr;
using kvtest::MakeTile;
using kvtest::SampleRows;
using kvtest::TileSamples;

namespace {

// Contents in memory; counts the outstanding maps.
class CountingMemoryObject : public LumakMemoryObject {
public:
    explicit CountingMemoryObject(uint64_t size) : bytes_(size, 0) {}
    ~CountingMemoryObject() override { ++destroyed; }
    void* Map() override
    {
        // Counts up here and down in Unmap, so zero means that each map has been undone.
        ++maps;
        return bytes_.data();
    }
    void Unmap() override { --maps; }
    uint64_t Size() const override { return bytes_.size(); }
    // Resizing may move the vector's storage, so a pointer obtained from Map before this call must
    // not be used after it.
    void SetSize(uint64_t size) override { bytes_.resize(size); }

    std::vector<uint8_t>& bytes() { return bytes_; }
    int maps = 0;
    // Static because it is read after the object is gone. It accumulates across tests, so compare
    // it with a value taken beforehand.
    static inline int destroyed = 0;

private:
    std::vector<uint8_t> bytes_;
};

// An 8-bit cache of `width` × `height` with `planes` colour planes.
std::unique_ptr<LumakPSImageCache> MakeCache(int width, int height, int planes = 1, int extra = 0)
{
    // Null when Create reports an error, so a caller has to check before using the cache.
    auto cache = std::make_unique<LumakPSImageCache>(1, true);
    if (cache->Create(planes == 1 ? 1 : 3, width, height, 1, planes, extra, 0, 0) != 0)
        return nullptr;
    return cache;
}

TEST(LumakImageTileAlloc, CutsRowsIntoBandsOf256)
{
    auto tile = MakeTile(3, 257, 4);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->stride, 4);
    EXPECT_EQ(tile->rowBytes, 12);
    // Rows are contiguous only within a band. Row 255 is the last of the first band, 255 * 12 =
    // 3060 bytes in, while row 256 starts a separate block.
    EXPECT_EQ(tile->bits(255), tile->bits(0) + 255 * 12);
    EXPECT_EQ(LumakMemoryAllocator::GetBufSize(tile->bits(0)), 256u * 12);
    EXPECT_EQ(LumakMemoryAllocator::GetBufSize(tile->bits(256)), 12u); // the second band: one row
    EXPECT_EQ(tile->bits(257), nullptr);
    EXPECT_EQ(tile->bits(-1), nullptr);

    auto tall = MakeTile(2, 301);
    // The second band starts at row 256, so row 300 is 44 rows into it, at 2 bytes each.
    EXPECT_EQ(tall->bits(300), tall->bits(256) + 44 * 2);
}

TEST(LumakImageTileAlloc, TakesTheExtentsOfTheScene)
{
    LumakImageTile tile;
    tile.scene = LumakScene(0.5f, 0.0f, 10.0f, 3.0f, 1.0f, 1.0f); // pixels 1 to 10
    ASSERT_EQ(tile.alloc(1, 2), kLumakNoErr);
    // Ten pixels of two one-byte planes make 20 bytes.
    EXPECT_EQ(tile.rowBytes, 20);

    LumakImageTile empty;
    EXPECT_EQ(empty.alloc(1, 1), kLumakNoErr); // no rows: no band
    EXPECT_EQ(empty.bits(0), nullptr);
}

TEST(LumakImageTileAlloc, RefusesFormatsItCannotHold)
{
    struct Case {
        float width;
        float height;
        int bytesPerChannel;
        int planes;
    };
    // The first case needs 2^30 * 4 = 2^32 bytes per row, which 32-bit arithmetic would wrap to
    // zero. The others have a negative width, a negative height, an unsupported depth of 3 bytes
    // and no planes.
    for (const Case c : {Case{1 << 30, 1, 1, 4}, Case{-5, 1, 1, 1}, Case{4, -3, 1, 1}, Case{4, 4, 3, 1},
                         Case{4, 4, 1, 0}}) {
        LumakImageTile tile;
        tile.scene = LumakScene(0, 0, c.width, c.height);
        EXPECT_EQ(tile.alloc(c.bytesPerChannel, c.planes), kLumakErrBadParameter) << c.width;
        EXPECT_EQ(tile.bits(0), nullptr);
    }
}

// The heap grants a number of blocks, then refuses; the map always refuses.
int gHeapGrants = 0;
// Blocks granted minus blocks freed while the replaced calls are installed. Zero after a failed
// alloc means that it kept nothing.
int gLiveHeapBlocks = 0;

TEST(LumakImageTileAlloc, AFailedAllocGivesItsBandsBackAndAllowsAnother)
{
    LumakImageTile tile;
    tile.scene = LumakScene(0, 0, 4, 600); // three bands
    const LumakMemoryBlock::SystemCalls grantsThenRefuses{
        [](size_t size) -> void* {
            // The old value is tested, so a count of 3 grants three requests and refuses the
            // fourth. It then goes negative and keeps refusing.
            if (gHeapGrants-- <= 0)
                return nullptr;
            ++gLiveHeapBlocks;
            return std::malloc(size);
        },
        [](void* address) {
            // Freeing null is legal and must not lower the count, so the comparison subtracts 1
            // only for a real block.
            gLiveHeapBlocks -= address != nullptr;
            std::free(address);
        },
        [](void*, size_t, int, int, int, off_t) -> void* { return MAP_FAILED; },
        [](void*, size_t) { return 0; }};
    gHeapGrants = 3; // the first band and its headroom probe, then the second band
    const LumakMemoryBlock::SystemCalls real = LumakMemoryBlock::ReplaceSystemCallsForTesting(grantsThenRefuses);
    const int refused = tile.alloc(1, 1);
    // The real calls return before anything is checked, so the bands have to be given back inside
    // the failing alloc for the live count to reach zero.
    LumakMemoryBlock::ReplaceSystemCallsForTesting(real);
    EXPECT_EQ(refused, kLumakErrOutOfMemory);
    EXPECT_EQ(gLiveHeapBlocks, 0);
    EXPECT_EQ(tile.bits(0), nullptr);
    ASSERT_EQ(tile.alloc(), kLumakNoErr);
    EXPECT_NE(tile.bits(599), nullptr);
}

TEST(LumakImageTileStorage, ReadsTheRowsOfAnAttachedCache)
{
    // Three colour planes and one extra give 4 samples per pixel, hence the stride of 4 and, for 4
    // pixels, the 16 row bytes set below.
    auto cache = MakeCache(4, 300, 3, 1);
    ASSERT_TRUE(cache);
    LumakImageTile tile;
    tile.scene = LumakScene(0, 0, 4, 300);
    tile.planes = 4;
    tile.bytesPerChannel = 1;
    tile.stride = 4;
    tile.rowBytes = 16;
    tile.attachImageCache(cache.get());
    // One reference belongs to the creator and one to the tile. Attaching the same cache again
    // must not add a third, since dealloc gives back only one.
    EXPECT_EQ(cache->refCount, 2u);
    tile.attachImageCache(cache.get());
    EXPECT_EQ(cache->refCount, 2u);
    EXPECT_EQ(tile.bits(299), cache->GetData(299));
    EXPECT_TRUE(tile.hasAttachedStorage());

    tile.rowBytes = 17; // longer rows than the cache's would run past them
    EXPECT_EQ(tile.bits(0), nullptr);
    tile.dealloc();
    EXPECT_EQ(cache->refCount, 1u);
    EXPECT_EQ(tile.bits(0), nullptr);
}

TEST(LumakImageTileStorage, MapsAMemoryObjectOnFirstUseAndUnmapsOnDealloc)
{
    // Room for 2 rows of 6 bytes. The object is counted by reference, and the creator's own
    // reference has to be released at the end.
    auto* object = new CountingMemoryObject(2 * 6);
    {
        LumakImageTile tile;
        tile.scene = LumakScene(0, 0, 3, 3); // 3 rows, but the object holds only 2
        tile.planes = 2;
        tile.bytesPerChannel = 1;
        tile.stride = 2;
        tile.rowBytes = 6;
        tile.attachMemoryObject(object);
        EXPECT_EQ(object->ReferenceCount(), 2);
        // Attaching takes a reference but does not map. The first bits() call maps, and later
        // calls reuse that map, so the count stays at 1 until dealloc.
        EXPECT_EQ(object->maps, 0);
        EXPECT_EQ(tile.bits(1), object->bytes().data() + 6);
        // Row 2 would start at byte 12, which is already the end of the 12-byte object.
        EXPECT_EQ(tile.bits(2), nullptr);
        EXPECT_EQ(object->maps, 1);
        tile.dealloc();
        EXPECT_EQ(object->maps, 0);
        EXPECT_EQ(object->ReferenceCount(), 1);
    }
    const int destroyedBefore = CountingMemoryObject::destroyed;
    LumakMemoryObject* holder = object;
    LumakMemoryObject::Release(holder);
    EXPECT_EQ(CountingMemoryObject::destroyed, destroyedBefore + 1);
}

// Contents in a reserved, mostly untouched mapping, so that rows can lie beyond 2 GiB.
class SparseMemoryObject : public LumakMemoryObject {
public:
    // Anonymous pages take up memory only once touched, so a mapping of over 2 GiB costs little
    // here.
    explicit SparseMemoryObject(uint64_t size)
        : size_(size), base_(::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0))
    {
    }
    ~SparseMemoryObject() override
    {
        if (base_ != MAP_FAILED)
            ::munmap(base_, size_);
    }
    // Turns the failure value of mmap into the null that stands for no contents.
    void* Map() override { return base_ == MAP_FAILED ? nullptr : base_; }
    void Unmap() override {}
    uint64_t Size() const override { return size_; }
    void SetSize(uint64_t) override {}
    uint8_t* base() const { return static_cast<uint8_t*>(base_); }

private:
    uint64_t size_;
    void* base_;
};

// The object holds 40000 * 60000 = 2,400,000,000 bytes, more than a signed 32-bit offset can
// reach. The casts to uint64_t widen before multiplying, since the int product would overflow.
TEST(LumakImageTileStorage, RowOffsetsBeyond2GiB)
{
    constexpr int kRowBytes = 40000; // 10000 RGBA pixels
    constexpr int kRows = 60000;
    auto* object = new SparseMemoryObject(uint64_t(kRowBytes) * kRows);
    ASSERT_NE(object->base(), nullptr);
    LumakImageTile tile;
    tile.scene = LumakScene(0, 0, 10000, kRows);
    tile.planes = tile.stride = 4;
    tile.bytesPerChannel = 1;
    tile.rowBytes = kRowBytes;
    tile.attachMemoryObject(object);
    LumakMemoryObject* creator = object;
    // The tile now holds the remaining reference, so the row pointers below are valid only while
    // it keeps the object attached.
    LumakMemoryObject::Release(creator);
    uint8_t* last = tile.bits(kRows - 1);
    EXPECT_EQ(last, object->base() + uint64_t(kRowBytes) * (kRows - 1));
    // Writes the object's very last byte, so a wrong row address would show up as a bad access.
    last[kRowBytes - 1] = 7;
    EXPECT_EQ(tile.bits(kRows), nullptr);
}

TEST(LumakImageTileStorage, FillMapsTheObjectOnlyForItsLength)
{
    auto* object = new CountingMemoryObject(8);
    LumakImageTile tile;
    tile.scene = LumakScene(0, 0, 4, 2);
    tile.planes = tile.stride = tile.bytesPerChannel = 1;
    tile.rowBytes = 4;
    tile.attachMemoryObject(object);
    LumakMemoryObject* creator = object;
    LumakMemoryObject::Release(creator); // the tile's reference keeps it
    tile.fill(7);
    // Unlike bits(), which leaves the object mapped, fill undoes its own map before it returns.
    EXPECT_EQ(object->maps, 0);
    EXPECT_EQ(object->bytes(), std::vector<uint8_t>(8, 7));
}

TEST(LumakImageTileStorage, ReadsAParentsRowsAndRefusesACycle)
{
    auto parent = MakeTile({{1, 2}, {3, 4}});
    LumakImageTile child;
    child.scene = parent->scene;
    child.planes = 1;
    child.bytesPerChannel = 1;
    child.stride = 1;
    child.rowBytes = 2;
    ASSERT_EQ(child.attachParent(parent.get()), kLumakNoErr);
    EXPECT_EQ(child.bits(1), parent->bits(1));
    // The child already reads from the parent, so the reverse link would make a row lookup go
    // round without end. Attaching a tile to itself is the shortest such cycle.
    EXPECT_EQ(parent->attachParent(&child), kLumakErrBadParameter);
    EXPECT_EQ(child.attachParent(&child), kLumakErrBadParameter);
}

// The sharing tile dies in the inner scope before the source is read again, so its destructor must
// leave the shared bands alone. The 9 written through it has to remain.
TEST(LumakImageTileClone, ShareWritesThroughToTheSource)
{
    auto source = MakeTile({{1, 2}, {3, 4}});
    {
        LumakImageTile sharing;
        ASSERT_EQ(sharing.clone(*source, kCloneShare), kLumakNoErr);
        EXPECT_EQ(sharing.bits(1), source->bits(1));
        sharing.bits(0)[0] = 9;
        EXPECT_TRUE(sharing.hasAttachedStorage());
    }
    EXPECT_EQ(TileSamples(*source), (SampleRows{{9, 2}, {3, 4}}));
}

TEST(LumakImageTileClone, ShareTakesAReferenceOnACache)
{
    auto cache = MakeCache(2, 2);
    LumakImageTile first;
    first.scene = LumakScene(0, 0, 2, 2);
    first.planes = first.stride = first.bytesPerChannel = 1;
    first.rowBytes = 2;
    first.attachImageCache(cache.get());
    LumakImageTile second;
    ASSERT_EQ(second.clone(first, kCloneShare), kLumakNoErr);
    // The creator, the first tile and the second tile hold one reference each.
    EXPECT_EQ(cache->refCount, 3u);
    EXPECT_EQ(second.bits(1), cache->GetData(1));
    // Sharing again what it already holds keeps the count.
    ASSERT_EQ(second.clone(first, kCloneShare), kLumakNoErr);
    EXPECT_EQ(cache->refCount, 3u);
}

TEST(LumakImageTileClone, CopyOwnsItsPixels)
{
    auto source = MakeTile({{1, 2, 3, 4}, {5, 6, 7, 8}}, 2);
    source->hasAlpha = true;
    LumakImageTile copy;
    ASSERT_EQ(copy.clone(*source, kCloneCopy), kLumakNoErr);
    // Changed after the clone, so a copy that still shared the row would show 99 instead of 1.
    source->bits(0)[0] = 99;
    EXPECT_EQ(TileSamples(copy), (SampleRows{{1, 2, 3, 4}, {5, 6, 7, 8}}));
    EXPECT_TRUE(copy.hasAlpha);
    EXPECT_EQ(copy.planes, 2);
    EXPECT_FALSE(copy.hasAttachedStorage());
}

TEST(LumakImageTileClone, CopyFromATileThatSharesItsOwnBands)
{
    auto owner = MakeTile({{1, 2}, {3, 4}});
    LumakImageTile sharing;
    ASSERT_EQ(sharing.clone(*owner, kCloneShare), kLumakNoErr);
    // The owner's old bands are read while its new ones are filled.
    ASSERT_EQ(owner->clone(sharing, kCloneCopy), kLumakNoErr);
    EXPECT_EQ(TileSamples(*owner), (SampleRows{{1, 2}, {3, 4}}));
}

// The source has a geometry but no storage, so its rows are null. The clone must find that out
// before it gives up the pixels the target already holds.
TEST(LumakImageTileClone, CopyOfAMissingRowFailsAndKeepsTheTile)
{
    auto kept = MakeTile({{5}});
    LumakImageTile noStorage;
    noStorage.scene = LumakScene(0, 0, 2, 2);
    noStorage.planes = noStorage.stride = noStorage.bytesPerChannel = 1;
    noStorage.rowBytes = 2;
    EXPECT_EQ(kept->clone(noStorage, kCloneCopy), kLumakErrUnavailable);
    EXPECT_EQ(TileSamples(*kept), (SampleRows{{5}}));
}

// The target's rows are 3 bytes and the source's are 2, so the data fits. The target takes over
// the source's geometry, and its row length shrinks to 2.
TEST(LumakImageTileClone, IntoExistingStorageThatHoldsTheRows)
{
    auto source = MakeTile({{1, 2}, {3, 4}});
    auto target = MakeTile(3, 2);
    ASSERT_EQ(target->clone(*source, kCloneIntoExisting), kLumakNoErr);
    EXPECT_EQ(target->rowBytes, 2);
    EXPECT_EQ(TileSamples(*target), (SampleRows{{1, 2}, {3, 4}}));
}

TEST(LumakImageTileClone, IntoExistingStorageTooSmallChangesNothing)
{
    const SampleRows small{{1, 2}, {3, 4}};
    // Storage can be too small in two ways: the first source has rows of 3 bytes against 2, the
    // second has 3 rows against 2.
    for (const SampleRows& large : {SampleRows{{1, 2, 3}, {4, 5, 6}}, SampleRows{{1, 2}, {3, 4}, {5, 6}}}) {
        auto source = MakeTile(large);
        auto target = MakeTile(small);
        EXPECT_EQ(target->clone(*source, kCloneIntoExisting), kLumakErrUnavailable);
        EXPECT_EQ(target->pixelWidth(), 2);
        EXPECT_EQ(target->rowBytes, 2);
        EXPECT_EQ(TileSamples(*target), small);
    }
    LumakImageTile none;
    EXPECT_EQ(none.clone(*MakeTile(small), kCloneIntoExisting), kLumakErrUnavailable);
}

TEST(LumakImageTileClone, OtherModesCopyTheGeometryOnly)
{
    // Three samples in three planes are a single pixel, hence the width of 1 expected below.
    auto source = MakeTile({{1, 2, 3}}, 3);
    LumakImageTile target;
    ASSERT_EQ(target.clone(*source, 7), kLumakNoErr);
    EXPECT_EQ(target.pixelWidth(), 1);
    EXPECT_EQ(target.planes, 3);
    EXPECT_EQ(target.bits(0), nullptr);
}

// A tile of 6 × 4 pixels at x = 2, y = 1 whose sample is 10 × row + column.
std::unique_ptr<LumakImageTile> NumberedTile()
{
    // The sample encodes its own position: 23 is row 2, column 3, which the scene offset places at
    // pixel x = 5, y = 3.
    SampleRows rows;
    for (int r = 0; r < 4; ++r) {
        rows.emplace_back();
        for (int c = 0; c < 6; ++c)
            rows.back().push_back(10 * r + c);
    }
    auto tile = MakeTile(rows);
    tile->scene.x = 2;
    tile->scene.y = 1;
    return tile;
}

TEST(LumakImageTileSubTile, NewTileHoldsTheOverlap)
{
    auto tile = NumberedTile();
    tile->hasAlpha = true;
    // The tile covers x 2 to 7 and y 1 to 4. The request starts at x = 5, y = 3 and is one row
    // high, so columns 3 to 5 of row 2 remain. The excess width is cut off.
    auto part = tile->subTile(LumakScene(5, 3, 100, 1));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->scene.x, 5.0f);
    EXPECT_EQ(part->scene.y, 3.0f);
    EXPECT_TRUE(part->hasAlpha);
    EXPECT_EQ(TileSamples(*part), (SampleRows{{23, 24, 25}}));
    EXPECT_EQ(tile->subTile(LumakScene(20, 0, 5, 5)), nullptr);
}

TEST(LumakImageTileSubTile, CopiesIntoTheTopLeftOfADestination)
{
    auto tile = NumberedTile();
    auto destination = MakeTile(3, 3);
    destination->fill(0xEE);
    // The overlap is x 6 to 7 and y 1 to 2, that is columns 4 and 5 of rows 0 and 1. It lands at
    // the destination's top left corner, although the request began one row above the tile, and
    // the other samples keep their 0xEE.
    ASSERT_EQ(tile->subTile(LumakScene(6, 0, 10, 3), *destination), kLumakNoErr);
    EXPECT_EQ(TileSamples(*destination), (SampleRows{{4, 5, 0xEE}, {14, 15, 0xEE}, {0xEE, 0xEE, 0xEE}}));
}

TEST(LumakImageTileSubTile, ComparesPixelsNotSceneUnits)
{
    // Overlap and destination are both 2.2 units wide, but the overlap at x = 0.4 covers pixels
    // 0 to 2 while the destination at x = 0.6 covers two pixels only.
    LumakErrors::ClearErrorLog();
    auto tile = MakeTile(8, 8);
    tile->fill(1);
    auto destination = MakeTile(2, 2);
    destination->scene = LumakScene(0.6f, 0.6f, 2.2f, 2.2f);
    destination->fill(0xEE);
    ASSERT_EQ(destination->pixelWidth(), 2);
    // The first call is one pixel too wide for the destination, the second one pixel too tall.
    // Both must be refused before a sample is written.
    EXPECT_EQ(tile->subTile(LumakScene(0.4f, 0.0f, 2.2f, 1.0f), *destination), kLumakErrBadParameter);
    EXPECT_EQ(tile->subTile(LumakScene(0.0f, 0.4f, 1.0f, 2.2f), *destination), kLumakErrBadParameter);
    EXPECT_EQ(TileSamples(*destination), (SampleRows{{0xEE, 0xEE}, {0xEE, 0xEE}}));
    EXPECT_THAT(kvtest::LogText(), HasSubstr(kvtest::ErrorEvent(kLumakErrBadParameter)));
}

TEST(LumakImageTileSubTile, RefusesNoOverlapAndADifferentLayout)
{
    auto tile = NumberedTile();
    auto destination = MakeTile(10, 10);
    EXPECT_EQ(tile->subTile(LumakScene(50, 50, 2, 2), *destination), kLumakErrBadParameter);
    // The area would fit easily, so the differing number of planes is the only ground for refusal.
    auto wider = MakeTile(10, 10, 2);
    EXPECT_EQ(tile->subTile(LumakScene(0, 0, 4, 4), *wider), kLumakErrBadParameter);
}

TEST(LumakImageTilePixels, MaxValueByDepth)
{
    LumakImageTile tile;
    // A supported depth of n bytes gives 2^(8n) - 1. The unsupported depth of 3 gives 0.
    for (const auto& [depth, max] : {std::pair{1, 255u}, {2, 65535u}, {4, 4294967295u}, {3, 0u}}) {
        tile.bytesPerChannel = depth;
        EXPECT_EQ(tile.getPixMaxVal(), max);
    }
}

TEST(LumakImageTilePixels, DynamicRangeOf16BitSamples)
{
    // Doubling 40000 gives 80000, which is clamped to 65535. Halving that yields 32767, so
    // doubling and halving does not bring back a clamped sample.
    auto one = MakeTile({{40000, 100, 1}}, 1, 2);
    EXPECT_EQ(one->doubleDynamicRange(), kLumakNoErr);
    EXPECT_EQ(TileSamples(*one), (SampleRows{{65535, 200, 2}}));
    EXPECT_EQ(one->halfDynamicRange(), kLumakNoErr);
    EXPECT_EQ(TileSamples(*one), (SampleRows{{32767, 100, 1}}));

    auto three = MakeTile({{40000, 100, 1}}, 3, 2);
    EXPECT_EQ(three->doubleDynamicRange(), kLumakErrBadParameter);
    EXPECT_EQ(TileSamples(*three), (SampleRows{{40000, 100, 1}}));

    // An 8-bit tile reports success but keeps its samples.
    auto eightBit = MakeTile({{200, 3}});
    EXPECT_EQ(eightBit->halfDynamicRange(), kLumakNoErr);
    EXPECT_EQ(TileSamples(*eightBit), (SampleRows{{200, 3}}));
}

TEST(LumakImageTilePixels, EndianSwapOf16BitSamples)
{
    auto tile = MakeTile({{0x1234, 0x0100}}, 2, 2);
    EXPECT_EQ(tile->endianSwap(false), kLumakNoErr);
    EXPECT_EQ(TileSamples(*tile), (SampleRows{{0x3412, 0x0001}}));
    // With true, the samples are swapped and then halved. The second sample proves the order:
    // 0x0001 swaps to 0x0100 and halves to 0x0080, whereas halving first would leave 0.
    EXPECT_EQ(tile->endianSwap(true), kLumakNoErr);
    EXPECT_EQ(TileSamples(*tile), (SampleRows{{0x1234 >> 1, 0x0100 >> 1}}));
}

class LumakImageTileLoad : public ::testing::Test {
protected:
    std::string WriteRaw(const std::string& bytes)
    {
        const std::string path = kvtest::MakeTempDir("raw") + "/tile.raw";
        kvtest::WriteFileText(path, bytes);
        return path;
    }
};

TEST_F(LumakImageTileLoad, ReadsEveryRowAllocatingWhenNeeded)
{
    LumakImageTile tile;
    // Only the geometry is set, so loading has to allocate. The 300 rows span two bands, and byte
    // 599 of the file becomes the second sample of row 299.
    tile.scene = LumakScene(0, 0, 2, 300);
    tile.planes = tile.stride = tile.bytesPerChannel = 1;
    tile.rowBytes = 2;
    std::string bytes(600, 'a');
    bytes[599] = 'z';
    ASSERT_EQ(tile.loadFromFile(WriteRaw(bytes + "longer files are fine")), kLumakNoErr);
    EXPECT_EQ(tile.bits(299)[1], 'z');
    EXPECT_EQ(tile.bits(0)[0], 'a');
}

TEST_F(LumakImageTileLoad, AShortOrMissingFileChangesNothing)
{
    auto tile = MakeTile(2, 2);
    tile->fill(5);
    const std::string folder = kvtest::MakeTempDir("raw");
    // The tile needs 4 bytes and the first file has 3, enough for one full row. That row must
    // still read 5, so a short file may not be written into the tile piecemeal. The last path is a
    // directory, not a file.
    for (const std::string& path : {WriteRaw("abc"), folder + "/missing.raw", folder}) {
        EXPECT_EQ(tile->loadFromFile(path), -1) << path;
        EXPECT_EQ(TileSamples(*tile), (SampleRows{{5, 5}, {5, 5}}));
    }
}

} // namespace
