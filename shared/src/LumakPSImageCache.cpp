/*
 * Keeps an image in memory as bands of rows, with optional mask and layer mask bands, an ICC
 * profile and a display table beside the pixels. Create settles the geometry and allocates the
 * bands; the row getters then turn a row number into an address, and blending, file loading and
 * layer mask conversion work through them. A cache is entered both in this module's list and in a
 * platform registry, so that an address can be checked and memory totalled even when another
 * module destroys a cache. Create with an unchanged geometry keeps the old contents, so callers
 * must fill the rows anew.
 */
#include "shared/LumakPSImageCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/Handle.h"
#include "platform/LiveObjects.h"
#include "platform/MemoryBlock.h"
#include "shared/LumakErrors.h"
#include "shared/LumakMemoryBlock.h"
#include "shared/LumakResultCodes.h"

std::vector<LumakPSImageCache*> LumakPSImageCache::sCacheList;

namespace {

// The value of a profile or table slot of a cache that keeps none.
uint8_t* KeepsNoneMarker()
{
    // Null already means a slot that is kept but still empty, so "keeps none" needs an address of
    // its own that no block can have.
    return reinterpret_cast<uint8_t*>(~uintptr_t{0});
}

bool KeepsNone(const uint8_t* slot)
{
    return slot == KeepsNoneMarker();
}

int BandCount(int height)
{
    // Rounds up: one row more than a full band takes a second band.
    return (height + LumakPSImageCache::kBandRows - 1) / LumakPSImageCache::kBandRows;
}

// A block any module can free, refused (1002 logged) when the headroom would not remain after it.
uint8_t* NewCacheBlock(uint64_t size)
{
    // Where size_t has 32 bits the cast would cut a larger size short, so such a size is refused
    // first.
    void* block = size <= SIZE_MAX ? plat::NewBlock(static_cast<size_t>(size)) : nullptr;
    if (block && !LumakMemoryBlock::HeadroomRemains()) {
        plat::DisposeBlock(block);
        block = nullptr;
    }
    if (!block)
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
    return static_cast<uint8_t*>(block);
}

void FreeBlock(uint8_t*& block)
{
    plat::DisposeBlock(block);
    block = nullptr;
}

// A slot that keeps none stays so.
void FreeOptionalBlock(uint8_t*& slot)
{
    if (!KeepsNone(slot))
        FreeBlock(slot);
}

void FreeBands(uint8_t* (&bands)[LumakPSImageCache::kMaxBands])
{
    // Visits all slots whatever the height, so a half-finished allocation is cleaned up as well.
    for (uint8_t*& band : bands)
        FreeBlock(band);
}

uint64_t BandBytes(uint8_t* const (&bands)[LumakPSImageCache::kMaxBands])
{
    uint64_t total = 0;
    for (const uint8_t* band : bands)
        total += plat::BlockSize(band);
    return total;
}

uint8_t* RowInBands(uint8_t* const (&bands)[LumakPSImageCache::kMaxBands], int row, int height,
                    uint64_t rowLength)
{
    // Null covers both a row out of range and a band that was not allocated, which is how callers
    // recognise an absent mask.
    if (row < 0 || row >= height || row >= LumakPSImageCache::kMaxRows)
        return nullptr;
    uint8_t* band = bands[row / LumakPSImageCache::kBandRows];
    return band ? band + static_cast<uint64_t>(row % LumakPSImageCache::kBandRows) * rowLength : nullptr;
}

// Copies without disturbing a lock the handle's owner holds: locks do not nest.
void CopyFromHandle(Handle handle, uint8_t* destination, size_t length)
{
    const bool wasLocked = plat::IsHandleLocked(handle);
    std::memcpy(destination, plat::LockHandle(handle), length);
    if (!wasLocked)
        plat::UnlockHandle(handle);
}

// The host's mode for raw files of this many planes and bytes per channel; 0 when there is none.
int RawFileMode(int planes, int bytesPerChannel)
{
    // The modes pair up as in Get8BitImageMode: 10 goes with 1, 11 with 3 and 13 with 4.
    const bool sixteenBit = bytesPerChannel == 2;
    switch (planes) {
    case 1:
        return sixteenBit ? 10 : 1;
    case 3:
        return sixteenBit ? 11 : 3;
    case 4:
        return sixteenBit ? 13 : 4;
    default:
        return 0;
    }
}

// Weighted by the sources' transparency, so that a transparent pixel lends no colour. `Wide` holds
// sample × 65536 × full alpha exactly.
template <typename Sample, typename Wide>
void BlendPixelRows(const LumakPSImageCache& out, const LumakPSImageCache& a,
                    const LumakPSImageCache& b, int percent)
{
    constexpr Wide kOpaque = sizeof(Sample) == 1 ? 255 : 32768;
    // Weights are in 65536ths. At 30 % weightA is 19660, rounded down; taking weightB as the
    // remainder, 45876, keeps their sum exactly 65536.
    const Wide weightA = static_cast<Wide>(percent) * 65536 / 100;
    const Wide weightB = 65536 - weightA;
    const int planes = out.planes;
    // Strides are stored in bytes but the pointers step in samples. Each cache needs its own,
    // because one source may have an extra channel that the other lacks.
    const uint64_t strideA = a.pixelStride / sizeof(Sample);
    const uint64_t strideB = b.pixelStride / sizeof(Sample);
    const uint64_t strideOut = out.pixelStride / sizeof(Sample);
    for (int row = 0; row < out.height; ++row) {
        auto* pixelA = reinterpret_cast<const Sample*>(a.GetData(row));
        auto* pixelB = reinterpret_cast<const Sample*>(b.GetData(row));
        auto* pixelOut = reinterpret_cast<Sample*>(out.GetData(row));
        for (int x = 0; x < out.width; ++x, pixelA += strideA, pixelB += strideB, pixelOut += strideOut) {
            const Wide alphaA = a.extraChannels > 0 ? pixelA[planes] : kOpaque;
            const Wide alphaB = b.extraChannels > 0 ? pixelB[planes] : kOpaque;
            // At 25 % with A opaque and B transparent in 8 bits, sum is 16384 × 255 + 0, so the
            // colour comes wholly from A and the blended alpha is 63.
            const Wide sum = weightA * alphaA + weightB * alphaB;
            // Where both weighted alphas are 0, weights of 1 and 1 over 2 give the plain average
            // and avoid a division by zero: 10 and 20 become 15.
            const Wide kA = sum ? weightA * alphaA : 1;
            const Wide kB = sum ? weightB * alphaB : 1;
            const Wide divisor = sum ? sum : 2;
            // The largest 8-bit total, 255 × 255 × 65536 = 4261478400, still fits the 32-bit Wide.
            for (int plane = 0; plane < planes; ++plane)
                pixelOut[plane] = static_cast<Sample>((pixelB[plane] * kB + pixelA[plane] * kA) / divisor);
            if (out.extraChannels > 0)
                pixelOut[planes] = static_cast<Sample>(sum >> 16);
        }
    }
}

// A missing source row counts as `missing` throughout. `scale` is 257 for 8-bit samples (so that
// 100 % gives the first source back exactly) and 256 for 16-bit ones.
template <typename Sample>
void BlendMaskRow(uint8_t* out, const uint8_t* a, const uint8_t* b, int percent, int count,
                  uint32_t scale, uint32_t missing)
{
    // For 8 bits at 50 % the weight is 128 of 257, so 200 over 100 gives (100 × 129 + 200 × 128)
    // >> 8 = 150. At 0 % the second source comes back exactly.
    const uint32_t weight = static_cast<uint32_t>(percent) * scale / 100;
    auto* samplesOut = reinterpret_cast<Sample*>(out);
    auto* samplesA = reinterpret_cast<const Sample*>(a);
    auto* samplesB = reinterpret_cast<const Sample*>(b);
    for (int i = 0; i < count; ++i) {
        const uint32_t valueA = samplesA ? samplesA[i] : missing;
        const uint32_t valueB = samplesB ? samplesB[i] : missing;
        samplesOut[i] = static_cast<Sample>((valueB * (scale - weight) + valueA * weight) >> 8);
    }
}

void Blend8Bit(uint8_t* out, const uint8_t* a, const uint8_t* b, int percent, int count)
{
    BlendMaskRow<uint8_t>(out, a, b, percent, count, 257, 255);
}

void Blend16BitLayerMask(uint8_t* out, const uint8_t* a, const uint8_t* b, int percent, int count)
{
    BlendMaskRow<uint16_t>(out, a, b, percent, count, 256, 32768);
}

} // namespace

