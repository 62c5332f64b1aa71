/*
 * Keeps the pixel rows of an image tile in one of several kinds of storage, and copies, shares,
 * crops and transforms them. Row access goes through bits(), which looks for storage in a fixed
 * order: memory object, shared bands, own bands, parent tile, image cache. The format fields say
 * how that storage is cut into rows, so changing rowBytes reinterprets bytes already there.
 * alloc() drops all present storage first, which is why copying and sharing secure the new storage
 * before giving up the old.
 */
#include "shared/LumakImageTile.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include <sys/stat.h>

#include "shared/LumakBlitter.h"
#include "shared/LumakErrors.h"
#include "shared/LumakMemoryAllocator.h"
#include "shared/LumakMemoryObject.h"
#include "shared/LumakPSImageCache.h"
#include "shared/LumakResultCodes.h"
#include "shared/LumakUtils.h"

// Maps the tile's memory object for the length of an operation when it was not mapped before.
class LumakImageTile::ScopedMapping {
public:
    // Nothing is mapped here: bits() maps on the first row asked for, and the destructor unmaps
    // only if there was no mapping at construction.
    explicit ScopedMapping(LumakImageTile& tile) : tile_(tile), wasMapped_(tile.mappedBase_) {}
    ~ScopedMapping()
    {
        if (!wasMapped_ && tile_.mappedBase_) {
            tile_.memoryObject_->Unmap();
            tile_.mappedBase_ = nullptr;
        }
    }
    ScopedMapping(const ScopedMapping&) = delete;
    ScopedMapping& operator=(const ScopedMapping&) = delete;

private:
    LumakImageTile& tile_;
    bool wasMapped_;
};

namespace {

void CloseFile(std::FILE* file)
{
    std::fclose(file);
}

} // namespace

uint8_t* LumakImageTile::Bands::row(int row, int64_t currentRowBytes) const
{
    // Rows may be shorter than the bands were allocated for, but not longer.
    if (row < 0 || row >= rows || currentRowBytes > rowBytes)
        return nullptr;
    // Each band packs its rows at the current row length. If kBandRows were 64, row 130 would lie
    // in bands[2], two row lengths from its start.
    return bands[row / kBandRows] + int64_t(row % kBandRows) * currentRowBytes;
}

bool LumakImageTile::Bands::holds(int wantedRows, int64_t wantedRowBytes) const
{
    return wantedRows <= rows && wantedRowBytes <= rowBytes;
}

LumakImageTile::~LumakImageTile()
{
    dealloc();
}

uint8_t* LumakImageTile::bits(int row)
{
    if (row < 0)
        return nullptr;
    if (memoryObject_) {
        if (!mappedBase_)
            mappedBase_ = static_cast<uint8_t*>(memoryObject_->Map());
        // A failed map falls through to the storage kinds below. A successful one ends the search,
        // even when the row lies outside the object.
        if (mappedBase_) {
            // The end of the row is compared, not its start: row 2 of 100-byte rows needs 300
            // bytes, so an object of 299 bytes gives null.
            const uint64_t end = (uint64_t(row) + 1) * uint64_t(std::max(rowBytes, 0));
            return end <= memoryObject_->Size() ? mappedBase_ + int64_t(row) * rowBytes : nullptr;
        }
    }
    if (!shared_.bands.empty())
        return shared_.row(row, rowBytes);
    if (!own_.bands.empty())
        return own_.row(row, rowBytes);
    // The row number is passed on unchanged and the parent applies its own rowBytes, so this tile
    // sees the left part of the parent's rows, counted from the parent's row 0.
    if (parent_)
        return rowBytes <= parent_->rowBytes ? parent_->bits(row) : nullptr;
    if (cache_ && uint64_t(std::max(rowBytes, 0)) <= cache_->rowBytes)
        return cache_->GetData(row);
    return nullptr;
}

