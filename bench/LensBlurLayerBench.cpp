// Costs of the lens-blur layer around the convolution: the blur mask per pixel, one segment
// from queuing to computed on idle workers, and Invalidate while every worker is busy.

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/KVMainDialogModel.h"
#include "engine/KVShapeBlurImageTile.h"
#include "engine/KVShapeBlurMipMap.h"
#include "engine/KVShapeBlurTexLayer.h"
#include "engine/KVShapeBlurThread.h"
#include "engine/LumakParallel.h"
#include "platform/GLContext.h"

namespace {

// The size puts the 256 x 256 mask area of BM_GetBlurMask in the exact middle, since 640 + 128 =
// 768 and 896 + 128 = 1024.
constexpr int kWidth = 2048, kHeight = 1536;

// `bugs` feathered round and planar bugs spread over the image.
KVFocusMaskParams Bugs(int bugs)
{
    // Even entries get shape 0 with a 25 x 16 eccentricity, odd ones shape 1 with none and a
    // narrower width. Centres step by (0.14, 0.08), so the sixth lies at (0.85, 0.7), still inside
    // the unit square.
    KVFocusMaskParams params;
    params.count = bugs;
    for (int i = 0; i < bugs; ++i) {
        params.center[i] = {0.15f + 0.14f * float(i), 0.3f + 0.08f * float(i)};
        params.cosAngle[i] = std::cos(0.3f * float(i));
        // The angle is -0.3 * i; the cosine above can drop the sign because it is even.
        params.sinAngle[i] = std::sin(-0.3f * float(i));
        params.shape[i] = i % 2;
        params.eccentricity[i] = i % 2 ? Vec2{} : Vec2{25.0f, 16.0f};
        params.width[i] = i % 2 ? 0.1f : 1.0f;
        params.opacity[i] = 1.0f;
        params.feather[i] = 0.2f;
        params.tiltVector[i] = {0.2f, 0.1f};
        // The length of the tilt vector: 0.2² + 0.1² = 0.05. Change both together.
        params.tiltAmount[i] = std::sqrt(0.05f);
    }
    return params;
}

// A headless context, a pattern image and a lens-blur layer over it with `threads` workers.
struct Rig {
    // Any early return leaves `layer` null, which is what ok() tests, so a benchmark must check
    // ok() before it touches the layer.
    explicit Rig(int threads)
    {
        std::string error;
        context = plat::HeadlessGLContext::Create(64, 64, error);
        if (!context || !context->makeCurrent())
            return;
        LumakParallel::SetThreadLimit(threads);
        image.scene = LumakScene(0.0f, 0.0f, float(kWidth), float(kHeight));
        if (image.alloc(1, 3) != 0)
            return;
        // x counts bytes, not pixels, so the three planes differ. The cast keeps the low eight
        // bits: x = 10, y = 2 gives 96 ^ 20 = 116.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth * 3; ++x)
                image.bits(y)[x] = uint8_t((x * 7 + y * 13) ^ (x * y));
        source = std::make_unique<LumakTexLayer>();
        layer = std::make_unique<KVShapeBlurTexLayer>(&model);
        source->AttachImage(&image, image.scene);
        layer->AttachImage(source.get(), image.scene);
        layer->SetMaskParameters(Bugs(1));
    }
    // The layer is attached to the source, so it is released and destroyed first. Both go while
    // the context, the model and the image still exist, and the thread limit returns to 0 for the
    // next benchmark.
    ~Rig()
    {
        if (layer)
            layer->Release();
        if (source)
            source->Release();
        layer.reset();
        source.reset();
        LumakParallel::SetThreadLimit(0);
    }
    bool ok() const { return layer != nullptr; }
    KVShapeBlurImageTile* Level(int level)
    {
        // The cast is unchecked and relies on the blur mip map holding tiles of this type.
        return static_cast<KVShapeBlurImageTile*>(layer->BlurMipMap()->GetImageAtLevel(level));
    }

    std::unique_ptr<plat::HeadlessGLContext> context;
    KVMainDialogModel model{nullptr};
    LumakImageTile image;
    std::unique_ptr<LumakTexLayer> source;
    std::unique_ptr<KVShapeBlurTexLayer> layer;
};

void BM_GetBlurMask(benchmark::State& state)
{
    Rig rig(1);
    if (!rig.ok()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    rig.layer->SetMaskParameters(Bugs(int(state.range(0))));
    constexpr int kSide = 256;
    std::vector<unsigned char> mask(kSide * kSide);
    // Rectangles are given as top, left, bottom, right.
    const VRect area{640, 896, 640 + kSide, 896 + kSide};
    for (auto _ : state) {
        rig.layer->GetBlurMask(area, VRect{0, 0, kHeight, kWidth}, mask.data(), kSide, 0);
        benchmark::DoNotOptimize(mask.data());
    }
    // An item is one mask pixel, 65536 per iteration.
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_GetBlurMask)->ArgName("bugs")->Arg(1)->Arg(6)->Unit(benchmark::kMicrosecond);

// One segment queued on idle workers until it is computed (its mask and table already made).
void BM_OneSegmentOnIdleWorkers(benchmark::State& state)
{
    Rig rig(int(state.range(0)));
    if (!rig.ok()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    KVShapeBlurImageTile* tile = rig.Level(0);
    // This warm-up render keeps the one-time work out of the timed loop.
    rig.layer->RenderMipTile(0);
    KVShapeBlurThread::WaitUntilIdle();
    for (auto _ : state) {
        // The segment is already computed from the warm-up or the previous pass, so it is marked
        // invalid before it is queued again.
        tile->SetValid(2, 3, false);
        KVShapeBlurThread::AddSegment(tile, 2, 3);
        KVShapeBlurThread::WaitUntilIdle();
    }
}
// Real time is needed because the computing happens on the workers, not on the thread being
// measured.
BENCHMARK(BM_OneSegmentOnIdleWorkers)->ArgName("workers")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Invalidate while every worker computes: how long the main thread waits for them to stop.
void BM_InvalidateWithBusyWorkers(benchmark::State& state)
{
    Rig rig(8);
    if (!rig.ok()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    rig.model.BlurAmount2 = 1.0f;
    for (auto _ : state) {
        state.PauseTiming();
        rig.layer->RenderMipTile(0);
        // Worker 7 is the last of the eight started by Rig(8), so the index and that count must
        // change together. The spin ends only once that worker has taken a segment, and it runs
        // with the timer paused.
        while (KVShapeBlurThread::Worker(7)->GetState() != KVShapeBlurThread::kWorking)
            ;
        state.ResumeTiming();
        rig.layer->Invalidate(-1, -1, -1);
    }
}
BENCHMARK(BM_InvalidateWithBusyWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