// A new cache holds one reference for its creator and has no bands yet. Without colour both
// optional slots get the marker, which the methods here do not overwrite.
LumakPSImageCache::LumakPSImageCache(int id, bool withColour)
    : refCount(1), pixelBands{}, maskBands{}, layerMaskBands{}, status(0), imageMode(0), width(0),
      height(0), bytesPerChannel(0), planes(0), pixelStride(0), rowBytes(0), extraChannels(0),
      id(id), useLayerMask(1), iccProfile(withColour ? nullptr : KeepsNoneMarker()),
      displayPixelsLUT(withColour ? nullptr : KeepsNoneMarker())
{
    // An entry at this address is stale: its cache was destroyed by another module.
    std::erase(sCacheList, this);
    sCacheList.push_back(this);
    try {
        // The list's address tells the registry which module made the cache; GetTotalCacheSize
        // asks with the same address.
        plat::RegisterLiveObject(kLiveObjectKind, this, &sCacheList);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the entry must be taken back
        // here or it would dangle.
        sCacheList.pop_back();
        throw;
    }
}

LumakPSImageCache::~LumakPSImageCache()
{
    Dealloc();
    plat::UnregisterLiveObject(kLiveObjectKind, this);
    std::erase(sCacheList, this);
}

LumakPSImageCache* LumakPSImageCache::FromAddress(uint64_t address)
{
    auto* candidate = reinterpret_cast<LumakPSImageCache*>(static_cast<uintptr_t>(address));
    // The address may be stale, so nothing here reads through it; only the registry decides.
    return candidate && plat::IsLiveObject(kLiveObjectKind, candidate) ? candidate : nullptr;
}