int LumakImageTile::alloc(int bytesPerChannelToUse, int planesToUse)
{
    // Widened to 64 bits ahead of the INT_MAX check below. Four planes of 2 bytes at a width of
    // 1000 give a stride of 8 and rows of 8000 bytes.
    const int64_t pixelBytes = int64_t(planesToUse) * bytesPerChannelToUse;
    const int64_t lineBytes = pixelBytes * pixelWidth();
    const bool knownDepth = bytesPerChannelToUse == 1 || bytesPerChannelToUse == 2 ||
                            bytesPerChannelToUse == 4;
    if (!knownDepth || planesToUse < 1 || lineBytes < 0 || lineBytes > INT_MAX) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    // The format is stored before the allocation is tried, so if that fails the tile keeps the new
    // format but has no storage.
    bytesPerChannel = bytesPerChannelToUse;
    planes = planesToUse;
    stride = static_cast<int32_t>(pixelBytes);
    rowBytes = static_cast<int32_t>(lineBytes);
    return alloc();
}

int LumakImageTile::alloc()
{
    // Old storage goes before anything is checked, so every failure below leaves the tile without
    // any.
    dealloc();
    const int rows = rowCount();
    if (rows < 0 || pixelWidth() < 0 || rowBytes < 0) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    // An empty tile counts as success and gets no bands.
    if (rows == 0 || rowBytes == 0)
        return kLumakNoErr;
    try {
        // With the room reserved here, push_back() below cannot reallocate and throw, which would
        // lose a band just obtained.
        own_.bands.reserve(static_cast<size_t>((rows + kBandRows - 1) / kBandRows));
    } catch (const std::bad_alloc&) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
    for (int first = 0; first < rows; first += kBandRows) {
        // The last band holds only what is left over: with 64 rows to a band, 130 rows would make
        // bands of 64, 64 and 2.
        const uint64_t bandRows = std::min(kBandRows, rows - first);
        void* band = LumakMemoryAllocator::Alloc(bandRows * uint64_t(rowBytes), kLumakMemorySystemElseMap);
        if (!band) {
            freeOwnBands();
            LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
            return kLumakErrOutOfMemory;
        }
        own_.bands.push_back(static_cast<uint8_t*>(band));
    }
    // Set only once every band exists, since Bands::row() checks its arguments against these two
    // values.
    own_.rows = rows;
    own_.rowBytes = rowBytes;
    return kLumakNoErr;
}

void LumakImageTile::freeOwnBands()
{
    for (uint8_t* band : own_.bands)
        LumakMemoryAllocator::Free(band);
    own_ = Bands{};
}

void LumakImageTile::releaseMemoryObject()
{
    // Unmapping comes first, while this tile still holds its reference to the object.
    if (mappedBase_)
        memoryObject_->Unmap();
    mappedBase_ = nullptr;
    LumakMemoryObject::Release(memoryObject_);
}

int LumakImageTile::dealloc()
{
    freeOwnBands();
    // Shared bands belong to another tile, so they are forgotten here and not freed.
    shared_ = Bands{};
    parent_ = nullptr;
    LumakPSImageCache::Release(cache_);
    releaseMemoryObject();
    return kLumakNoErr;
}

void LumakImageTile::clear()
{
    dealloc();
    scene = LumakScene();
    planes = 0;
    rowBytes = 0;
    stride = 0;
    bytesPerChannel = 0;
    hasAlpha = false;
}

// Other storage stays in place and wins over the cache, which bits() asks last.
void LumakImageTile::attachImageCache(LumakPSImageCache* cache)
{
    // Counting the new reference before releasing the old one keeps the count above zero when the
    // same cache is attached again.
    if (cache)
        ++cache->refCount;
    LumakPSImageCache::Release(cache_);
    cache_ = cache;
}

void LumakImageTile::attachMemoryObject(LumakMemoryObject* object)
{
    // Taken before the old reference is released, for the case that both are the same object.
    if (object)
        object->AddReference();
    releaseMemoryObject();
    memoryObject_ = object;
}

int LumakImageTile::attachParent(LumakImageTile* parent)
{
    // A parent chain leading back here would make bits() call itself without end. As reaches()
    // also matches its starting tile, a tile cannot become its own parent.
    if (parent && parent->reaches(this)) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    // The pointer is neither counted nor owned, so the parent must outlive its use here.
    parent_ = parent;
    return kLumakNoErr;
}

bool LumakImageTile::reaches(const LumakImageTile* tile) const
{
    for (const LumakImageTile* step = this; step; step = step->parent_) {
        if (step == tile)
            return true;
    }
    return false;
}

