#pragma once
// An image tile and up to 19 reduced copies of it, one per power of two, so that a texture layer
// can draw the copy whose scale matches the zoom. Every reduced level is made on first request
// directly from the top image (level 0), never from the level above, and is kept until it is
// marked out of date; an out-of-date level keeps its tile and is refilled on the next request.
//
// Levels are created and refilled under the mip map's own mutex, so that worker threads may ask
// for levels at the same time. A returned tile stays the mip map's; callers that read it while
// other threads may refill the same level serialise among themselves.

#include <array>
#include <memory>
#include <mutex>

#include "shared/LumakImageTile.h"

class LumakImageMipMap {
public:
    static constexpr int kLevelCount = 20;

    LumakImageMipMap() = default;
    // Derived mip maps are deleted through this class.
    virtual ~LumakImageMipMap() = default;
    LumakImageMipMap(const LumakImageMipMap&) = delete;
    LumakImageMipMap& operator=(const LumakImageMipMap&) = delete;

    // Level 0 becomes a clone of `image`: sharing its storage when the image reads attached
    // storage, else with a copy of its own bands. Other levels go out of date. 0; 1005 for a null
    // image; 1002 when the tile cannot be made; the clone's code (the previous top, if any, then
    // stays). Each failure is logged.
    int Init(LumakImageTile* image);
    // Clones `image` into the existing level-0 tile (Init without one) and marks the other levels
    // out of date; they are refilled at the new size. 0; 1005 for a null image; the clone's code.
    int ReplaceTopLevelImage(LumakImageTile* image);
    // The top image's pixels changed in place: every reduced level is refilled on its next request.
    void TopLevelChanged();

    // The level's current tile, built or refilled when needed; null (logged) for a level outside
    // 0..19 (1005), before a top image exists (1016), for a level without pixels (1003), or when
    // its tile cannot be made or filled.
    virtual LumakImageTile* GetImageAtLevel(int level);
    // The level LumakUtils::magToLevel gives for `magnification`.
    LumakImageTile* GetBestImageForMag(float magnification);
    // Marks a reduced level out of date, keeping its tile; level 0 is the image itself and stays.
    // 0; 1005 (logged) outside 0..19.
    int ReleaseImageAtLevel(int level);
    // Marks every reduced level that has a tile out of date and rebuilds it at once. 0; 1002
    // (logged) at the first level that cannot be rebuilt.
    int Refresh();

protected:
    // Builds or refills a reduced level from the top image; the caller holds mutex_.
    LumakImageTile* levelLocked(int level);

    std::array<std::unique_ptr<LumakImageTile>, kLevelCount> levels_;
    std::array<bool, kLevelCount> valid_{};
    std::mutex mutex_;

private:
    int initLocked(LumakImageTile& image);
    void markReducedLevelsOutOfDate();
};
