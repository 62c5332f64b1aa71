#pragma once
// A lens-blur layer over a pattern image, with its model, its source layer and a headless
// OpenGL context, and the helpers the lens-blur layer tests share.

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "GLTestContext.h"
#include "TexLayerFixtures.h"
#include "engine/KVMainDialogModel.h"
#include "engine/KVShapeBlurImageTile.h"
#include "engine/KVShapeBlurMipMap.h"
#include "engine/KVShapeBlurTexLayer.h"
#include "engine/KVShapeBlurThread.h"
#include "engine/LumakParallel.h"

namespace kvtest {

// One round bug in the middle, feathered, as the mask parameters the compositor would give.
inline KVFocusMaskParams OneRoundBug(float width = 0.4f, float height = 0.3f, float feather = 0.2f)
{
    KVFocusMaskParams params;
    params.count = 1;
    params.center[0] = {0.5f, 0.5f};
    params.cosAngle[0] = 1.0f;
    params.sinAngle[0] = 0.0f;
    params.shape[0] = 0;
    params.eccentricity[0] = {1.0f / (width * width), 1.0f / (height * height)};
    params.width[0] = 1.0f;
    params.opacity[0] = 1.0f;
    params.feather[0] = feather;
    return params;
}

// The level computed again, segment by segment, by a worker without a thread.
inline void ComputeSynchronously(KVShapeBlurTexLayer& layer, KVShapeBlurImageTile& tile)
{
    auto oracle = KVShapeBlurThread::MakeUnstarted(&layer);
    for (int row = 0; row < tile.SegmentRows(); ++row)
        for (int col = 0; col < tile.SegmentCols(); ++col)
            EXPECT_EQ(oracle->ProcessSegment(&tile, row, col), 0) << row << ", " << col;
}

// Every byte of every row of a tile.
inline std::vector<uint8_t> Pixels(LumakImageTile& tile)
{
    std::vector<uint8_t> bytes;
    for (int y = 0; y < tile.rowCount(); ++y)
        bytes.insert(bytes.end(), tile.bits(y), tile.bits(y) + tile.rowBytes);
    return bytes;
}

// The level the workers computed equals a fresh synchronous computation of it, which it becomes.
inline void ExpectLevelAsTheSynchronousLoop(KVShapeBlurTexLayer& layer, KVShapeBlurImageTile& tile)
{
    ASSERT_EQ(layer.CheckLevelComputed(tile.Level()), 0);
    const std::vector<uint8_t> computed = Pixels(tile);
    tile.Invalidate();
    ComputeSynchronously(layer, tile);
    EXPECT_EQ(Pixels(tile), computed);
}

class LensBlurRig {
public:
    // `threads` workers; `held` makes them take no segment until released.
    LensBlurRig(int width, int height, int bytesPerChannel, int threads, bool held = false,
                float sceneX = 0.0f, float sceneY = 0.0f)
        : model(nullptr)
    {
        model.BlurVersion = 2;
        model.BlurAmount2 = 0.1f;
        model.BlurShape2 = 6;
        model.BlurCurvature = 0;
        model.BlurRotation = 0;
        model.BlurOpticQuality = 0;
        model.HiliteEnabled = false;
        image = MakePatternImage(width, height, 3, bytesPerChannel, false);
        image->scene = LumakScene(sceneX, sceneY, float(width), float(height));
        LumakParallel::SetThreadLimit(threads);
        KVShapeBlurThread::SetStartHeld(held);
        layer = std::make_unique<KVShapeBlurTexLayer>(&model);
        KVShapeBlurThread::SetStartHeld(false);
        EXPECT_EQ(source.AttachImage(image.get(), image->scene), 0);
        EXPECT_EQ(layer->AttachImage(&source, image->scene), 0);
        layer->SetMaskParameters(OneRoundBug());
    }

    ~LensBlurRig()
    {
        layer->Release();
        layer.reset();
        source.Release();
        LumakParallel::SetThreadLimit(0);
        KVMainDialogModel::m_hasSelectionMask = false;
    }

    KVShapeBlurImageTile* Level(int level)
    {
        return static_cast<KVShapeBlurImageTile*>(layer->BlurMipMap()->GetImageAtLevel(level));
    }

    // Attaches a one-plane mask image of `value` everywhere to a texture unit of the context.
    void AttachMask(unsigned unit, uint8_t value)
    {
        masks.push_back(std::make_unique<LumakImageTile>());
        LumakImageTile& mask = *masks.back();
        mask.scene = image->scene;
        ASSERT_EQ(mask.alloc(1, 1), 0);
        mask.fill(value);
        ASSERT_EQ(source.AttachTexture(unit, &mask), 0);
    }

    // Computes the level by workers and waits for them.
    void ComputeLevel(int level)
    {
        layer->RenderMipTile(level);
        KVShapeBlurThread::WaitUntilIdle();
    }

    // The level computed again, segment by segment, by a worker without a thread.
    void ComputeSynchronously(int level) { kvtest::ComputeSynchronously(*layer, *Level(level)); }

    GLTestContext gl{64, 64};
    KVMainDialogModel model;
    std::unique_ptr<LumakImageTile> image;
    LumakTexLayer source;
    std::unique_ptr<KVShapeBlurTexLayer> layer;
    std::vector<std::unique_ptr<LumakImageTile>> masks;
};

// The level's blur mask as GetBlurMask gives it.
inline std::vector<uint8_t> BlurMask(KVShapeBlurTexLayer& layer, int width, int height, int level)
{
    std::vector<uint8_t> mask(std::size_t(width) * height);
    layer.GetBlurMask(VRect{0, 0, height, width}, VRect{0, 0, height, width}, mask.data(),
                      static_cast<unsigned long>(width), level);
    return mask;
}

} // namespace kvtest
