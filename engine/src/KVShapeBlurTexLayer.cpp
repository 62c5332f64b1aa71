/*
 * Connects the blurred mip map with the worker threads and the textures that show it.
 * RenderMipTile picks a level and queues its missing segments, and WriteToVRAM refuses a segment
 * until it is computed. A whole invalidation or a blur table change that arrives while segments
 * are queued waits in a flag, which MakeSceneResident or RenderMipTile applies later. The workers
 * serve one layer at a time, so segments are added and threads ended only after ThreadsServe
 * confirms it is this one.
 */
#include "engine/KVShapeBlurTexLayer.h"

#include <mutex>
#include <new>

#include "engine/KVShapeBlurImageTile.h"
#include "engine/KVShapeBlurMipMap.h"
#include "engine/KVShapeBlurThread.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"
#include "shared/LumakUtils.h"

KVShapeBlurTexLayer::KVShapeBlurTexLayer(const KVMainDialogModel* model) : m_model(model)
{
    KVShapeBlurThread::InitThreads(this);
}

KVShapeBlurTexLayer::~KVShapeBlurTexLayer()
{
    // The workers may serve another layer by now, and then they have to keep running.
    if (KVShapeBlurThread::ThreadsServe(this))
        KVShapeBlurThread::TerminateThreads();
}

KVShapeBlurMipMap* KVShapeBlurTexLayer::BlurMipMap() const
{
    // A plain mip map when an image tile was attached through the texture layer's operation.
    return dynamic_cast<KVShapeBlurMipMap*>(m_imageMipMap.get());
}

int KVShapeBlurTexLayer::AttachImage(const LumakTexLayer* source, LumakScene scene)
{
    // The tiles the workers write into go with the old mip map.
    StopWorkers();
    m_invalidationWaiting = m_blurTableInvalidationWaiting = false;
    m_scene = scene;
    if (const int error = ReleaseResidentImageTiles())
        LUMAK_LOG_ERROR(error);
    LumakImageMipMap* sourceMipMap = source ? source->GetImageMipMap() : nullptr;
    // Level 0 gives the scene its extent; the caller's scene stays when there is no source or no
    // level 0.
    if (sourceMipMap)
        if (LumakImageTile* top = sourceMipMap->GetImageAtLevel(0))
            m_scene = LumakScene(top->scene.x, top->scene.y, top->scene.width, top->scene.height);
    m_imageMipMap.reset(new (std::nothrow) KVShapeBlurMipMap(m_model, sourceMipMap));
    if (!m_imageMipMap) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
    return kLumakNoErr;
}

void KVShapeBlurTexLayer::SetMaskParameters(const KVFocusMaskParams& params)
{
    std::lock_guard lock(KVShapeBlurThread::sMutex);
    m_maskParams = params;
}

void KVShapeBlurTexLayer::InvalidateBlurTable()
{
    // After the invalidation that empties the queues, never before it.
    if (m_invalidationWaiting || WorkersBusy()) {
        m_blurTableInvalidationWaiting = true;
        return;
    }
    if (KVShapeBlurMipMap* mipMap = BlurMipMap())
        mipMap->InvalidateBlurTable();
}

int KVShapeBlurTexLayer::WriteToVRAM(LumakImageTile* image, int row, int col, unsigned texture)
{
    auto* tile = dynamic_cast<KVShapeBlurImageTile*>(image);
    if (tile && !tile->IsValid(row, col)) {
        // Asking for a missing segment also queues it, so a later upload can succeed. A failed one
        // is left out, or it would be tried without end.
        if (!tile->IsFailed(row, col) && KVShapeBlurThread::ThreadsServe(this))
            KVShapeBlurThread::AddSegment(tile, row, col);
        return kLumakErrTileNotReady;
    }
    return LumakTexLayer::WriteToVRAM(image, row, col, texture);
}

int KVShapeBlurTexLayer::ReadFromVRAM(LumakImageTile* image, int row, int col, unsigned texture)
{
    std::lock_guard lock(KVShapeBlurThread::sMutex);
    return LumakTexLayer::ReadFromVRAM(image, row, col, texture);
}

void KVShapeBlurTexLayer::Invalidate(int row, int col, int level)
{
    // Only a whole invalidation can wait, since the flag holds no row, column or level. Waiting
    // lets the queued segments finish instead of being thrown away at each change.
    if (row < 0 && col < 0 && level < 0 && WorkersBusy()) {
        m_invalidationWaiting = true;
        return;
    }
    InvalidateNow(row, col, level);
}

