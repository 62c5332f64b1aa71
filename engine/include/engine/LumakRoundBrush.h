#pragma once
// Paints round, feathered dabs and the capsules between them into an 8-bit one-plane mask that a
// texture layer holds on its texture unit 4 (the lens-blur layer's brush mask: 127 no change,
// above adds blur, below removes it). Works on the mask's mip level images in 256 x 256 tiles:
// each stroke keeps, per touched tile, its coverage so far and the mask's values before the
// stroke, so that passing over a place again in one stroke never builds up.
//
// Main thread only. The lens-blur workers read the mask under KVShapeBlurThread::sMutex: the
// brush writes a tile's bytes under that lock, and uploads and invalidates after releasing it.

#include <cstdint>
#include <list>
#include <memory>

#include "engine/LumakTexTile.h"
#include "shared/LumakGeometry.h"
#include "shared/LumakScene.h"

class LumakImageMipMap;
class LumakImageTile;
class LumakTexLayer;

class LumakRoundBrush {
public:
    static constexpr int kTileSize = 256;
    static constexpr int kTileBytes = kTileSize * kTileSize;

    // How a stroke's coverage s changes the mask value o it found.
    enum Mode : int {
        kTowardSharp = 0, // (255 - s) o / 255
        kTowardBlur = 1,  // o + s - o s / 255
        kTowardNeutral = 2 // ((255 - s) o + 127 s) / 255
    };

    struct BrushRec {
        VPointf position; // image pixels at magnification 1
        float radius = 0.0f;
        float innerRadius = 0.0f; // the unfeathered core
        float opacity = 0.0f;     // 0..1

        // `size` in pixels, `feather` and `opacity` in per cent.
        void SetBrush(VPointf at, int size, int feather, int opacityPercent);
    };

    struct BrushTile {
        int row = 0;
        int col = 0;
        int level = 0;
        std::unique_ptr<uint8_t[]> coverage; // 256 rows of 256 bytes, the stroke's so far
        std::unique_ptr<uint8_t[]> snapshot; // the mask's bytes when the stroke first came here
    };

    LumakRoundBrush() = default;
    virtual ~LumakRoundBrush() = default;
    LumakRoundBrush(const LumakRoundBrush&) = delete;
    LumakRoundBrush& operator=(const LumakRoundBrush&) = delete;

    // Ends any stroke, then paints into `mipMap` (the layer's texture unit 4) with the resident
    // texture tiles `residentTiles` of that unit. 0.
    int StartBrushStroke(LumakTexLayer* layer, LumakImageMipMap* mipMap, std::list<LumakTexTile>* residentTiles,
                         int mode);
    // The new dab becomes current, the current one previous (the first dab of a stroke is both). 0.
    int SetBrush(VPointf position, int size, int feather, int opacity);
    // Paints the segment from the previous to the current dab into the mask of `level`: 0; 1003
    // when a tile's buffers cannot be had; the failed upload's code (the mask already changed).
    int DrawBrushStroke(int level);
    // Forgets the stroke's tiles and the layer. 0.
    int EndBrushStroke();
    void ResetBrush();
    // The bounding box of both dabs, magnification 1.
    LumakScene CalcBrushScene() const;
    // The cursor: two circle outlines (the size and the unfeathered core) at `position`, each a
    // 3-pixel black line at 40 % under a 1-pixel white one. 0 or the pending GL error (logged).
    int DrawBrush(float scale, VPointf position, int size, int feather);

    // How far, in level-0 pixels, the layer's lens blur reads the mask around a pixel: the
    // segments that near a painted tile are invalidated too. 0 without a lens blur.
    void SetBlurReach(float pixels) { m_blurReach = pixels; }

    bool IsStarted() const { return m_started; }
    const BrushRec& CurrentDab() const { return m_current; }
    const BrushRec& PreviousDab() const { return m_previous; }
    size_t TileCount() const { return m_tiles.size(); }

private:
    struct ScaledDab;
    BrushTile* FindOrAddTile(int row, int col, int level, LumakImageTile& image, int& error);
    void PaintDab(BrushTile& tile, const ScaledDab& dab, const VRect& pixels) const;
    void PaintSegment(BrushTile& tile, const ScaledDab& from, const ScaledDab& to, const VRect& pixels) const;
    void WriteMask(const BrushTile& tile, LumakImageTile& image, const VRect& pixels) const;
    int UploadTile(LumakImageTile& image, int row, int col, int level);

    std::list<BrushTile> m_tiles;
    bool m_started = false;
    BrushRec m_current;
    BrushRec m_previous;
    int32_t m_mode = 0;
    LumakTexLayer* m_layer = nullptr;
    LumakImageMipMap* m_mipMap = nullptr;
    std::list<LumakTexTile>* m_residentTiles = nullptr;
    float m_blurReach = 0.0f;
};