bool LumakImageTile::hasAttachedStorage() const
{
    return memoryObject_ || !shared_.bands.empty() || parent_ || cache_;
}

// Copies the description only, no pixels or storage. Storage that stays behind is read with the
// new rowBytes from then on.
void LumakImageTile::copyFormat(const LumakImageTile& source)
{
    scene = source.scene;
    planes = source.planes;
    rowBytes = source.rowBytes;
    stride = source.stride;
    bytesPerChannel = source.bytesPerChannel;
    hasAlpha = source.hasAlpha;
}

// Follows the order of bits() and lets the first storage present decide, so bands behind a memory
// object that is too small do not help. Passing false for countShared leaves out shared bands for
// a caller that is about to drop them.
bool LumakImageTile::storageHolds(int rows, int64_t lineBytes, bool countShared) const
{
    // Nothing needs to be stored, so even a tile without storage passes.
    if (rows <= 0 || lineBytes <= 0)
        return true;
    if (memoryObject_)
        return uint64_t(rows) * uint64_t(lineBytes) <= memoryObject_->Size();
    if (countShared && !shared_.bands.empty())
        return shared_.holds(rows, lineBytes);
    if (!own_.bands.empty())
        return own_.holds(rows, lineBytes);
    // The parent is asked about rows of its own length, because that is how it lays them out when
    // bits() reaches it.
    if (parent_)
        return lineBytes <= parent_->rowBytes && parent_->storageHolds(rows, parent_->rowBytes, true);
    if (cache_)
        return rows <= cache_->height && uint64_t(lineBytes) <= cache_->rowBytes;
    return false;
}

// This tile's own row count and rowBytes set the extent, so callers copy the source's format
// first. False means that a row was out of reach, and earlier rows may already be written.
bool LumakImageTile::copyRowsFrom(LumakImageTile& source)
{
    if (rowBytes <= 0)
        return true;
    ScopedMapping sourceMapping(source);
    ScopedMapping mapping(*this);
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        const uint8_t* from = source.bits(row);
        uint8_t* to = bits(row);
        if (!from || !to)
            return false;
        // Both tiles may read the same storage, and memcpy must not be given overlapping ranges.
        if (from != to)
            std::memcpy(to, from, static_cast<size_t>(rowBytes));
    }
    return true;
}

int LumakImageTile::cloneCopy(LumakImageTile& source)
{
    // The copy is made beside the present storage, which the source may be reading.
    LumakImageTile copy;
    copy.copyFormat(source);
    const int result = copy.alloc(); // logs its failure
    if (result != kLumakNoErr)
        return result;
    if (!copy.copyRowsFrom(source)) {
        LUMAK_LOG_ERROR(kLumakErrUnavailable);
        return kLumakErrUnavailable;
    }
    // Up to here this tile is untouched, so each failure above leaves its pixels and format as
    // they were.
    dealloc();
    copyFormat(source);
    own_ = std::move(copy.own_);
    // Emptied so that the destructor of copy cannot free bands that now belong to this tile.
    copy.own_ = Bands{};
    return kLumakNoErr;
}

int LumakImageTile::cloneIntoExisting(LumakImageTile& source)
{
    // Checked before anything changes. Shared bands do not count as room, since they are dropped
    // next.
    if (!storageHolds(source.rowCount(), source.rowBytes, false)) {
        LUMAK_LOG_ERROR(kLumakErrUnavailable);
        return kLumakErrUnavailable;
    }
    // Writing through shared bands would change the pixels of the tile that owns them. A failure
    // after this point leaves the source's format in place, possibly with some rows copied.
    shared_ = Bands{};
    copyFormat(source);
    if (!copyRowsFrom(source)) {
        LUMAK_LOG_ERROR(kLumakErrUnavailable);
        return kLumakErrUnavailable;
    }
    return kLumakNoErr;
}