void LumakPSImageCache::Release(LumakPSImageCache*& holder)
{
    if (holder && --holder->refCount == 0)
        delete holder;
    holder = nullptr;
}

int LumakPSImageCache::Create(int mode, int width, int height, int bytesPerChannel, int planes,
                              int extraChannels, int withMask, int withLayerMask)
{
    const Geometry geometry{mode, width, height, bytesPerChannel, planes, extraChannels};
    // Checked before anything is freed, so a bad parameter leaves the old image intact.
    if (!IsValid(geometry)) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    if (hasGeometry(geometry, withMask > 0, withLayerMask > 0))
        return kLumakNoErr;
    // This also drops the ICC profile and the display table, so both must be set again after a
    // change of geometry. Memory is released before the new bands are requested, which keeps the
    // peak low but means that the old image is gone if they fail.
    Dealloc();
    storeGeometry(geometry);
    if (!allocateBands(withMask > 0, withLayerMask > 0)) {
        // Partial bands would pass for a complete cache with the next Create of this geometry.
        Dealloc();
        return kLumakErrMemFull;
    }
    return kLumakNoErr;
}

bool LumakPSImageCache::IsValid(const Geometry& geometry)
{
    const int depth = geometry.bytesPerChannel;
    // Height is capped because the band slots are a fixed array; width has no such limit. The mode
    // is not checked, and four bytes per channel pass here although canBlend refuses them.
    return geometry.width > 0 && geometry.height > 0 && geometry.height <= kMaxRows &&
           (depth == 1 || depth == 2 || depth == 4) && geometry.planes > 0 &&
           geometry.planes <= kMaxPlanes && (geometry.extraChannels == 0 || geometry.extraChannels == 1);
}

bool LumakPSImageCache::hasGeometry(const Geometry& geometry, bool withMask, bool withLayerMask) const
{
    // The first band can stand for all of them because Create frees everything when any allocation
    // fails.
    return pixelBands[0] && imageMode == geometry.mode && width == geometry.width &&
           height == geometry.height && bytesPerChannel == geometry.bytesPerChannel &&
           planes == geometry.planes && extraChannels == geometry.extraChannels &&
           (maskBands[0] != nullptr) == withMask && (layerMaskBands[0] != nullptr) == withLayerMask;
}

