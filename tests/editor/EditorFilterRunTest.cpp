// The image editor's build of the filter in the editor's stand-in, in-process: the automation
// plug-in's run on a layer between others, and the filter's event played by another script.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/ActionDescriptor.h"
#include "host/ExLibICCRegistry.h"
#include "host/PSEntryPoint.h"
#include "host/PSPlugin.h"
#include "editor/EditorHost.h"
#include "editor/EditorRun.h"
#include "shared/KVPreferences.h"
#include "pluginapi/PIActions.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIResultCodes.h"
#include "support/ConduitSession.h"
#include "shared/LumakPSImageCache.h"

namespace {

using kveditor::EditorDocument;
using kveditor::EditorHost;
using kveditor::EditorLayer;

constexpr int kWidth = 24;
constexpr int kHeight = 16;
constexpr uint32_t kPresetHandOffKey = PI_FOURCC('K', 'V', '_', '2');
constexpr const char* kFilterEvent = "com.lumakworks.Kestrovane2.Filter";
const std::string kPreset = std::string(KV_SAMPLE_PRESETS) + "/Presets/Lens Blur/Iris Blades.kvp";

// Opaque pixels of one colour.
std::vector<uint8_t> Plain(uint8_t red, uint8_t green, uint8_t blue)
{
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * EditorHost::kPlanes);
    for (size_t at = 0; at < pixels.size(); at += 4) {
        pixels[at] = red;
        pixels[at + 1] = green;
        pixels[at + 2] = blue;
        pixels[at + 3] = 255;
    }
    return pixels;
}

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

// The menu item's "Do It", as the editor calls an automation plug-in, with `given` (taken over)
// as the action's descriptor; the descriptor the plug-in records is left in `recorded`.
int32_t DoIt(EditorHost& host, PIActionDescriptor given, std::unique_ptr<PIActionDescriptorRecord>* recorded = nullptr)
{
    PSEntryPoint* entry = PSEntryPoint::FindFirst([](const PSEntryPoint& candidate) {
        return candidate.kind == kPSAutomationKind && candidate.scope == kveditor::kKestrovaneAutomationScope;
    });
    if (!entry)
        return -1;
    PIActionParameters parameters{plugInDialogSilent, 0, given};
    PSActionsPlugInMessage message{};
    message.d.checksum = static_cast<int32_t>(kSPMessageDataChecksum);
    message.d.self = reinterpret_cast<SPPluginRef>(entry);
    message.d.basic = host.BasicSuite();
    message.actionParameters = &parameters;
    int32_t result = entry->CallAutomationPlugin(kSPAccessCaller, kSPAccessReloadSelector, &message);
    if (result == 0) {
        result = entry->CallAutomationPlugin(kPSPhotoshopCaller, kPSDoIt, &message);
        entry->CallAutomationPlugin(kSPAccessCaller, kSPAccessUnloadSelector, &message);
    }
    if (recorded)
        recorded->reset(parameters.descriptor);
    else
        delete parameters.descriptor;
    return result;
}

PIActionDescriptor ShippedPreset()
{
    return new PIActionDescriptorRecord{{MakeStringItem(kKeyPath, kPreset)}};
}

// The bundles as the editor loads them from its plug-in folder.
struct EditorPlugins {
    const PSPlugin automation{KV_AUTOMATION_BUNDLE};
    const PSPlugin hidden{KV_HIDDEN_BUNDLE};
    const PSPlugin filter{KV_FILTER_BUNDLE};
};

// The edited layer's own pixels after the effect went on it in place, with layers of the given
// colours below and above it.
std::vector<uint8_t> EditBetween(const std::vector<uint8_t>& target, const std::vector<uint8_t>& below,
                                 const std::vector<uint8_t>& above)
{
    kvtest::SetApplyTo(2);
    EditorHost host(TestHost{.moreSuites = true});
    const EditorPlugins plugins;
    EditorDocument& document = host.AddDocument(kWidth, kHeight);
    host.SetLayerPixels(document.layers.front().id, below);
    const int32_t edited = host.App().AddLayer(document, "Target").id;
    host.SetLayerPixels(edited, target);
    host.SetLayerPixels(host.App().AddLayer(document, "Above").id, above);
    document.targetLayers = {edited};
    const int32_t documentID = document.id;
    EXPECT_EQ(DoIt(host, ShippedPreset()), 0);
    // The run may have moved the document; find it again.
    const EditorDocument* after = host.App().FindDocument(documentID);
    for (const EditorLayer& layer : after ? after->layers : std::vector<EditorLayer>{})
        if (layer.id == edited)
            return host.LayerPixels(*after, layer);
    ADD_FAILURE() << "the edited layer is gone";
    return {};
}

