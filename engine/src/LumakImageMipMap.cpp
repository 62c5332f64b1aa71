/*
 * Keeps an image at several reduced sizes, making each from the top image when it is first asked
 * for. Init or ReplaceTopLevelImage fills level 0; GetImageAtLevel then returns a level, building
 * it through levelLocked if its valid_ flag is down. A change to the top image only lowers the
 * flags of the reduced levels, whose tiles stay for reuse. mutex_ guards levels_ and valid_, but
 * the returned tiles remain owned here and are used outside the lock.
 */
#include "engine/LumakImageMipMap.h"

#include <new>

#include "shared/LumakBlitter.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"
#include "shared/LumakUtils.h"

namespace {

bool IsLevel(int level)
{
    return level >= 0 && level < LumakImageMipMap::kLevelCount;
}

// Attached storage is shared; own bands are copied, so that the caller may give them back.
int CloneModeFor(const LumakImageTile& image)
{
    return image.hasAttachedStorage() ? kCloneShare : kCloneCopy;
}

// Whether the tile already has storage of the level's size and the top image's format.
bool HasLayout(LumakImageTile& tile, const LumakImageTile& top, int width, int height)
{
    return tile.pixelWidth() == width && tile.rowCount() == height && tile.planes == top.planes &&
           tile.bytesPerChannel == top.bytesPerChannel && tile.bits(0) != nullptr;
}

int Shape(LumakImageTile& tile, const LumakImageTile& top, int width, int height)
{
    // The scene starts at the origin with one unit per pixel, and is set before alloc, which is
    // passed no size.
    tile.scene = LumakScene(0.0f, 0.0f, float(width), float(height));
    tile.hasAlpha = top.hasAlpha;
    return tile.alloc(top.bytesPerChannel, top.planes);
}

} // namespace

int LumakImageMipMap::Init(LumakImageTile* image)
{
    if (!image) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    std::lock_guard lock(mutex_);
    return initLocked(*image);
}

int LumakImageMipMap::initLocked(LumakImageTile& image)
{
    // The clone is made aside and moved in only on success, so a failure leaves the earlier levels
    // as they were.
    std::unique_ptr<LumakImageTile> top(new (std::nothrow) LumakImageTile);
    if (!top) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
    const int result = top->clone(image, CloneModeFor(image));
    if (result != kLumakNoErr)
        return result;
    levels_[0] = std::move(top);
    valid_[0] = true;
    markReducedLevelsOutOfDate();
    return kLumakNoErr;
}

int LumakImageMipMap::ReplaceTopLevelImage(LumakImageTile* image)
{
    if (!image) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    std::lock_guard lock(mutex_);
    if (!levels_[0])
        return initLocked(*image);
    // Clones into the existing tile, so pointers to level 0 still refer to a live object; Init
    // instead destroys the old tile.
    const int result = levels_[0]->clone(*image, CloneModeFor(*image));
    if (result != kLumakNoErr)
        return result;
    markReducedLevelsOutOfDate();
    return kLumakNoErr;
}

// For callers that have altered the pixels of level 0 in place.
void LumakImageMipMap::TopLevelChanged()
{
    std::lock_guard lock(mutex_);
    markReducedLevelsOutOfDate();
}

void LumakImageMipMap::markReducedLevelsOutOfDate()
{
    for (int level = 1; level < kLevelCount; ++level)
        valid_[level] = false;
}

LumakImageTile* LumakImageMipMap::GetImageAtLevel(int level)
{
    if (!IsLevel(level)) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    return levelLocked(level);
}

LumakImageTile* LumakImageMipMap::levelLocked(int level)
{
    // The flag of level 0 is never lowered once set, so only reduced levels get past this point
    // after Init.
    if (levels_[level] && valid_[level])
        return levels_[level].get();
    LumakImageTile* top = levels_[0].get();
    if (!top) {
        LUMAK_LOG_ERROR(kLumakErrPrerequisite);
        return nullptr;
    }
    const float mag = LumakUtils::levelToMag(level);
    const int height = LumakScene::pixelExtent(top->scene.y, top->scene.height, mag);
    const int width = LumakScene::pixelExtent(top->scene.x, top->scene.width, mag);
    // The top image is too small for this level: an extent has shrunk to nothing.
    if (height <= 0 || width <= 0) {
        LumakErrors::LogEntry("LumakImageMipMap::GetImageAtLevel> Requesting a level (%d) beyond max image level\n",
                              level);
        LUMAK_LOG_ERROR(kLumakErrUnavailable);
        return nullptr;
    }

    // Holds a new tile until it is filled, so that an early return frees it and levels_ never
    // gains an empty one.
    std::unique_ptr<LumakImageTile> made;
    LumakImageTile* tile = levels_[level].get();
    if (!tile) {
        made.reset(new (std::nothrow) LumakImageTile);
        if (!made) {
            LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
            return nullptr;
        }
        tile = made.get();
    }
    // Storage is allocated only when the layout differs; a level that is merely out of date is
    // drawn over in place.
    if (!HasLayout(*tile, *top, width, height) && Shape(*tile, *top, width, height) != kLumakNoErr)
        return nullptr;

    // The top image's pixel extents, not its scene units, bound what is read of it.
    const VRect to{0, 0, height, width};
    const VRect from{0, 0, top->rowCount(), top->pixelWidth()};
    const int result = LumakBlitter::blit(kBlitBilinear, tile, top, to, from);
    if (result != kLumakNoErr) {
        LUMAK_LOG_ERROR(result);
        return nullptr;
    }
    if (made)
        levels_[level] = std::move(made);
    valid_[level] = true;
    return tile;
}

LumakImageTile* LumakImageMipMap::GetBestImageForMag(float magnification)
{
    return GetImageAtLevel(LumakUtils::magToLevel(magnification));
}

// Frees no memory: the tile stays, and its next request redraws it. Level 0 is accepted but left
// alone, as it cannot be rebuilt from another level.
int LumakImageMipMap::ReleaseImageAtLevel(int level)
{
    if (!IsLevel(level)) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    std::lock_guard lock(mutex_);
    if (level > 0)
        valid_[level] = false;
    return kLumakNoErr;
}

int LumakImageMipMap::Refresh()
{
    for (int level = 1; level < kLevelCount; ++level) {
        {
            // The lock ends with this block because GetImageAtLevel takes mutex_ itself.
            std::lock_guard lock(mutex_);
            // Levels nobody has asked for are not built here.
            if (!levels_[level])
                continue;
            valid_[level] = false;
        }
        if (!GetImageAtLevel(level)) {
            LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
            return kLumakErrOutOfMemory;
        }
    }
    return kLumakNoErr;
}
