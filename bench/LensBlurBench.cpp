// Costs of the lens blur: the vector library's dot product per path and length, the
// convolution of one 256 x 256 segment (what one worker computes at a time) and the making of a
// kernel table.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/LumakDspLib.h"
#include "engine/LumakImageUtils.h"
#include "shared/LumakImageTile.h"

namespace {

using Table = LumakImageUtils::ShapeBlurTable;

// Measures the lens blur at three depths: the bare dot product, the blur of one segment, and the
// making of the kernel table that this blur reads. The inputs are synthetic and repeatable, so
// that runs can be compared. Each benchmark builds its inputs before its loop, which leaves
// allocation and filling out of the time. The segment's source and mask are larger than the
// segment by the table's radius on every side, and the rectangles and the mask pointer passed to
// the blur must agree with that border.
constexpr int kSegment = 256;
constexpr int kPlanes = 4;

std::vector<float> Floats(int n)
{
    std::vector<float> values(std::size_t(n) + 1);
    // The values repeat every 97 entries, from 0 to 96/97, and there is one more than the n that
    // the dot product is asked for.
    for (int i = 0; i <= n; ++i)
        values[i] = float(i % 97) / 97.0f;
    return values;
}

template <float (*Dot)(const float*, const float*, int)>
void BM_Dot(benchmark::State& state)
{
    // Dot is a template argument, so this stops only the AVX2 instance; calling it on a processor
    // without these instructions would crash the program.
    if (Dot == LumakDspLib::dotAvx2Fma && !LumakDspLib::hasAvx2Fma()) {
        state.SkipWithError("no AVX2/FMA on this processor");
        return;
    }
    const int n = int(state.range(0));
    const std::vector<float> a = Floats(n), b = Floats(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(Dot(a.data(), b.data(), n));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Dot<LumakDspLib::dotSse2>)->Name("Dot/sse2")->RangeMultiplier(4)->Range(16, 65536);
BENCHMARK(BM_Dot<LumakDspLib::dotAvx2Fma>)->Name("Dot/avx2fma")->RangeMultiplier(4)->Range(16, 65536);
// The entry point that is not tied to one path by name, to be compared with the two above.
BENCHMARK(BM_Dot<LumakDspLib::dot>)->Name("Dot/chosen")->RangeMultiplier(4)->Range(16, 65536);

// A source around one segment with r pixels of context on every side, 8 or 16 bits.
std::unique_ptr<LumakImageTile> MakeSource(int side, int bytesPerChannel)
{
    auto tile = std::make_unique<LumakImageTile>();
    // alloc is given only the sample size and the planes, so the scene has to carry the dimensions
    // beforehand.
    tile->scene = LumakScene(0.0f, 0.0f, float(side), float(side));
    if (tile->alloc(bytesPerChannel, kPlanes) != 0)
        return nullptr;
    // The 16-bit samples run from 0 to 32768 inclusive, not to 65535, hence the modulo by maximum
    // + 1 below.
    const int maximum = bytesPerChannel == 1 ? 255 : 32768;
    for (int row = 0; row < side; ++row) {
        uint8_t* line = tile->bits(row);
        for (int i = 0; i < side * kPlanes; ++i) {
            const int value = (row * 131 + i * 71) % (maximum + 1);
            if (bytesPerChannel == 1)
                line[i] = uint8_t(value);
            else
                reinterpret_cast<uint16_t*>(line)[i] = uint16_t(value);
        }
    }
    return tile;
}

// The values travel as plain benchmark arguments and are cast back in BM_ShapeBlurSegment.
enum MaskKind { kFull = 0, kFocus = 1 };

// kFull: 255 everywhere (the whole picture out of focus). kFocus: a subject in focus at the
// segment's centre, the blur rising smoothly to 255 at its corners, as a round focus bug makes.
std::vector<unsigned char> MakeMask(int side, MaskKind kind)
{
    std::vector<unsigned char> mask(std::size_t(side) * side, 255);
    if (kind == kFull)
        return mask;
    const double centre = side / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Scaled by the segment and not by side, so the focus zone keeps its size for every
            // radius: the mask is 0 up to 44.8 pixels from the centre and 255 from 179.2. A
            // segment corner lies about 181 pixels out and gets 255; the middle of an edge, at
            // 128, gets 172.
            const double d = std::hypot(y - centre, x - centre) / (kSegment * 0.7);
            const double t = std::min(1.0, std::max(0.0, (d - 0.25) / 0.75));
            mask[std::size_t(y) * side + x] = static_cast<unsigned char>(255 * t * t * (3 - 2 * t) + 0.5);
        }
    return mask;
}

// Arguments: radius, bits per sample, mask kind.
void BM_ShapeBlurSegment(benchmark::State& state)
{
    const int radius = int(state.range(0));
    const int bytesPerChannel = int(state.range(1)) / 8;
    const auto kind = MaskKind(state.range(2));
    const std::unique_ptr<Table> table(LumakImageUtils::CreateShapeBlurTable(radius, true, 6, 40, 0, 0));
    // Uses the radius stored in the table, not the one requested, since the border has to fit the
    // kernel that was made. A table radius of 45 gives a side of 346.
    const int side = kSegment + 2 * table->radius;
    const auto source = MakeSource(side, bytesPerChannel);
    std::vector<unsigned char> mask = MakeMask(side, kind);
    std::vector<unsigned char> buffer(LumakImageUtils::GetShapeBlurBufferSize(table.get(), kSegment));
    std::vector<uint8_t> out(std::size_t(kSegment) * kSegment * kPlanes * bytesPerChannel);
    const auto r = int16_t(table->radius);
    const Rect16 src{0, 0, int16_t(side), int16_t(side)};
    // The segment inside the source, as top, left, bottom, right; for a radius of 45 it spans 45
    // to 301 on both axes.
    const Rect16 dst{r, r, int16_t(r + kSegment), int16_t(r + kSegment)};
    // Points at the mask value of the segment's first pixel, while the row step stays side. With a
    // radius of 45 the offset is 45 * 346 + 45 = 15615, and the border can be reached at negative
    // offsets.
    unsigned char* maskOrigin = mask.data() + std::size_t(r) * side + r;
    for (auto _ : state) {
        const int result = LumakImageUtils::ShapeBlur(table.get(), src, source.get(), dst,
                                                      kSegment * kPlanes, out.data(), side,
                                                      maskOrigin, 0.5f, nullptr, buffer.data());
        if (result != 0)
            state.SkipWithError("ShapeBlur failed");
        // Makes the compiler assume that the output is read, so the writes to it count as needed.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSegment * kSegment);
}
BENCHMARK(BM_ShapeBlurSegment)
    ->ArgNames({"radius", "bits", "focusmask"})
    ->ArgsProduct({{8, 15, 45, 90, 150}, {8, 16}, {kFull, kFocus}})
    ->Unit(benchmark::kMillisecond);

void BM_CreateShapeBlurTable(benchmark::State& state)
{
    const double radius = double(state.range(0));
    for (auto _ : state) {
        // The table is freed at the end of each pass, so the time covers its release as well as
        // its making.
        std::unique_ptr<Table> table(LumakImageUtils::CreateShapeBlurTable(radius, true, 6, 40, 0, 30));
        benchmark::DoNotOptimize(table.get());
    }
}
BENCHMARK(BM_CreateShapeBlurTable)->ArgName("radius")->Arg(15)->Arg(45)->Arg(150)->Unit(benchmark::kMillisecond);

} // namespace