void LumakPSImageCache::storeGeometry(const Geometry& geometry)
{
    imageMode = geometry.mode;
    width = geometry.width;
    height = geometry.height;
    bytesPerChannel = geometry.bytesPerChannel;
    planes = geometry.planes;
    extraChannels = geometry.extraChannels;
    // Three planes and one extra channel at 2 bytes give a stride of 8, so a width of 100 takes
    // 800 bytes per row. Widening before the product keeps a large image from overflowing int.
    pixelStride = static_cast<uint64_t>(planes + extraChannels) * static_cast<uint64_t>(bytesPerChannel);
    rowBytes = pixelStride * static_cast<uint64_t>(width);
}

bool LumakPSImageCache::allocateBands(bool withMask, bool withLayerMask)
{
    for (int band = 0; band < BandCount(height); ++band) {
        // The last band gets just the rows left over, not a full band.
        const auto rows = static_cast<uint64_t>(std::min(kBandRows, height - band * kBandRows));
        if (!(pixelBands[band] = NewCacheBlock(rows * rowBytes)))
            return false;
        // The mask has one byte per pixel at any depth, whereas the layer mask follows the image's
        // depth. Earlier blocks stay in place on failure, and Create frees them.
        if (withMask && !(maskBands[band] = NewCacheBlock(rows * static_cast<uint64_t>(width))))
            return false;
        if (withLayerMask && !(layerMaskBands[band] = NewCacheBlock(rows * layerMaskRowBytes())))
            return false;
    }
    return true;
}

uint64_t LumakPSImageCache::layerMaskRowBytes() const
{
    return static_cast<uint64_t>(bytesPerChannel) * static_cast<uint64_t>(width);
}

int LumakPSImageCache::Create(const LumakPSImageCache* a, const LumakPSImageCache* b, int percent)
{
    // At 100 % the second source has no weight, so the first may take its place. A null first
    // source, or a percentage above 100, is still refused by canBlend.
    if (!b && percent >= 100)
        b = a;
    if (!canBlend(a, b, percent))
        return kLumakErrFailed;
    // The result gets an extra channel or mask if either source has one; the blend then counts the
    // source without it as opaque or as full mask.
    const int result = Create(a->imageMode, a->width, a->height, a->bytesPerChannel, a->planes,
                              a->extraChannels > 0 || b->extraChannels > 0,
                              a->maskBands[0] || b->maskBands[0],
                              a->layerMaskBands[0] || b->layerMaskBands[0]);
    if (result != kLumakNoErr)
        return result;
    blendPixels(*a, *b, percent);
    blendMasks(*a, *b, percent);
    return kLumakNoErr;
}

// Sources of another geometry would be read past their rows; a source that is this cache would be
// freed by the Create that precedes the blend.
bool LumakPSImageCache::canBlend(const LumakPSImageCache* a, const LumakPSImageCache* b, int percent) const
{
    if (!a || !b || a == this || b == this || percent < 0 || percent > 100)
        return false;
    // Blending is written for one and two bytes per channel only.
    if (a->bytesPerChannel != 1 && a->bytesPerChannel != 2)
        return false;
    // Mode, extra channels and masks may differ: the result takes its mode from the first source
    // and copes with channels or masks present in only one.
    if (b->width != a->width || b->height != a->height || b->bytesPerChannel != a->bytesPerChannel ||
        b->planes != a->planes)
        return false;
    return a->hasEveryPixelBand() && b->hasEveryPixelBand();
}

bool LumakPSImageCache::hasEveryPixelBand() const
{
    // A cache not yet created has height 0, and a test over no bands would pass. The upper limit
    // keeps the scan inside the band array.
    if (width < 1 || height < 1 || height > kMaxRows)
        return false;
    return std::all_of(pixelBands, pixelBands + BandCount(height), [](const uint8_t* band) { return band != nullptr; });
}