// The layers around the target are shown while the effect is edited; the result holds only the
// target's own pixels, in its holes too.
TEST(EditorFilterRunTest, TheEditedLayerHoldsNoneOfTheLayersAroundIt)
{
    std::vector<uint8_t> target = Picture();
    for (size_t pixel = 0; pixel < target.size() / 4; ++pixel)
        if ((pixel % kWidth / 6 + pixel / kWidth / 6) % 2)
            target[pixel * 4 + 3] = 0;
    const std::vector<uint8_t> first = EditBetween(target, Plain(255, 0, 255), Plain(255, 255, 0));
    ASSERT_NE(first, target);
    EXPECT_EQ(EditBetween(target, Plain(0, 255, 0), Plain(0, 255, 255)), first);
}

// "Save mask as alpha channel" on: after the run the document holds the focus mask in a channel
// of its own, sharp in the middle and blurred at the edges.
TEST(EditorFilterRunTest, TheMaskIsKeptInAChannelWhenAsked)
{
    kvtest::SetApplyTo(2);
    {
        KVPreferences preferences;
        preferences.putBool("KVMainDialogModel.SaveMaskAsAlpha", true);
        preferences.synchronize();
    }
    EditorHost host(TestHost{.moreSuites = true});
    const EditorPlugins plugins;
    EditorDocument& document = host.AddDocument(kWidth, kHeight);
    host.SetLayerPixels(document.layers.front().id, Picture());
    const int32_t documentID = document.id;
    EXPECT_EQ(DoIt(host, nullptr), 0);
    {
        KVPreferences preferences;
        preferences.putBool("KVMainDialogModel.SaveMaskAsAlpha", false);
        preferences.synchronize();
    }
    const EditorDocument* after = host.App().FindDocument(documentID);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->channels, std::vector<std::string>{"Kestrovane Mask 1"});
    const std::vector<uint8_t> mask = host.ChannelPixels(*after, "Kestrovane Mask 1");
    ASSERT_EQ(mask.size(), size_t(kWidth) * kHeight);
    const uint8_t middle = mask[size_t(kHeight / 2) * kWidth + kWidth / 2];
    EXPECT_NE(middle, mask.front()) << "the mask is one grey";
}

// The flattened document after a run with `given` on a fresh picture; the recorded step in `recorded`.
std::vector<uint8_t> RunOnPicture(PIActionDescriptor given, std::unique_ptr<PIActionDescriptorRecord>* recorded)
{
    kvtest::SetApplyTo(0);
    EditorHost host(TestHost{.moreSuites = true});
    const EditorPlugins plugins;
    EditorDocument& document = host.AddDocument(kWidth, kHeight);
    host.SetLayerPixels(document.layers.front().id, Picture());
    const int32_t documentID = document.id;
    EXPECT_EQ(DoIt(host, given, recorded), 0);
    const EditorDocument* after = host.App().FindDocument(documentID);
    return after ? host.FlattenedPixels(*after) : std::vector<uint8_t>{};
}

TEST(EditorFilterRunTest, TheRecordedStepReplaysToTheSamePixels)
{
    std::unique_ptr<PIActionDescriptorRecord> recorded;
    const std::vector<uint8_t> first = RunOnPicture(ShippedPreset(), &recorded);
    ASSERT_NE(recorded, nullptr);
    std::unique_ptr<PIActionDescriptorRecord> unused;
    const std::vector<uint8_t> initialValues = RunOnPicture(new PIActionDescriptorRecord{}, &unused);
    ASSERT_NE(first, initialValues) << "the preset looks like the initial values";
    EXPECT_EQ(RunOnPicture(recorded.release(), &unused), first);
}

TEST(EditorFilterRunTest, AddressesThatNameNoLiveCacheAreNotRead)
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
        {"bright bytes", {MakeInteger64Item(kKeyAbove, brightAddress),
                          MakeInteger64Item(kKeyBelow, brightAddress),
                          MakeInteger64Item(kKeyFocusMask, brightAddress)}},
        {"a released cache", {MakeInteger64Item(kKeyAbove, goneAddress),
                              MakeInteger64Item(kKeyBelow, goneAddress),
                              MakeInteger64Item(kKeyFocusMask, goneAddress)}},
        {"an odd number", {MakeInteger64Item(kKeyBelow, 0x1234567)}},
    };
    for (const auto& [what, items] : forgeries) {
        SCOPED_TRACE(what);
        EXPECT_EQ(PlayFilter(items), plain);
    }
}

} // namespace
