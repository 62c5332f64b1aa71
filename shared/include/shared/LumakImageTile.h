#pragma once
// The working pixel buffer over a scene. A tile either owns its pixels, in bands of at most 256
// rows from the memory allocator, or reads and writes through attached storage: the bands of
// another tile, a parent tile, an image cache or a memory object. Every pixel access goes through
// bits(row), which hides where a row lives and answers null for a row the storage does not hold.
//
// A tile belongs to one thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/LumakScene.h"

class LumakMemoryObject;
class LumakPSImageCache;

enum LumakCloneMode : int {
    kCloneIntoExisting = 0, // copy the pixels into the storage the tile already has
    kCloneCopy = 1,         // own storage with a copy of the pixels
    kCloneShare = 2,        // refer to the source's storage, copying nothing
};

class LumakImageTile {
public:
    static constexpr int kBandRows = 256;

    LumakImageTile() = default;
    virtual ~LumakImageTile();
    LumakImageTile(const LumakImageTile&) = delete;
    LumakImageTile& operator=(const LumakImageTile&) = delete;

    // The row's first byte (0 = the scene's first pixel row), or null when no storage holds it.
    virtual uint8_t* bits(int row);

    // Pixel extents of the scene.
    int pixelWidth() const { return scene.pixelWidth(); }
    int rowCount() const { return scene.pixelHeight(); }

    // Sets the format from the scene's pixel width, then alloc(). 1005 (logged, format unchanged)
    // for a depth other than 1, 2 or 4 bytes, no plane, or a row longer than an int.
    int alloc(int bytesPerChannel, int planes);
    // Gives back the present storage and allocates own bands for the scene's rows. 0; 1005 for a
    // negative extent or a row longer than an int; 1002 when a band cannot be had, the bands
    // obtained before it being given back (each logged).
    int alloc();
    // Gives back every storage; scene and format stay. 0.
    int dealloc();
    // Resets scene and format; gives back any storage still held.
    void clear();

    // The tile then reads its rows from `cache` (one reference held; the same cache again keeps
    // the count unchanged). Null detaches the cache.
    void attachImageCache(LumakPSImageCache* cache);
    // The tile then reads its rows from `object` (one reference held), giving back the object
    // held before. Null detaches.
    void attachMemoryObject(LumakMemoryObject* object);
    // The tile then reads the parent's rows, without ownership. 1005 (logged) when the parent
    // reaches back to this tile.
    int attachParent(LumakImageTile* parent);

    // True when the pixels come through storage attached to the tile rather than own bands.
    bool hasAttachedStorage() const;

    // Copies the source's scene and format, then by mode (LumakCloneMode; any other value copies
    // the geometry only). 0; 1002 when own storage cannot be had; 1003 when a source row cannot be
    // read or, into existing storage, when that storage cannot hold the source's rows (the tile
    // is then left unchanged). Each failure is logged.
    int clone(LumakImageTile& source, int mode);

    // A new tile with own storage over the overlap of this tile's scene and `region`, holding its
    // pixels; null when there is no overlap or on failure (logged).
    std::unique_ptr<LumakImageTile> subTile(const LumakScene& region);
    // Copies the overlap into the top-left of `destination`. 0; 1005 (logged) when there is no
    // overlap, the overlap has more pixels either way than the destination, or the pixel layouts
    // differ; 1003 (logged) when a row cannot be had.
    int subTile(const LumakScene& region, LumakImageTile& destination);

    // Every byte of every row set to the value.
    void fill(uint8_t value);
    void zero() { fill(0); }
    // 255, 65535 or 4294967295 by the channel size; 0 for another size.
    uint32_t getPixMaxVal() const;
    // 16-bit samples halved; nothing at other depths. 0.
    int halfDynamicRange();
    // 16-bit samples doubled, saturating; 1005 (logged) for more than one plane, else 0.
    int doubleDynamicRange();
    // On a little-endian machine the bytes of every 16-bit sample swapped, then halved when
    // asked. 0.
    int endianSwap(bool halve);
    // Reads rowBytes bytes into each row from a raw file, allocating own storage when the tile has
    // none. 0; -1 when the file cannot be opened or is shorter than rows × rowBytes (nothing is
    // changed then), or the alloc failure (each logged).
    int loadFromFile(const std::string& path);

    LumakScene scene;
    int32_t planes = 0;
    int32_t rowBytes = 0;        // planes × bytesPerChannel × pixel width
    int32_t stride = 0;          // bytes per pixel: planes × bytesPerChannel
    int32_t bytesPerChannel = 0; // 1, 2 or 4
    bool hasAlpha = false;       // the last plane is the image's transparency channel

private:
    // A set of bands and the layout they were made for, which bounds the rows they can give.
    struct Bands {
        std::vector<uint8_t*> bands;
        int32_t rows = 0;
        int64_t rowBytes = 0;
        uint8_t* row(int row, int64_t currentRowBytes) const;
        bool holds(int rows, int64_t rowBytes) const;
    };

    class ScopedMapping;

    void freeOwnBands();
    void releaseMemoryObject();
    void copyFormat(const LumakImageTile& source);
    void share(LumakImageTile& source);
    // Whether the storage the tile has holds rows × rowBytes.
    bool storageHolds(int rows, int64_t rowBytes, bool countShared) const;
    bool reaches(const LumakImageTile* tile) const;
    // Copies the source's rows into this tile's storage; false when a row is missing.
    bool copyRowsFrom(LumakImageTile& source);
    int cloneIntoExisting(LumakImageTile& source);
    int cloneCopy(LumakImageTile& source);
    // Calls `work(row, rowLength)` for every row of the scene that storage holds.
    template <class Work>
    void forEachRow(Work work);
    template <class Transform>
    void transform16BitSamples(Transform transform);

    Bands own_;
    Bands shared_;
    LumakImageTile* parent_ = nullptr;
    LumakPSImageCache* cache_ = nullptr;
    LumakMemoryObject* memoryObject_ = nullptr;
    uint8_t* mappedBase_ = nullptr;
};