void LumakPSImageCache::blendPixels(const LumakPSImageCache& a, const LumakPSImageCache& b, int percent)
{
    // 8-bit totals fit 32 bits, while 16-bit samples times 16-bit alphas and weights need 64.
    if (bytesPerChannel == 1)
        BlendPixelRows<uint8_t, uint32_t>(*this, a, b, percent);
    else
        BlendPixelRows<uint16_t, uint64_t>(*this, a, b, percent);
}

void LumakPSImageCache::blendMasks(const LumakPSImageCache& a, const LumakPSImageCache& b, int percent)
{
    // Only the layer mask changes routine with the depth, because the ordinary mask stays 8-bit.
    const auto blendLayerMask = bytesPerChannel == 1 ? Blend8Bit : Blend16BitLayerMask;
    for (int row = 0; row < height; ++row) {
        if (uint8_t* mask = GetMask(row))
            Blend8Bit(mask, a.GetMask(row), b.GetMask(row), percent, width);
        if (uint8_t* layerMask = GetLayerMaskData(row))
            blendLayerMask(layerMask, a.GetLayerMaskData(row), b.GetLayerMaskData(row), percent, width);
    }
}

uint8_t* LumakPSImageCache::GetData(int row) const
{
    return RowInBands(pixelBands, row, height, rowBytes);
}

uint8_t* LumakPSImageCache::GetMask(int row) const
{
    return RowInBands(maskBands, row, height, static_cast<uint64_t>(width));
}

uint8_t* LumakPSImageCache::GetLayerMaskData(int row) const
{
    return RowInBands(layerMaskBands, row, height, layerMaskRowBytes());
}

int LumakPSImageCache::Get8BitImageMode() const
{
    // Modes not listed come back unchanged. The mapping cannot be reversed, since 11 and 16 both
    // give 3.
    switch (imageMode) {
    case 10:
    case 17:
        return 1;
    case 11:
    case 16:
        return 3;
    case 12:
        return 9;
    case 13:
        return 4;
    case 15:
        return 8;
    default:
        return imageMode;
    }
}

// Makes the table on first use and returns the same one until it is deleted or the cache
// deallocated. Test the pointer, not levels: levels is set before an allocation that may fail, and
// left alone by a cache that keeps no table.
uint8_t* LumakPSImageCache::NewDisplayPixelsLUT(int& levels)
{
    if (KeepsNone(displayPixelsLUT))
        return nullptr;
    levels = kDisplayLUTLevels;
    if (displayPixelsLUT)
        return displayPixelsLUT;
    // 3 × 64^planes bytes: beyond four planes the table would not fit in memory.
    if (planes < 1 || planes > 4) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return nullptr;
    }
    // 64^planes is 2^(6 × planes), hence the shift: three planes take 3 << 18 = 786432 bytes.
    displayPixelsLUT = NewCacheBlock(uint64_t{3} << (6 * planes));
    return displayPixelsLUT;
}

// Unlike NewDisplayPixelsLUT this allocates nothing, so null can also mean that the table has not
// been made yet.
uint8_t* LumakPSImageCache::GetDisplayPixelsLUT(int& levels) const
{
    if (KeepsNone(displayPixelsLUT))
        return nullptr;
    levels = kDisplayLUTLevels;
    return displayPixelsLUT;
}

void LumakPSImageCache::DeleteDisplayPixelsLUT()
{
    FreeOptionalBlock(displayPixelsLUT);
}

void LumakPSImageCache::SetICCProfile(Handle handle, size_t length)
{
    if (KeepsNone(iccProfile))
        return;
    const bool given = handle && length > 0;
    // A length beyond the handle would be read past its end; the old profile survives this
    // refusal.
    if (given && length > static_cast<uint64_t>(plat::HandleSize(handle))) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return;
    }
    // From here the old profile is gone: a null handle or zero length is the way to clear it, and
    // a failed copy also leaves none.
    FreeBlock(iccProfile);
    if (!given)
        return;
    uint8_t* copy = NewCacheBlock(length);
    if (!copy)
        return;
    CopyFromHandle(handle, copy, length);
    iccProfile = copy;
}