void LumakImageTile::share(LumakImageTile& source)
{
    // When the source is itself sharing, its shared bands are passed on, so a chain of shares
    // points straight at the owner's bands.
    const Bands& sourceBands = source.shared_.bands.empty() ? source.own_ : source.shared_;
    // Going on would free these bands in dealloc() while the source still points at them.
    if (!sourceBands.bands.empty() && sourceBands.bands == own_.bands) {
        copyFormat(source); // the source already reads this tile's own bands
        return;
    }
    // References are taken before the present storage is given back, which may hold the same.
    Bands bands = sourceBands;
    // At most one kind of storage is taken over: the first one found among bands, memory object,
    // parent and cache.
    LumakMemoryObject* object = bands.bands.empty() ? source.memoryObject_ : nullptr;
    LumakImageTile* parent = bands.bands.empty() && !object ? source.parent_ : nullptr;
    LumakPSImageCache* cache = bands.bands.empty() && !object && !parent ? source.cache_ : nullptr;
    if (object)
        object->AddReference();
    if (cache)
        ++cache->refCount;
    dealloc();
    copyFormat(source);
    // Bands and the parent carry no reference count, so their owner must keep them for as long as
    // this tile reads them.
    shared_ = std::move(bands);
    memoryObject_ = object;
    parent_ = parent;
    cache_ = cache;
}

int LumakImageTile::clone(LumakImageTile& source, int mode)
{
    if (&source == this)
        return kLumakNoErr;
    switch (mode) {
    case kCloneIntoExisting:
        return cloneIntoExisting(source);
    case kCloneCopy:
        return cloneCopy(source);
    case kCloneShare:
        // If the source's parent were this tile, sharing would make the tile its own parent, so
        // any chain leading back here is refused.
        if (source.parent_ && source.parent_->reaches(this)) {
            LUMAK_LOG_ERROR(kLumakErrBadParameter);
            return kLumakErrBadParameter;
        }
        share(source);
        return kLumakNoErr;
    default:
        // Other modes take over the format alone and leave the storage as it is.
        copyFormat(source);
        return kLumakNoErr;
    }
}

std::unique_ptr<LumakImageTile> LumakImageTile::subTile(const LumakScene& region)
{
    LumakScene overlap;
    if (!LumakScene::intersect(scene, region, overlap))
        return nullptr;
    try {
        auto tile = std::make_unique<LumakImageTile>();
        // The scene must be set before alloc(), which takes the pixel size from it. Using the
        // overlap makes the tile smaller than a region that reaches past this scene.
        tile->scene = overlap;
        tile->hasAlpha = hasAlpha;
        if (tile->alloc(bytesPerChannel, planes) != kLumakNoErr || subTile(region, *tile) != kLumakNoErr)
            return nullptr;
        return tile;
    } catch (const std::bad_alloc&) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return nullptr;
    }
}

int LumakImageTile::subTile(const LumakScene& region, LumakImageTile& destination)
{
    LumakScene overlap;
    const bool overlaps = LumakScene::intersect(scene, region, overlap);
    // Pixel counts, not scene units, decide whether the overlap fits: a scene as wide in units can
    // still cover one pixel more.
    if (!overlaps || overlap.pixelWidth() > destination.pixelWidth() ||
        overlap.pixelHeight() > destination.rowCount()) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    // Offsets are differences of pixel indices. In a tile of 60 rows starting at pixel row 100, an
    // overlap starting at 120 gives top 20. If it is 41 rows high, rows is cut to 40 and the
    // source rectangle spans rows 20 to 60.
    const int64_t top = int64_t(overlap.firstPixelRow()) - scene.firstPixelRow();
    const int64_t left = int64_t(overlap.firstPixelColumn()) - scene.firstPixelColumn();
    // The overlap's own rounding may reach a pixel past this tile's last one.
    const int64_t rows = std::min<int64_t>(overlap.pixelHeight(), rowCount() - top);
    const int64_t width = std::min<int64_t>(overlap.pixelWidth(), pixelWidth() - left);
    if (top < 0 || left < 0 || rows <= 0 || width <= 0) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    // The pixels land in the destination's top left corner wherever the region lies, and the
    // destination's scene is not adjusted.
    const VRect to{0, 0, int32_t(rows), int32_t(width)};
    const VRect from{int32_t(top), int32_t(left), int32_t(top + rows), int32_t(left + width)};
    if (LumakBlitter::blit(kBlitNearest, &destination, this, to, from) != kLumakNoErr) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    return kLumakNoErr;
}

