#pragma once
// One image in the host's own terms, cut into bands of 256 rows, with optional selection-mask
// and layer-mask planes, the image's ICC profile and a display lookup table.
//
// Caches travel between the plug-in modules of one process by address (inside scripting events),
// and the receiving module works on them with its own copy of this code. The layout is therefore
// a binary contract: plain fields, no virtual functions, offsets fixed by the assertions at the
// end. Every band, the profile and the table are process-wide memory blocks (platform/
// MemoryBlock.h), so any module can size and free what another allocated.
//
// Not thread-safe: caches are created, referenced and released on the main thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "pluginapi/PITypes.h"

class LumakPSImageCache {
public:
    static constexpr int kMaxBands = 128;
    static constexpr int kBandRows = 256;
    static constexpr int kMaxRows = kMaxBands * kBandRows;
    // Colour planes a pixel may have; keeps every size computation far inside 64 bits.
    static constexpr int kMaxPlanes = 64;
    // Levels per channel of the display lookup table.
    static constexpr int kDisplayLUTLevels = 64;
    // Kind under which live caches are registered with the process (platform/LiveObjects.h).
    static constexpr uint32_t kLiveObjectKind = PI_FOURCC('P', 'S', 'I', 'C');

    // refCount 1, no bands. Without colour the cache never keeps a profile or a display table.
    LumakPSImageCache(int id, bool withColour);
    // Frees everything (Dealloc).
    ~LumakPSImageCache();
    LumakPSImageCache(const LumakPSImageCache&) = delete;
    LumakPSImageCache& operator=(const LumakPSImageCache&) = delete;

    // The cache at `address` when it is a live cache made by any module of this process, else
    // null: the one way to accept an address that arrives inside an event.
    static LumakPSImageCache* FromAddress(uint64_t address);

    // Drops the holder's reference (deleting the cache at 0) and sets the holder to null.
    static void Release(LumakPSImageCache*& holder);

    // Gives the cache this geometry: 0 (contents kept when the geometry and planes are already
    // these), 1005 (logged, cache unchanged) for a width or height below 1, more than kMaxRows
    // rows, a depth other than 1, 2 or 4 bytes, planes outside 1..kMaxPlanes or extra channels
    // other than 0 or 1, or -108 when a block cannot be had (1002 logged; the cache then holds no
    // bands). New bands are not cleared.
    int Create(int mode, int width, int height, int bytesPerChannel, int planes, int extraChannels,
               int withMask, int withLayerMask);

    // This cache becomes the blend of `a` (weight `percent`, 0..100) and `b`; `b` null at 100 %
    // copies `a`. 0, the failure of the geometry Create, or -1 when a source is missing or has
    // missing bands, `b` differs from `a` in width, height, depth or planes, the depth is not 1
    // or 2 bytes, `percent` is outside 0..100, or a source is this cache.
    int Create(const LumakPSImageCache* a, const LumakPSImageCache* b, int percent);

    // Address of a row, or null for a row outside the image or whose band is missing.
    uint8_t* GetData(int row) const;
    uint8_t* GetMask(int row) const;
    uint8_t* GetLayerMaskData(int row) const;

    // The host mode of the same colour model at 8 bits per channel.
    int Get8BitImageMode() const;

    // The display table (3 × 64^planes bytes), allocated when there is none; null for a cache
    // without colour, planes outside 1..4, or when it cannot be allocated. `levels` becomes 64
    // unless the cache keeps no table.
    uint8_t* NewDisplayPixelsLUT(int& levels);
    // The table or null; `levels` becomes 64 unless the cache keeps no table.
    uint8_t* GetDisplayPixelsLUT(int& levels) const;
    void DeleteDisplayPixelsLUT();

    // Replaces the profile by a copy of the first `length` bytes of the handle; a null handle or
    // zero length leaves no profile. A length beyond the handle's size is refused (1005 logged,
    // old profile kept). Nothing for a cache without colour.
    void SetICCProfile(Handle handle, size_t length);
    // The profile bytes and their length, or null and 0.
    const uint8_t* GetICCProfile(size_t& length) const;

    // Frees every band, the profile and the table; the geometry stays.
    void Dealloc();

