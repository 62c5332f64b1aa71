// Costs of the whole-image copies on the paths the preview and the final render wait on:
// stretching a 6000 x 4000 RGBA image with the blitter, and building a mip level from it.

#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/LumakImageMipMap.h"
#include "shared/LumakBlitter.h"
#include "shared/LumakImageTile.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kPlanes = 4;

std::unique_ptr<LumakImageTile> MakeImage(int width, int height)
{
    auto tile = std::make_unique<LumakImageTile>();
    tile->scene = LumakScene(0.0f, 0.0f, float(width), float(height));
    if (tile->alloc(1, kPlanes) != 0)
        return nullptr;
    for (int row = 0; row < height; ++row) {
        uint8_t* line = tile->bits(row);
        for (int i = 0; i < width * kPlanes; ++i)
            line[i] = static_cast<uint8_t>(row * 3 + i);
    }
    return tile;
}

// The 6000 x 4000 source, made once: filling it costs more than what is measured.
LumakImageTile& Source()
{
    static const std::unique_ptr<LumakImageTile> source = MakeImage(kWidth, kHeight);
    return *source;
}

// Argument: the destination width in per cent of the source's (50 halves, 150 enlarges).
void Stretch(benchmark::State& state, BlitMode mode)
{
    const int width = int(kWidth * state.range(0) / 100);
    const int height = int(kHeight * state.range(0) / 100);
    auto destination = MakeImage(width, height);
    if (!destination) {
        state.SkipWithError("no memory for the destination");
        return;
    }
    for (auto _ : state) {
        const int result = LumakBlitter::blit(mode, destination.get(), &Source(), {0, 0, height, width},
                                              {0, 0, kHeight, kWidth});
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}

void BM_BlitterStretchBilinear(benchmark::State& state)
{
    Stretch(state, kBlitBilinear);
}
BENCHMARK(BM_BlitterStretchBilinear)->Arg(50)->Arg(75)->Arg(150)->Unit(benchmark::kMillisecond);

void BM_BlitterStretchNearest(benchmark::State& state)
{
    Stretch(state, kBlitNearest);
}
BENCHMARK(BM_BlitterStretchNearest)->Arg(50)->Arg(75)->Arg(150)->Unit(benchmark::kMillisecond);

void BM_BlitterCopy(benchmark::State& state)
{
    auto destination = MakeImage(kWidth, kHeight);
    for (auto _ : state) {
        const int result = LumakBlitter::blit(kBlitNearest, destination.get(), &Source(), {0, 0, kHeight, kWidth},
                                              {0, 0, kHeight, kWidth});
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * kPlanes);
}
BENCHMARK(BM_BlitterCopy)->Unit(benchmark::kMillisecond);

// Refilling one level from the top image: the level's tile exists after the first round.
void BM_MipMapLevelBuild(benchmark::State& state)
{
    const int level = int(state.range(0));
    LumakImageMipMap mipMap;
    if (mipMap.Init(&Source()) != 0 || !mipMap.GetImageAtLevel(level)) {
        state.SkipWithError("mip map not made");
        return;
    }
    for (auto _ : state) {
        mipMap.ReleaseImageAtLevel(level);
        benchmark::DoNotOptimize(mipMap.GetImageAtLevel(level));
    }
}
BENCHMARK(BM_MipMapLevelBuild)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