const uint8_t* LumakPSImageCache::GetICCProfile(size_t& length) const
{
    const bool hasProfile = iccProfile && !KeepsNone(iccProfile);
    // The length is not stored separately; it is the size of the block itself.
    length = hasProfile ? plat::BlockSize(iccProfile) : 0;
    return hasProfile ? iccProfile : nullptr;
}

// Leaves the geometry fields as they are. The missing first band is what makes the next Create
// allocate again, even for the same geometry.
void LumakPSImageCache::Dealloc()
{
    FreeBands(pixelBands);
    FreeBands(maskBands);
    FreeBands(layerMaskBands);
    FreeOptionalBlock(iccProfile);
    FreeOptionalBlock(displayPixelsLUT);
}

uint64_t LumakPSImageCache::GetCacheSize() const
{
    // Profile and display table are not counted.
    return BandBytes(pixelBands) + BandBytes(maskBands) + BandBytes(layerMaskBands);
}

uint64_t LumakPSImageCache::GetTotalCacheSize()
{
    // Another module may have destroyed a cache this one made: count only those still live as ours.
    std::erase_if(sCacheList, [](const LumakPSImageCache* cache) {
        // Must run before the sum, which reads through the pointers. Asking with our list also
        // rejects an address where another module has since made its own cache.
        return !plat::IsLiveObject(kLiveObjectKind, cache, &sCacheList);
    });
    uint64_t total = 0;
    for (const LumakPSImageCache* cache : sCacheList)
        total += cache->GetCacheSize();
    return total;
}

uint64_t LumakPSImageCache::GetDataCount() const
{
    // Keeps a cache that was never created, with 0 bytes per channel, from dividing by zero.
    // Otherwise extra channels count too: 100 × 50 with four channels gives 20000.
    if (bytesPerChannel < 1 || height < 1)
        return 0;
    return static_cast<uint64_t>(height) * rowBytes / static_cast<uint64_t>(bytesPerChannel);
}

template <typename Convert>
void LumakPSImageCache::convert16BitLayerMask(Convert convert)
{
    if (bytesPerChannel != 2)
        return;
    // Converts in place with no record of the current range, so running the same conversion twice
    // scales the samples twice.
    for (int row = 0; row < height; ++row) {
        auto* samples = reinterpret_cast<uint16_t*>(GetLayerMaskData(row));
        if (!samples)
            continue;
        for (int x = 0; x < width; ++x)
            samples[x] = static_cast<uint16_t>(convert(samples[x]));
    }
}

void LumakPSImageCache::ToPS16BitLayerMask()
{
    // Halves with rounding up, so 65535 becomes 32768 and 0 stays 0.
    convert16BitLayerMask([](uint32_t value) { return (value + 1) >> 1; });
}

// Samples above the host's 32768 would wrap; they saturate instead.
void LumakPSImageCache::ToFull16BitLayerMask()
{
    // 32768 gives 65535 and 16384 gives 32767, which ToPS16BitLayerMask turns back into 16384.
    // Even 65535 × 65535 fits 32 bits, so only the result needs the cap.
    convert16BitLayerMask([](uint32_t value) { return std::min<uint32_t>((value * 65535) >> 15, 65535); });
}

// The file is opened first, so that one that cannot be read leaves the cache as it was.
int LumakPSImageCache::LoadFromFile(const std::string& path, int width, int height, int planes,
                                    int bytesPerChannel)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        LUMAK_LOG_ERROR(kLumakErrPrerequisite);
        return kLumakErrPrerequisite;
    }
    const int result = Create(RawFileMode(planes, bytesPerChannel), width, height, bytesPerChannel,
                              planes, 0, 0, 0);
    if (result != kLumakNoErr)
        return result;
    for (int row = 0; row < height; ++row) {
        // Rows are read back to back with no header, planes interleaved as in memory. A file that
        // ends early leaves the rows read so far in an allocated cache and returns the error;
        // surplus bytes are ignored.
        if (std::fread(GetData(row), 1, rowBytes, file.get()) != rowBytes) {
            LUMAK_LOG_ERROR(kLumakErrUnavailable);
            return kLumakErrUnavailable;
        }
    }
    return kLumakNoErr;
}