// Runs work on each row in place. Shared or parent storage is written too, so other tiles reading
// the same bytes see the change. Rows that bits() cannot reach are skipped without an error.
template <class Work>
void LumakImageTile::forEachRow(Work work)
{
    if (rowBytes <= 0)
        return;
    ScopedMapping mapping(*this);
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        if (uint8_t* line = bits(row))
            work(line, static_cast<size_t>(rowBytes));
    }
}

template <class Transform>
void LumakImageTile::transform16BitSamples(Transform transform)
{
    if (bytesPerChannel != 2)
        return;
    forEachRow([&](uint8_t* line, size_t length) {
        // Samples go through memcpy because a row need not be aligned for uint16_t. An odd byte at
        // the end of a row is left alone.
        for (size_t at = 0; at + 1 < length; at += 2) {
            uint16_t sample;
            std::memcpy(&sample, line + at, 2);
            sample = transform(sample);
            std::memcpy(line + at, &sample, 2);
        }
    });
}

void LumakImageTile::fill(uint8_t value)
{
    forEachRow([value](uint8_t* line, size_t length) { std::memset(line, value, length); });
}

uint32_t LumakImageTile::getPixMaxVal() const
{
    switch (bytesPerChannel) {
    case 1: return 0xFFu;
    case 2: return 0xFFFFu;
    case 4: return 0xFFFFFFFFu;
    // Reached for an unset depth, such as the 0 that clear() leaves.
    default: return 0;
    }
}

int LumakImageTile::halfDynamicRange()
{
    transform16BitSamples([](uint16_t sample) { return uint16_t(sample >> 1); });
    return kLumakNoErr;
}

int LumakImageTile::doubleDynamicRange()
{
    if (planes > 1) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    // The product is an int, so 0x9000 becomes 0x12000 and is clamped to 0xFFFF instead of
    // wrapping to 0x2000.
    transform16BitSamples([](uint16_t sample) { return uint16_t(std::min(sample * 2, 0xFFFF)); });
    return kLumakNoErr;
}

int LumakImageTile::endianSwap(bool halve)
{
    if (!LumakUtils::isLittleEndian())
        return kLumakNoErr;
    transform16BitSamples([halve](uint16_t sample) {
        // The swap must come before the shift: the bytes 80 00 are read as 0x0080, swapped to
        // 0x8000 and halved to 0x4000.
        const uint16_t swapped = LumakUtils::byteSwap(sample);
        return halve ? uint16_t(swapped >> 1) : swapped;
    });
    return kLumakNoErr;
}

// Reads bare rows with no header, so the scene and rowBytes must be set beforehand.
int LumakImageTile::loadFromFile(const std::string& path)
{
    const std::unique_ptr<std::FILE, decltype(&CloseFile)> file(std::fopen(path.c_str(), "rb"), CloseFile);
    struct stat status {};
    const int rows = rowCount();
    const bool readable = file && ::fstat(::fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode);
    // The size is checked before any storage is touched: 3 rows of 100 bytes need at least 300
    // bytes. A longer file is accepted and its tail ignored.
    if (!readable || rows < 0 || rowBytes < 0 ||
        uint64_t(status.st_size) < uint64_t(rows) * uint64_t(rowBytes)) {
        LumakErrors::LogEntry("LumakImageTile::loadFromFile> cannot read %d rows of %d bytes from %s\n",
                              rows, rowBytes, path.c_str());
        LUMAK_LOG_ERROR(kLumakErrFailed);
        return kLumakErrFailed;
    }
    // Storage already present, attached or own, is filled in place. Only a tile without any gets
    // new bands.
    const bool hasStorage = !own_.bands.empty() || hasAttachedStorage();
    if (!hasStorage) {
        const int result = alloc();
        if (result != kLumakNoErr)
            return result;
    }
    ScopedMapping mapping(*this);
    for (int row = 0; row < rows; ++row) {
        uint8_t* line = bits(row);
        // A read that stops early leaves the rows before it overwritten.
        if (!line || std::fread(line, 1, size_t(rowBytes), file.get()) != size_t(rowBytes)) {
            LUMAK_LOG_ERROR(kLumakErrFailed);
            return kLumakErrFailed;
        }
    }
    return kLumakNoErr;
}