    // Bytes of all bands of this cache, and of every live cache this module constructed.
    uint64_t GetCacheSize() const;
    static uint64_t GetTotalCacheSize();
    // Number of samples of the pixel plane.
    uint64_t GetDataCount() const;

    // Only for 2 bytes per channel: layer-mask samples from the full 0..65535 range to the host's
    // 0..32768, and back.
    void ToPS16BitLayerMask();
    void ToFull16BitLayerMask();

    // Creates the cache (mode from planes and depth, no extra channel, no masks) and reads
    // `height` raw rows of rowBytes each. 0, the Create failure, 1016 for a file that cannot be
    // opened or 1003 for a short one (each logged).
    int LoadFromFile(const std::string& path, int width, int height, int planes, int bytesPerChannel);

    // The contract's fields, in its order. Whoever keeps a cache adds 1 to refCount.
    uint32_t refCount;
    uint8_t* pixelBands[kMaxBands];
    uint8_t* maskBands[kMaxBands];
    uint8_t* layerMaskBands[kMaxBands];
    int32_t status; // result of the last fill by the hidden image-transfer plug-in
    int32_t imageMode;
    int32_t width;
    int32_t height;
    int32_t bytesPerChannel;
    int32_t planes;
    uint64_t pixelStride; // (planes + extraChannels) × bytesPerChannel
    uint64_t rowBytes;    // pixelStride × width
    int32_t extraChannels;
    int32_t id;
    uint8_t useLayerMask;
    // Null: none yet; all bits set: this cache keeps none (the getters answer null then).
    uint8_t* iccProfile;
    uint8_t* displayPixelsLUT;

private:
    struct Geometry {
        int mode;
        int width;
        int height;
        int bytesPerChannel;
        int planes;
        int extraChannels;
    };

    static bool IsValid(const Geometry& geometry);
    bool hasGeometry(const Geometry& geometry, bool withMask, bool withLayerMask) const;
    void storeGeometry(const Geometry& geometry);
    bool allocateBands(bool withMask, bool withLayerMask);
    bool hasEveryPixelBand() const;
    bool canBlend(const LumakPSImageCache* a, const LumakPSImageCache* b, int percent) const;
    void blendPixels(const LumakPSImageCache& a, const LumakPSImageCache& b, int percent);
    void blendMasks(const LumakPSImageCache& a, const LumakPSImageCache& b, int percent);
    uint64_t layerMaskRowBytes() const;
    template <typename Convert>
    void convert16BitLayerMask(Convert convert);

    // The caches this module constructed (each module has its own list).
    static std::vector<LumakPSImageCache*> sCacheList;
};

static_assert(std::is_standard_layout_v<LumakPSImageCache>);
static_assert(!std::is_polymorphic_v<LumakPSImageCache>);
static_assert(sizeof(LumakPSImageCache) == 3152);
static_assert(offsetof(LumakPSImageCache, refCount) == 0);
static_assert(offsetof(LumakPSImageCache, pixelBands) == 8);
static_assert(offsetof(LumakPSImageCache, maskBands) == 1032);
static_assert(offsetof(LumakPSImageCache, layerMaskBands) == 2056);
static_assert(offsetof(LumakPSImageCache, status) == 3080);
static_assert(offsetof(LumakPSImageCache, imageMode) == 3084);
static_assert(offsetof(LumakPSImageCache, width) == 3088);
static_assert(offsetof(LumakPSImageCache, height) == 3092);
static_assert(offsetof(LumakPSImageCache, bytesPerChannel) == 3096);
static_assert(offsetof(LumakPSImageCache, planes) == 3100);
static_assert(offsetof(LumakPSImageCache, pixelStride) == 3104);
static_assert(offsetof(LumakPSImageCache, rowBytes) == 3112);
static_assert(offsetof(LumakPSImageCache, extraChannels) == 3120);
static_assert(offsetof(LumakPSImageCache, id) == 3124);
static_assert(offsetof(LumakPSImageCache, useLayerMask) == 3128);
static_assert(offsetof(LumakPSImageCache, iccProfile) == 3136);
static_assert(offsetof(LumakPSImageCache, displayPixelsLUT) == 3144);
