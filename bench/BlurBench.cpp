// The box and radial blurs of the second blur mode on a 24-megapixel RGB image, with the settings
// the parameter model uses for a 6000 x 4000 photograph (box radius 105; zoom 0.05 with 4 samples
// about the centre), on all processors and on one.

#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/LumakImageUtils.h"
#include "engine/LumakParallel.h"
#include "shared/LumakPSImageCache.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kPlanes = 3;

void FillImage(LumakPSImageCache& cache)
{
    for (int row = 0; row < kHeight; ++row) {
        uint8_t* line = cache.GetData(row);
        for (int i = 0; i < kWidth * kPlanes; ++i)
            line[i] = static_cast<uint8_t>((row * 7) ^ (i * 13) ^ (i / 97));
    }
}

// The image, made once; each run blurs it further, which costs the same.
LumakPSImageCache& Image(int bytesPerChannel)
{
    static std::unique_ptr<LumakPSImageCache> images[2];
    std::unique_ptr<LumakPSImageCache>& image = images[bytesPerChannel - 1];
    if (!image) {
        image = std::make_unique<LumakPSImageCache>(1, false);
        if (image->Create(3, kWidth, kHeight, bytesPerChannel, kPlanes, 0, 0, 0) != 0)
            return *image;
        FillImage(*image);
    }
    return *image;
}

// Arguments: threads (0 = one per processor), bytes per channel.
void ApplyThreads(benchmark::State& state)
{
    LumakParallel::SetThreadLimit(static_cast<int>(state.range(0)));
    state.counters["threads"] = LumakParallel::ThreadCount();
}

void BM_BoxBlur(benchmark::State& state)
{
    ApplyThreads(state);
    LumakPSImageCache& image = Image(static_cast<int>(state.range(1)));
    const int radius = static_cast<int>(state.range(2));
    for (auto _ : state) {
        if (LumakImageUtils::BoxBlur(radius, &image) != 0)
            state.SkipWithError("BoxBlur failed");
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
    LumakParallel::SetThreadLimit(0);
}
BENCHMARK(BM_BoxBlur)
    ->ArgNames({"threads", "bytes", "radius"})
    ->Args({0, 1, 105})
    ->Args({1, 1, 105})
    ->Args({0, 1, 30})
    ->Args({0, 2, 105})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RadialBlur(benchmark::State& state)
{
    ApplyThreads(state);
    LumakPSImageCache& image = Image(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        if (LumakImageUtils::RadialBlur(0.05, 4, 0.5, 0.5, &image, nullptr, nullptr) != 0)
            state.SkipWithError("RadialBlur failed");
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
    LumakParallel::SetThreadLimit(0);
}
BENCHMARK(BM_RadialBlur)
    ->ArgNames({"threads", "bytes"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