int KVShapeBlurTexLayer::MakeSceneResident(LumakScene scene)
{
    // Asked before the first pass: workers that finish during it may leave segments the pass did
    // not upload, and applying then would discard them unseen.
    const bool apply = (m_invalidationWaiting || m_blurTableInvalidationWaiting) && !WorkersBusy();
    const int error = KVLensBlurLayer::MakeSceneResident(scene);
    if (error != 0 || !apply)
        return error;
    // The last segments the workers finished are uploaded above; those of the new settings queue now.
    ApplyWaitingInvalidations();
    return KVLensBlurLayer::MakeSceneResident(scene);
}

bool KVShapeBlurTexLayer::WorkersBusy() const
{
    return KVShapeBlurThread::ThreadsServe(this) && KVShapeBlurThread::CountTotalSegments() > 0;
}

void KVShapeBlurTexLayer::ApplyWaitingInvalidations()
{
    if (m_invalidationWaiting) {
        // InvalidateBlurTable below would put itself off again if this were still true.
        m_invalidationWaiting = false;
        InvalidateNow(-1, -1, -1);
    }
    if (m_blurTableInvalidationWaiting) {
        // Cleared before the call, which sets it again if the workers are busy; clearing it
        // afterwards would lose that request.
        m_blurTableInvalidationWaiting = false;
        InvalidateBlurTable();
    }
}

void KVShapeBlurTexLayer::InvalidateNow(int row, int col, int level)
{
    // A worker finishing after the reset could mark pixels of the old settings as valid.
    StopWorkers();
    if (level < 0)
        level = m_currentLevel;
    const bool oneSegment = row >= 0 && col >= 0;
    // One segment spares the other tiles of its own level but none on other levels. For level 1,
    // row 2, column 3, the level 1 tile at row 2, column 4 stays as it is, while resident level 0
    // tiles become dirty.
    for (LumakTexTile& tile : m_residentImageTiles)
        if (!(tile.level == level && oneSegment && (tile.row != row || tile.col != col)))
            tile.dirty = true;
    if (KVShapeBlurMipMap* mipMap = BlurMipMap())
        mipMap->Invalidate(level, row, col);
}

int KVShapeBlurTexLayer::Release()
{
    if (KVShapeBlurThread::ThreadsServe(this))
        KVShapeBlurThread::TerminateThreads();
    return LumakTexLayer::Release();
}

void KVShapeBlurTexLayer::StopWorkers()
{
    // Workers started for another layer never hold this layer's segments.
    if (KVShapeBlurThread::ThreadsServe(this))
        KVShapeBlurThread::AddSegment(nullptr, 0, 0);
}

void KVShapeBlurTexLayer::RenderMipTile(int level)
{
    // What waited must not be rendered: the workers stop first, so that it applies at once.
    if (m_invalidationWaiting || m_blurTableInvalidationWaiting) {
        StopWorkers();
        ApplyWaitingInvalidations();
    }
    KVShapeBlurMipMap* mipMap = BlurMipMap();
    // The cast holds because KVShapeBlurMipMap puts no other tile type into its levels.
    auto* tile = mipMap ? static_cast<KVShapeBlurImageTile*>(mipMap->GetImageAtLevel(level)) : nullptr;
    if (!tile)
        return;
    m_currentLevel = level;
    {
        std::lock_guard lock(KVShapeBlurThread::sMutex);
        // The mask is computed in pixels of the chosen level, so its size replaces the one from
        // SetMaskParameters.
        m_maskParams.imageSize = Vec2{float(tile->Width()), float(tile->Height())};
    }
    if (!KVShapeBlurThread::ThreadsServe(this))
        return;
    for (int row = 0; row < tile->SegmentRows(); ++row)
        for (int col = 0; col < tile->SegmentCols(); ++col)
            if (!tile->IsValid(row, col) && !tile->IsFailed(row, col))
                KVShapeBlurThread::AddSegment(tile, row, col);
}

int KVShapeBlurTexLayer::CountQueuedSegments() const
{
    return KVShapeBlurThread::CountTotalSegments();
}

int KVShapeBlurTexLayer::CheckLevelComputed(int level)
{
    KVShapeBlurMipMap* mipMap = BlurMipMap();
    // A level not made yet counts as not ready, and asking does not make it.
    KVShapeBlurImageTile* tile = mipMap ? mipMap->ExistingLevel(level) : nullptr;
    return tile ? tile->CheckComputed() : kLumakErrTileNotReady;
}

void KVShapeBlurTexLayer::LevelExtent(int level, int& width, int& height) const
{
    // Works from m_scene alone, so it also answers for levels without a tile.
    const float mag = LumakUtils::levelToMag(level);
    width = LumakScene::pixelExtent(m_scene.x, m_scene.width, mag);
    height = LumakScene::pixelExtent(m_scene.y, m_scene.height, mag);
}
