// Costs of the support library on the paths the render waits on: obtaining and giving back the
// 256-row bands that image tiles and the blurs work in, and reading a preset-sized property list.

#include <string>

#include <benchmark/benchmark.h>

#include "platform/PropertyList.h"
#include "shared/LumakMemoryAllocator.h"

namespace {

constexpr int kRequestSystemElseMap = 4;

// One band of a 6000-pixel-wide RGBA image.
void BM_AllocatorBand(benchmark::State& state)
{
    const uint64_t bandBytes = 6000ull * 4 * 256;
    for (auto _ : state) {
        void* band = LumakMemoryAllocator::Alloc(bandBytes, kRequestSystemElseMap);
        benchmark::DoNotOptimize(band);
        LumakMemoryAllocator::Free(band);
    }
}
BENCHMARK(BM_AllocatorBand)->ThreadRange(1, 4);

plat::Plist PresetLikeDictionary()
{
    plat::Plist preset = plat::Plist::dictionary();
    plat::Plist bugs = plat::Plist::array();
    for (int bug = 0; bug < 6; ++bug) {
        plat::Plist entry = plat::Plist::dictionary();
        for (int field = 0; field < 12; ++field)
            entry.set("KVMainDialogModel.Field" + std::to_string(field), plat::Plist::real(0.25 * field));
        bugs.append(entry);
    }
    preset.set("FocusBugs", bugs);
    preset.set("Preview", plat::Plist::data(std::vector<uint8_t>(48 * 1024, 0x5A)));
    return preset;
}

void BM_ReadPresetSizedPlist(benchmark::State& state)
{
    const std::string text = plat::WritePlistXml(PresetLikeDictionary());
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::ReadPlistXml(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadPresetSizedPlist);

} // namespace
