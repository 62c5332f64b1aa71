/*
 * Moves pixels between the host and an image cache tile by tile through the FilterRecord, and
 * writes a cache's mask into a new selection channel. Reading turns 8-, 16- and 32-bit samples
 * into an 8-bit cache: GetImageChecked creates the cache, ImageReader fills it, then the layer
 * mask, ICC profile and display table follow. Writing walks the same kind of tiles and widens
 * 8-bit samples where the host is deeper. The public calls do their work inside Guarded, which
 * turns exceptions into result codes.
 */
#include "hostbridge/LumakPSFilterIO.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "pluginapi/PIChannelPorts.h"
#include "pluginapi/PIColorServices.h"
#include "pluginapi/PIColorSpaceSuite.h"
#include "shared/LumakErrors.h"
#include "shared/LumakPSImageCache.h"
#include "shared/LumakResultCodes.h"

namespace {

// Bytes per channel of the host's image in this mode.
int HostBytesPerChannel(int mode)
{
    switch (mode) {
    case plugInModeGray16:
    case plugInModeRGB48:
    case plugInModeLab48:
    case plugInModeCMYK64:
    case plugInModeDuotone16:
        return 2;
    case plugInModeRGB96:
    case plugInModeGray32:
        return 4;
    default:
        return 1;
    }
}

// Decides whether the cache gets a selection mask at all; without one, SelectionAt later treats
// the whole image as selected.
bool HasSelectionCase(int16_t filterCase)
{
    return filterCase == filterCaseFlatImageWithSelection ||
           filterCase == filterCaseEditableTransparencyWithSelection ||
           filterCase == filterCaseProtectedTransparencyWithSelection;
}

// A layer mask that exists but is not shown counts as none.
bool HasShownLayerMask(const FilterRecord& record)
{
    return record.documentInfo && record.documentInfo->targetLayerMask &&
           record.documentInfo->targetLayerMask->shown;
}

// Colour planes of the 8-bit cache for the colour model of `mode8` (an 8-bit mode).
int CachePlanes(int mode8)
{
    switch (mode8) {
    case plugInModeGrayScale:
    case plugInModeDuotone:
        return 1;
    case plugInModeCMYKColor:
        return 4;
    // Modes not named above are taken to have three planes.
    default:
        return 3;
    }
}

int EightBitMode(LumakPSImageCache& cache, int hostMode)
{
    // The mode table is the cache's; it reads the cache's own mode.
    const int32_t kept = cache.imageMode;
    cache.imageMode = hostMode;
    const int mode8 = cache.Get8BitImageMode();
    // The mode was only lent for the lookup, so the cache leaves this call as it came.
    cache.imageMode = kept;
    return mode8;
}

// One host sample as 8 bits: 16-bit samples run 0..32768, 32-bit ones are floats 0..1.
uint8_t SampleTo8(const uint8_t* sample, int hostBytes)
{
    if (hostBytes == 2) {
        uint16_t v;
        std::memcpy(&v, sample, sizeof v);
        // Multiplying by 65408 and shifting by 23 scales by 255.5/32768 and truncates: 32768 gives
        // 255, 16384 gives 127. The largest 16-bit value still fits the 32-bit product, and the
        // cap brings anything above 32768 down to 255.
        return static_cast<uint8_t>(std::min<uint32_t>((uint32_t{v} * 65408u) >> 23, 255u));
    }
    if (hostBytes == 4) {
        float f;
        std::memcpy(&f, sample, sizeof f);
        if (!(f > 0.0f)) // NaN too
            return 0;
        // Values above 1 are capped before scaling, and the added half rounds to nearest: 0.5
        // becomes 127.5, then 128.
        return static_cast<uint8_t>(std::trunc(std::min(f, 1.0f) * 255.0f + 0.5f));
    }
    return *sample;
}

void SampleFrom8(uint8_t v, uint8_t* sample, int hostBytes)
{
    if (hostBytes == 2) {
        // Maps 0..255 onto the host's 0..32768: 255 * 32897 is 8388735, which shifted by 8 gives
        // 32768, and 128 gives 16448.
        const auto host = static_cast<uint16_t>((uint32_t{v} * 32897u) >> 8);
        std::memcpy(sample, &host, sizeof host);
    } else if (hostBytes == 4) {
        const float host = static_cast<float>(v) / 255.0f;
        std::memcpy(sample, &host, sizeof host);
    } else {
        *sample = v;
    }
}

// The count is in samples, not bytes or pixels; the source advances by the host's sample size and
// the target by one byte.
void SamplesTo8(const uint8_t* from, uint8_t* to, size_t count, int hostBytes)
{
    if (hostBytes == 1) {
        std::memcpy(to, from, count);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        to[i] = SampleTo8(from + i * static_cast<size_t>(hostBytes), hostBytes);
}

// Bottom and right are exclusive, so right - left is the width and neighbouring tiles share an
// edge value without overlapping.
struct Tile {
    int top, left, bottom, right;
};

// Runs `body(tile)` over the image row-major in tiles of the host's size (512 when it offers
// none); the first non-zero answer ends the walk and is returned.
template <typename Body>
int ForEachTile(const FilterRecord& record, int width, int height, Body&& body)
{
    // Both sides must be positive, or the default is used for both; a zero step would never end
    // the loops.
    const bool hostTiles = record.inTileHeight > 0 && record.inTileWidth > 0;
    const int tileHeight = hostTiles ? record.inTileHeight : LumakPSFilterIO::kDefaultTileSide;
    const int tileWidth = hostTiles ? record.inTileWidth : LumakPSFilterIO::kDefaultTileSide;
    for (int top = 0; top < height; top += tileHeight)
        for (int left = 0; left < width; left += tileWidth) {
            // Edge tiles are cut to the image. A 1000 by 600 image with 512 tiles gives widths 512
            // and 488 and heights 512 and 88, four tiles in all.
            const Tile tile{top, left, std::min(top + tileHeight, height), std::min(left + tileWidth, width)};
            if (const int result = body(tile))
                return result;
        }
    return 0;
}

PIRect16 ToRect16(const Tile& tile)
{
    // The record's rectangles hold 16-bit values, so coordinates up to 32767 pass unchanged.
    return PIRect16{static_cast<int16_t>(tile.top), static_cast<int16_t>(tile.left),
                    static_cast<int16_t>(tile.bottom), static_cast<int16_t>(tile.right)};
}

// The part of the filter rectangle inside the tile; all zeros when they do not meet.
PIRect16 MaskRectOf(const FilterRecord& record, const Tile& tile)
{
    const PIRect16& filter = record.filterRect;
    const PIRect16 rect{static_cast<int16_t>(std::max<int>(filter.top, tile.top)),
                        static_cast<int16_t>(std::max<int>(filter.left, tile.left)),
                        static_cast<int16_t>(std::min<int>(filter.bottom, tile.bottom)),
                        static_cast<int16_t>(std::min<int>(filter.right, tile.right))};
    // A filter rectangle spanning columns 100 to 300 and a tile starting at column 512 give left
    // 512 and right 300, which do not meet. CopyMask then sees a width of zero and copies nothing.
    if (rect.top >= rect.bottom || rect.right <= rect.left)
        return PIRect16{0, 0, 0, 0};
    return rect;
}

// Fills a cache from the host one tile at a time. It keeps references to the cache and the record,
// so both must outlive it.
class ImageReader {
public:
    // The channel count is taken from the cache once, here, so the cache must already be created.
    ImageReader(LumakPSImageCache& cache, FilterRecord& record, bool withMask)
        : cache_(cache), record_(record), withMask_(withMask),
          hostBytes_(HostBytesPerChannel(record.imageMode)),
          channels_(cache.planes + cache.extraChannels)
    {
    }

    int ReadTile(const Tile& tile)
    {
        // The request has to be complete before advanceState, which uses these fields to decide
        // what inData and maskData will hold.
        record_.inRect = ToRect16(tile);
        record_.inLoPlane = 0;
        // The plane range includes its end: four channels ask for planes 0 to 3.
        record_.inHiPlane = static_cast<int16_t>(channels_ - 1);
        if (withMask_)
            record_.maskRect = MaskRectOf(record_, tile);
        if (const OSErr result = record_.advanceState()) {
            LUMAK_LOG_ERROR(result);
            return result;
        }
        // A row must hold the whole tile width at the host's depth, or the copy would run past it:
        // 512 pixels of 4 channels at 2 bytes need 4096 bytes.
        if (!record_.inData || record_.inRowBytes < (tile.right - tile.left) * channels_ * hostBytes_) {
            LUMAK_LOG_ERROR(kLumakErrFailed);
            return kLumakErrFailed;
        }
        CopyPixels(tile);
        // When the host hands over no mask data, this tile's mask keeps the zeros it was given
        // beforehand.
        if (withMask_ && record_.maskData)
            return CopyMask();
        return 0;
    }

private:
    void CopyPixels(const Tile& tile)
    {
        // Channels are interleaved, so a row is copied in one run: 100 pixels of 4 channels are
        // 400 samples.
        const auto count = static_cast<size_t>(tile.right - tile.left) * static_cast<size_t>(channels_);
        const auto* from = static_cast<const uint8_t*>(record_.inData);
        // Host rows may be longer than the tile needs, so the source moves by inRowBytes rather
        // than by the bytes copied.
        for (int row = tile.top; row < tile.bottom; ++row, from += record_.inRowBytes)
            SamplesTo8(from, cache_.GetData(row) + static_cast<size_t>(tile.left) * cache_.pixelStride,
                       count, hostBytes_);
    }

    int CopyMask()
    {
        const PIRect16& rect = record_.maskRect;
        const int width = rect.right - rect.left;
        if (width <= 0)
            return 0;
        // Mask samples come at the host's depth too, one per pixel.
        if (record_.maskRowBytes < width * hostBytes_) {
            LUMAK_LOG_ERROR(kLumakErrFailed);
            return kLumakErrFailed;
        }
        // The data starts at the top left of maskRect, not of the tile, so rows and columns are
        // counted from that rectangle.
        const auto* from = static_cast<const uint8_t*>(record_.maskData);
        for (int row = rect.top; row < rect.bottom; ++row, from += record_.maskRowBytes)
            SamplesTo8(from, cache_.GetMask(row) + rect.left, static_cast<size_t>(width), hostBytes_);
        return 0;
    }

    LumakPSImageCache& cache_;
    FilterRecord& record_;
    bool withMask_;
    int hostBytes_;
    int channels_;
};

// The target layer's mask, row by row through its channel port at the host's depth.
int ReadLayerMask(LumakPSImageCache& cache, const FilterRecord& record)
{
    // Only valid after HasShownLayerMask has answered true, which rules out the null pointers on
    // the way.
    const ReadChannelDesc& channel = *record.documentInfo->targetLayerMask;
    if (!record.channelPortProcs || !record.channelPortProcs->readPixelsProc) {
        LUMAK_LOG_ERROR(kLumakErrFailed);
        return kLumakErrFailed;
    }
    const int hostBytes = HostBytesPerChannel(record.imageMode);
    // One row at the host's depth, reused for each line of the image.
    std::vector<uint8_t> row(static_cast<size_t>(cache.width) * static_cast<size_t>(hostBytes));
    for (int y = 0; y < cache.height; ++y) {
        const VRect rect{y, 0, y + 1, cache.width};
        // The layout is given in bits: 100 pixels at 2 bytes make a row of 1600 bits, with 16 bits
        // from pixel to pixel and a depth of 16.
        const PixelMemoryDesc memory{row.data(), cache.width * hostBytes * 8, hostBytes * 8, 0, hostBytes * 8};
        VRect wrote{};
        if (const OSErr result = record.channelPortProcs->readPixelsProc(channel.port, nullptr, &rect, &memory, &wrote)) {
            LUMAK_LOG_ERROR(result);
            return result;
        }
        SamplesTo8(row.data(), cache.GetLayerMaskData(y), static_cast<size_t>(cache.width), hostBytes);
    }
    return 0;
}

bool IsRGBMode(int mode)
{
    return mode == plugInModeRGBColor || mode == plugInModeRGB48 || mode == plugInModeRGB96;
}

uint8_t LUTLevel(int level)
{
    // Spreads the levels evenly over 0..255, rounded to nearest: level 0 gives 0 and the last
    // level 255.
    return static_cast<uint8_t>(std::trunc(level * 255.0 / (LumakPSImageCache::kDisplayLUTLevels - 1) + 0.5));
}

// Fills the display table through the host's monitor conversion; a failure on the way leaves the
// cache without a table and never fails the read.
void FillDisplayTable(LumakPSImageCache& cache, const FilterRecord& record)
{
    int levels = 0;
    uint8_t* table = cache.NewDisplayPixelsLUT(levels);
    if (!table)
        return;
    const void* suiteTable = nullptr;
    if (!record.sSPBasic ||
        record.sSPBasic->AcquireSuite(kPSColorSpaceSuite, kPSColorSpaceSuiteVersion1, &suiteTable) != 0 ||
        !suiteTable) {
        // The table is allocated but still unfilled here, so it is removed rather than left for a
        // reader to use.
        cache.DeleteDisplayPixelsLUT();
        return;
    }
    const auto* suite = static_cast<const PSColorSpaceSuite1*>(suiteTable);
    uint8_t* entry = table;
    // Red varies fastest, then green, then blue, three bytes an entry. With 4 levels, b=1, g=2,
    // r=3 lies at (16 + 8 + 3) * 3 = 81. LUTLevel uses the cache's constant, so the level count
    // returned with the table must agree with it.
    for (int b = 0; b < levels; ++b)
        for (int g = 0; g < levels; ++g)
            for (int r = 0; r < levels; ++r, entry += 3) {
                // The colour sits in components 1 to 3 and component 0 stays unused, which is why
                // the copy below starts at monitor[1].
                const PIColor8 colour = {0, LUTLevel(r), LUTLevel(g), LUTLevel(b)};
                PIColor8 monitor = {0, 0, 0, 0};
                if (suite->ConvertToMonitorRGB)
                    suite->ConvertToMonitorRGB(plugIncolorServicesRGBSpace, &colour, &monitor, 1);
                std::memcpy(entry, &monitor[1], 3);
            }
    record.sSPBasic->ReleaseSuite(kPSColorSpaceSuite, kPSColorSpaceSuiteVersion1);
}

int GetImageChecked(LumakPSImageCache& cache, FilterRecord& record)
{
    // Mode and plane count come first, since both the check against the host's planes and the size
    // of the cache depend on them.
    const int mode8 = EightBitMode(cache, record.imageMode);
    const int planes = CachePlanes(mode8);
    const int extra = record.inTransparencyMask == 1 ? 1 : 0;
    const bool withMask = HasSelectionCase(record.filterCase);
    const bool withLayerMask = cache.useLayerMask && HasShownLayerMask(record);
    // The host's planes must hold what the cache reads, or the tiles would be read past their end.
    if (planes + extra > record.planes || !record.advanceState) {
        LUMAK_LOG_ERROR(kLumakErrFailed);
        return kLumakErrFailed;
    }
    const int width = record.wholeSize.h, height = record.wholeSize.v;
    // The cache is created with 8-bit samples whatever the host's depth, so a 16-bit RGB image
    // still ends as 3 bytes a pixel plus any extra channel.
    if (const int result = cache.Create(mode8, width, height, 1, planes, extra, withMask, withLayerMask))
        return result;
    // Tiles write only the part of the mask inside the filter rectangle, so the rest must start
    // out as unselected.
    if (withMask)
        for (int row = 0; row < height; ++row)
            std::memset(cache.GetMask(row), 0, static_cast<size_t>(width));

    ImageReader reader(cache, record, withMask);
    if (const int result = ForEachTile(record, width, height, [&](const Tile& tile) { return reader.ReadTile(tile); }))
        return result;
    if (withLayerMask)
        if (const int result = ReadLayerMask(cache, record))
            return result;

    cache.SetICCProfile(record.iCCprofileData, record.iCCprofileSize > 0 ? static_cast<size_t>(record.iCCprofileSize) : 0);
    // The table converts RGB triples, so it is built only for a three-plane RGB image, and only
    // when the host offers displayPixels.
    if (record.displayPixels && IsRGBMode(record.imageMode) && planes == 3)
        FillDisplayTable(cache, record);
    return 0;
}

int SetImageChecked(const LumakPSImageCache& cache, FilterRecord& record)
{
    const int hostBytes = HostBytesPerChannel(record.imageMode);
    const int cacheBytes = cache.bytesPerChannel;
    // Equal depths are copied and 8-bit caches are widened; any other pairing, such as a 16-bit
    // cache for a 32-bit host, is refused.
    if (cacheBytes != hostBytes && cacheBytes != 1) {
        LUMAK_LOG_ERROR(kLumakErrUnsupported);
        return kLumakErrUnsupported;
    }
    const int channels = cache.planes + cache.extraChannels;
    if (channels > record.planes || !record.advanceState) {
        LUMAK_LOG_ERROR(kLumakErrFailed);
        return kLumakErrFailed;
    }
    return ForEachTile(record, cache.width, cache.height, [&](const Tile& tile) -> int {
        // The output request is set first, and advanceState then supplies the buffer for this
        // tile, which is filled before the walk asks for the next.
        record.outRect = ToRect16(tile);
        record.outLoPlane = 0;
        record.outHiPlane = static_cast<int16_t>(channels - 1);
        if (const OSErr result = record.advanceState()) {
            LUMAK_LOG_ERROR(result);
            return result;
        }
        const auto count = static_cast<size_t>(tile.right - tile.left) * static_cast<size_t>(channels);
        // A negative row size is raised to 0 before the cast, which would otherwise turn it into a
        // huge number and pass the test.
        if (!record.outData || static_cast<size_t>(std::max(record.outRowBytes, 0)) < count * static_cast<size_t>(hostBytes)) {
            LUMAK_LOG_ERROR(kLumakErrFailed);
            return kLumakErrFailed;
        }
        auto* to = static_cast<uint8_t*>(record.outData);
        for (int row = tile.top; row < tile.bottom; ++row, to += record.outRowBytes) {
            if (!cache.GetData(row)) {
                LUMAK_LOG_ERROR(kLumakErrFailed);
                return kLumakErrFailed;
            }
            const uint8_t* from = cache.GetData(row) + static_cast<size_t>(tile.left) * cache.pixelStride;
            // Samples of the same depth need no conversion, so the row is copied as bytes.
            if (cacheBytes == hostBytes)
                std::memcpy(to, from, count * static_cast<size_t>(hostBytes));
            else
                for (size_t i = 0; i < count; ++i)
                    SampleFrom8(from[i], to + i * static_cast<size_t>(hostBytes), hostBytes);
        }
        return 0;
    });
}

// The selection value of a document pixel: the cache's mask, everything where it has none.
uint8_t SelectionAt(const LumakPSImageCache& cache, int row, int column)
{
    // The document may reach beyond the cache, and pixels out there count as fully selected.
    if (row < 0 || row >= cache.height || column < 0 || column >= cache.width)
        return 255;
    const uint8_t* mask = cache.GetMask(row);
    return mask ? mask[column] : 255;
}

int SetSelectionChecked(const LumakPSImageCache* cache, PISelectionParams* params)
{
    if (!cache || !params || !params->documentInfo || !params->newChannel || !params->channelPortProcs ||
        !params->channelPortProcs->writeBasePixelsProc)
        return kLumakErrFailed;
    const VRect bounds = params->documentInfo->bounds;
    // A tile larger than the document would only make the buffer larger.
    const VPoint tileSize{std::min(params->newChannel->tileSize.v, bounds.bottom - bounds.top),
                          std::min(params->newChannel->tileSize.h, bounds.right - bounds.left)};
    // Besides empty documents this catches a zero tile size, with which the loops below would
    // never advance.
    if (tileSize.v <= 0 || tileSize.h <= 0)
        return kLumakErrFailed;
    std::vector<uint8_t> buffer(static_cast<size_t>(tileSize.v) * static_cast<size_t>(tileSize.h));
    // One 8-bit channel, described in bits: a tile 256 pixels wide has rows of 2048 bits.
    PixelMemoryDesc memory{buffer.data(), tileSize.h * 8, 8, 0, 8};
    for (int top = bounds.top; top < bounds.bottom; top += tileSize.v)
        for (int left = bounds.left; left < bounds.right; left += tileSize.h) {
            const VRect tile{top, left, std::min(top + tileSize.v, bounds.bottom),
                             std::min(left + tileSize.h, bounds.right)};
            // Document bounds need not start at 0, while mask rows do: with bounds.top at 50, row
            // 60 reads mask row 10. Buffer rows stay a full tile width apart even in a narrow edge
            // tile, because the memory layout is fixed for all tiles.
            for (int row = tile.top; row < tile.bottom; ++row)
                for (int column = tile.left; column < tile.right; ++column)
                    buffer[static_cast<size_t>(row - tile.top) * static_cast<size_t>(tileSize.h) +
                           static_cast<size_t>(column - tile.left)] =
                        SelectionAt(*cache, row - bounds.top, column - bounds.left);
            if (const OSErr result = params->channelPortProcs->writeBasePixelsProc(params->newChannel->port, &tile, &memory))
                return result;
        }
    return 0;
}

// Runs a transfer; an allocation failure answers `memoryFailure`, anything else that escapes -1.
template <typename Body>
int Guarded(int memoryFailure, Body&& body) noexcept
{
    // The function is noexcept, so anything escaping the body must be caught here, or the program
    // would terminate.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        LUMAK_LOG_ERROR(memoryFailure);
        return memoryFailure;
    } catch (...) {
        LUMAK_LOG_ERROR(kLumakErrFailed);
        return kLumakErrFailed;
    }
}

} // namespace

// A failure partway can leave the cache created but only partly filled, so its contents count only
// when the result is 0.
int LumakPSFilterIO::GetImage(LumakPSImageCache* cache, FilterRecord* record)
{
    if (!cache || !record) {
        LUMAK_LOG_ERROR(kLumakErrFailed);
        return kLumakErrFailed;
    }
    return Guarded(kLumakErrMemFull, [&] { return GetImageChecked(*cache, *record); });
}

// Tiles already handed to the host are not taken back when a later one fails.
int LumakPSFilterIO::SetImage(const LumakPSImageCache* cache, FilterRecord* record)
{
    if (!cache || !record) {
        LUMAK_LOG_ERROR(kLumakErrFailed);
        return kLumakErrFailed;
    }
    return Guarded(kLumakErrMemFull, [&] { return SetImageChecked(*cache, *record); });
}

int LumakPSFilterIO::SetSelection(const LumakPSImageCache* cache, PISelectionParams* params)
{
    // Null arguments are tested inside SetSelectionChecked, and running out of memory answers with
    // the same code as other failures.
    return Guarded(kLumakErrFailed, [&] { return SetSelectionChecked(cache, params); });
}
