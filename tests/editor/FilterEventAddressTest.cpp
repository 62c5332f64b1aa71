// The image editor's build of the filter played by a script other than the automation plug-in:
// addresses in the event that name no live cache of the process are never read.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "aperture/ActionDescriptor.h"
#include "aperture/ExLibICCRegistry.h"
#include "aperture/PSEntryPoint.h"
#include "aperture/PSPlugin.h"
#include "editor/EditorHost.h"
#include "pluginapi/PIActions.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LumakPSImageCache.h"

namespace {

using kveditor::EditorDocument;
using kveditor::EditorHost;

constexpr int kWidth = 24;
constexpr int kHeight = 16;
constexpr uint32_t kPresetHandOffKey = PI_FOURCC('K', 'V', '_', '2');
constexpr const char* kFilterEvent = "com.lumakworks.Kestrovane2.Filter";
const std::string kPreset = std::string(KV_SAMPLE_PRESETS) + "/Presets/Lens Blur/Iris Blades.kvp";

std::vector<uint8_t> Picture()
{
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * EditorHost::kPlanes);
    for (size_t pixel = 0; pixel < pixels.size() / 4; ++pixel) {
        const int x = static_cast<int>(pixel % kWidth);
        pixels[pixel * 4] = x < kWidth / 2 ? 30 : 220;
        pixels[pixel * 4 + 1] = static_cast<uint8_t>(pixel % 251);
        pixels[pixel * 4 + 2] = 90;
        pixels[pixel * 4 + 3] = 255;
    }
    return pixels;
}

// Plays the filter's event on a fresh document with the shipped preset handed over; `items` go
// into the played descriptor.
std::vector<uint8_t> PlayFilter(const ActionItemList& items)
{
    EditorHost host(TestHost{.moreSuites = true});
    PSPlugin filter(KV_FILTER_BUNDLE);
    EditorDocument& document = host.AddDocument(kWidth, kHeight);
    host.SetLayerPixels(document.layers.front().id, Picture());
    const char* handedPreset = kPreset.c_str();
    gExLibICCProcsRec.Register(kPresetHandOffKey, &handedPreset);
    auto descriptor = std::make_unique<PIActionDescriptorRecord>(PIActionDescriptorRecord{items});
    PIActionDescriptor returned = nullptr;
    const OSErr answer = host.Play(&returned, host.TypeID(kFilterEvent), descriptor.get(), plugInDialogSilent);
    gExLibICCProcsRec.Remove(kPresetHandOffKey, &handedPreset);
    delete returned;
    EXPECT_EQ(answer, noErr);
    return host.LayerPixels(document, document.layers.front());
}

TEST(FilterEventAddressTest, AddressesThatNameNoLiveCacheAreNotRead)
{
    const std::vector<uint8_t> plain = PlayFilter({});
    ASSERT_NE(plain, Picture());

    // Bright bytes where a cache would be, and a cache that no longer lives.
    std::vector<uint8_t> bright(64 * 1024, 0xFF);
    auto* gone = new LumakPSImageCache(0, false);
    const auto goneAddress = static_cast<int64_t>(reinterpret_cast<intptr_t>(gone));
    delete gone;
    const auto brightAddress = static_cast<int64_t>(reinterpret_cast<intptr_t>(bright.data()));
    const std::vector<std::pair<std::string, ActionItemList>> forgeries = {
        {"bright bytes", {MakeInteger64Item(PI_FOURCC('A', 'b', 'o', 'v'), brightAddress),
                          MakeInteger64Item(PI_FOURCC('B', 'l', 'o', 'w'), brightAddress),
                          MakeInteger64Item(PI_FOURCC('F', 'M', 's', 'k'), brightAddress)}},
        {"a released cache", {MakeInteger64Item(PI_FOURCC('A', 'b', 'o', 'v'), goneAddress),
                              MakeInteger64Item(PI_FOURCC('B', 'l', 'o', 'w'), goneAddress),
                              MakeInteger64Item(PI_FOURCC('F', 'M', 's', 'k'), goneAddress)}},
        {"an odd number", {MakeInteger64Item(PI_FOURCC('B', 'l', 'o', 'w'), 0x1234567)}},
    };
    for (const auto& [what, items] : forgeries) {
        SCOPED_TRACE(what);
        EXPECT_EQ(PlayFilter(items), plain);
    }
}

} // namespace
