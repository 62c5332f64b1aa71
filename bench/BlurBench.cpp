// The box and radial blurs of the second blur mode on a 24-megapixel RGB image, with the settings
// the parameter model uses for a 6000 x 4000 photograph (box radius 105; zoom 0.05 with 4 samples
// about the centre), on all processors and on one; and on the same image the gaussian blur
// (binomial radius 10 and 50, standard deviations about 2.2 and 5) and the fixed-point zoom blur
// (amount 0.05 in 4 steps about the centre, into a second buffer).

#include <cstdint>
#include <memory>
#include <vector>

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

void BM_GaussianBlur(benchmark::State& state)
{
    ApplyThreads(state);
    LumakPSImageCache& image = Image(static_cast<int>(state.range(1)));
    const int radius = static_cast<int>(state.range(2));
    for (auto _ : state) {
        if (LumakImageUtils::GaussianBlur(radius, &image) != 0)
            state.SkipWithError("GaussianBlur failed");
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
    LumakParallel::SetThreadLimit(0);
}
BENCHMARK(BM_GaussianBlur)
    ->ArgNames({"threads", "bytes", "radius"})
    ->Args({0, 1, 10})
    ->Args({1, 1, 10})
    ->Args({0, 1, 50})
    ->Args({0, 2, 10})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ZoomBlur(benchmark::State& state)
{
    ApplyThreads(state);
    const unsigned long rowBytes = (unsigned long)kWidth * kPlanes;
    std::vector<uint8_t> source(rowBytes * kHeight);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>((i * 13) ^ (i / 97));
    std::vector<uint8_t> destination(source.size());
    const Rect16 whole{0, 0, int16_t(kHeight), int16_t(kWidth)};
    const PIPoint16 centre{int16_t(kHeight / 2), int16_t(kWidth / 2)};
    for (auto _ : state) {
        if (LumakImageUtils::ZoomBlur(kPlanes, kPlanes, 1, 4, 0.05f, centre, whole, rowBytes, source.data(), whole,
                                      rowBytes, destination.data()) != 0)
            state.SkipWithError("ZoomBlur failed");
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
    LumakParallel::SetThreadLimit(0);
}
BENCHMARK(BM_ZoomBlur)
    ->ArgNames({"threads"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
