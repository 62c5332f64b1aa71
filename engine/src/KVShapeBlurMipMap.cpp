/*
 * Makes the blurred tiles level by level at first request, each from the source image of that
 * level and the next smaller one, and passes invalidations on to the levels that exist so far.
 */
#include "engine/KVShapeBlurMipMap.h"

#include <mutex>
#include <new>

#include "engine/KVShapeBlurImageTile.h"
#include "engine/KVShapeBlurThread.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

KVShapeBlurMipMap::KVShapeBlurMipMap(const KVMainDialogModel* model, LumakImageMipMap* source)
    : m_model(model), m_source(source)
{
    if (!model || !source)
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
}

LumakImageTile* KVShapeBlurMipMap::GetImageAtLevel(int level)
{
    if (level < 0 || level >= kLevelCount) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return nullptr;
    }
    if (levels_[level] || !m_source)
        return levels_[level].get();
    std::lock_guard lock(KVShapeBlurThread::sMutex);
    LumakImageTile* image = m_source->GetImageAtLevel(level);
    if (!image)
        return nullptr;
    // The last level has no smaller one, so its tile gets null.
    LumakImageTile* half = level + 1 < kLevelCount ? m_source->GetImageAtLevel(level + 1) : nullptr;
    try {
        levels_[level].reset(new KVShapeBlurImageTile(image, half, level));
    } catch (const std::bad_alloc&) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
    } catch (int) {
        // The tile's constructor throws its error code as an int. The level stays empty, so the
        // next request tries again.
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
    }
    return levels_[level].get();
}

// Never creates a level; null can mean one not asked for yet.
KVShapeBlurImageTile* KVShapeBlurMipMap::ExistingLevel(int level) const
{
    if (level < 0 || level >= kLevelCount)
        return nullptr;
    return static_cast<KVShapeBlurImageTile*>(levels_[level].get());
}

void KVShapeBlurMipMap::Invalidate(int level, int row, int col)
{
    for (int n = 0; n < kLevelCount; ++n) {
        KVShapeBlurImageTile* tile = ExistingLevel(n);
        if (!tile)
            continue;
        // row and col belong to the grid of one level, so the others are invalidated whole.
        if (n == level && row >= 0 && col >= 0)
            tile->Invalidate(row, col);
        else
            tile->Invalidate();
    }
}

void KVShapeBlurMipMap::InvalidateBlurTable()
{
    for (int n = 0; n < kLevelCount; ++n)
        if (KVShapeBlurImageTile* tile = ExistingLevel(n))
            tile->InvalidateBlurTable();
}
