#pragma once
// The compositor's lens-blur layer: a texture layer whose levels are blurred on the CPU, segment
// by segment, by the lens-blur workers, and uploaded once computed. It also computes the focus
// mask with the focus-bug shaders' formulas and combines it with the selection and the painted
// brush mask into the blur mask that drives the lens blur.
//
// Operations run on the main thread, except GetBlurMask and the mask functions, which workers
// call holding the lens-blur lock shared.

#include "engine/KVFocusMaskParams.h"
#include "engine/KVLensBlurLayer.h"
#include "shared/LumakGeometry.h"

class KVMainDialogModel;
class KVShapeBlurMipMap;

class KVShapeBlurTexLayer : public KVLensBlurLayer {
public:
    // Needs a current OpenGL context; starts the workers (ending those of any other lens-blur
    // layer, whose segments are then no longer computed).
    explicit KVShapeBlurTexLayer(const KVMainDialogModel* model);
    // Ends the workers when Release has not.
    ~KVShapeBlurTexLayer() override;

    using KVLensBlurLayer::AttachImage;
    // The scene, and a lens-blur mip map over the source layer's mip map. 0; 1002 (logged).
    int AttachImage(const LumakTexLayer* source, LumakScene scene) override;
    // Copied under the lens-blur lock; segments computed before stay until Invalidate.
    void SetMaskParameters(const KVFocusMaskParams& params) override;
    void InvalidateBlurTable() override;

    // Queues a segment that is not computed yet and answers 1023; uploads anything else.
    int WriteToVRAM(LumakImageTile* image, int row, int col, unsigned texture) override;
    int ReadFromVRAM(LumakImageTile* image, int row, int col, unsigned texture) override;
    // Empties every queue, marks resident tiles dirty and segments not computed: at `level`
    // (negative: the current one) only (row, col) when both are non-negative, everywhere else all.
    // The whole layer's invalidation (all three negative) waits while the workers compute: the
    // segments they were given finish and show, and the first drawing after the last of them, or
    // the final render, invalidates; so a slider dragged at 1:1 keeps bringing new pictures.
    void Invalidate(int row, int col, int level) override;
    // Applies an invalidation that waited once the workers are done, then the texture layer's.
    int MakeSceneResident(LumakScene scene) override;
    // Ends the workers (when they are this layer's), then the texture layer's release.
    int Release() override;

    // The final render: applies an invalidation that waited, makes `level` current and queues
    // every segment of it not computed yet.
    void RenderMipTile(int level);
    // Segments queued on all workers.
    int CountQueuedSegments() const;
    // 0 when every segment of the level is computed; 1023 otherwise, also without a level tile.
    int CheckLevelComputed(int level);

    // One byte per pixel of `area` (level pixels, rows at out + i x rowBytes): the focus mask
    // times the selection, moved by the brush; each pixel evaluated at its position clamped into
    // `clip`. Callers other than the main thread hold the lens-blur lock shared.
    void GetBlurMask(VRect area, VRect clip, unsigned char* out, unsigned long rowBytes, int level);

    // The focus mask of a pixel for `params` (imageSize the W and H of the pixel's image): 255
    // fully blurred, 0 sharp. Never converts a NaN: a slot without extent counts as blurring.
    static unsigned char MaskValue(const KVFocusMaskParams& params, int x, int y);
    static Vec2 ModelCoord(const KVFocusMaskParams& params, int x, int y, int slot);
    static float RoundMaskValue(const KVFocusMaskParams& params, Vec2 p, int slot);
    static float PlanarMaskValue(const KVFocusMaskParams& params, Vec2 p, int slot);
    static float smoothstep(float edge0, float edge1, float x);

    // The whole image's pixel width and height at `level`.
    void LevelExtent(int level, int& width, int& height) const;

    const KVMainDialogModel* Model() const { return m_model; }
    bool HalfResolution() const { return m_halfResolution; }
    // Tests turn half resolution off to compare with full-resolution work.
    void SetHalfResolution(bool on) { m_halfResolution = on; }
    // The lens-blur mip map, or null before AttachImage.
    KVShapeBlurMipMap* BlurMipMap() const;
    KVFocusMaskParams MaskParameters() const { return m_maskParams; }

private:
    // Empties every queue and waits for the segments in progress, when the workers are this
    // layer's.
    void StopWorkers();
    // This layer's workers have segments queued or in progress.
    bool WorkersBusy() const;
    void InvalidateNow(int row, int col, int level);
    // The invalidations that waited for the workers, in the order they came.
    void ApplyWaitingInvalidations();
    // Rows [first, last) of GetBlurMask's area.
    void BlurMaskRows(const KVFocusMaskParams& params, const VRect& area, const VRect& clip,
                      unsigned char* out, unsigned long rowBytes, int level, int first, int last);

    const KVMainDialogModel* m_model = nullptr;
    bool m_halfResolution = true;
    bool m_invalidationWaiting = false;
    bool m_blurTableInvalidationWaiting = false;
    KVFocusMaskParams m_maskParams;
};
