// The image editor's build of the automation plug-in, loaded as the host loads it and called on
// the emulated host joined to the layered fake document, with a stand-in of the filter.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AutomationHarness.h"
#include "HiddenTransferFixture.h"
#include "host/ActionSuites.h"
#include "host/ExLibICCRegistry.h"
#include "host/PSEmulator.h"
#include "editor/SampleDepth.h"
#include "platform/LiveObjects.h"
#include "platform/ModifierKeys.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIResultCodes.h"
#include "pluginapi/PIUIHooksSuite.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "platform/RunningApplications.h"
#include "shared/KVPreferences.h"
#include "shared/KVSessionPrefs.h"
#include "support/TestFiles.h"
#include "shared/LumakErrors.h"

namespace kvtest {
namespace {

constexpr int kWidth = 4;
constexpr int kHeight = 3;
// Lies outside the modes 0 to 2 and is never stored: SetApplyTo turns it into an empty property.
constexpr int32_t kNoPreference = -99;

// The alpha loop counts on four interleaved samples a pixel with alpha last: bytes 3, 7, 11 and so
// on become 255, while the colour fills the other three.
std::vector<uint8_t> Opaque(uint8_t colour)
{
    std::vector<uint8_t> pixels(kWidth * kHeight * EditorHost::kPlanes, colour);
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    return pixels;
}

// A 16-bit sample as the host's transfer hands it back from its own 0..32768 scale.
uint16_t FromHostScale(uint16_t sample)
{
    PSEmulator::ImageRec::Convert8000toFFFF(reinterpret_cast<uint8_t*>(&sample), sizeof sample);
    return sample;
}

// Opaque 16-bit pixels of one colour, given on the host's 0..32768 scale.
std::vector<uint8_t> Opaque16(uint16_t hostSample)
{
    std::vector<uint8_t> pixels(kWidth * kHeight * EditorHost::kPlanes * 2);
    // PutSample takes a sample index, not a byte offset. Alpha goes in as a full 65535 without
    // conversion, and only the colour samples come from the host's scale.
    for (size_t sample = 0; sample < pixels.size() / 2; ++sample)
        PutSample(pixels, sample, 16, sample % 4 == 3 ? 65535 : FromHostScale(hostSample));
    return pixels;
}

void SetApplyTo(int32_t mode)
{
    KVPreferences preferences;
    // An empty property stands for a preference that was not chosen, which a stored 0 could not
    // express because 0 already means a new layer.
    if (mode == kNoPreference)
        preferences.putPropertyList("Apply to", {});
    else
        preferences.putInt("Apply to", mode);
    preferences.synchronize();
}

class AutomationPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(harness.Automation(), nullptr);
        LumakErrors::ClearErrorLog();
        harness.SetStandIn(kStandInAnswer, 0);
        harness.SetStandIn(kStandInWriteMask, 0);
        harness.SetStandIn(kStandInStarts, 0);
        SetApplyTo(2);
        plat::SetModifierKeySource({});
        // The registry is given the slot's address, not its text, so a run can set handOffSlot to
        // null and a test can see it.
        gExLibICCProcsRec.Register(kHandOffKey, &handOffSlot);
    }
    void TearDown() override
    {
        gExLibICCProcsRec.Remove(kHandOffKey, &handOffSlot);
        plat::SetModifierKeySource({});
    }

    // Background, then a layer above it; `targetBottom` makes the background the target.
    EditorDocument& MakeDocument(bool targetBottom = false)
    {
        EditorDocument& document = host.AddDocument(kWidth, kHeight);
        host.SetLayerPixels(document.layers.front().id, Opaque(10));
        const int32_t upper = host.App().AddLayer(document, "Layer 1").id;
        host.SetLayerPixels(upper, Opaque(200));
        // With the background as the target, a duplicate lands between the two layers and a new
        // layer lands on top, so the order of the names tells them apart.
        if (targetBottom)
            document.targetLayers = {document.layers.front().id};
        return document;
    }

    bool Played(DescriptorEventID event) const
    {
        return std::find(host.played.begin(), host.played.end(), event) != host.played.end();
    }

    static constexpr uint32_t kHandOffKey = PI_FOURCC('K', 'V', '_', '2');
    const char* handOffSlot = "preset.kvp";
    AutomationHarness harness;
    InjectingEditorHost host{TestHost{.keepEventLog = true, .moreSuites = true}};
};

TEST_F(AutomationPluginTest, EveryCallWritesTheBannerAndAnswersByCallerAndSelector)
{
    struct Row {
        const char* caller;
        const char* selector;
        bool withBasicSuite;
        int32_t answer;
    };
    // The same caller and selector can differ by the basic suite alone: "SP Access" with "Reload"
    // answers 0 with it and kSPBadMessageError without. A "Do It" from the wrong caller is turned
    // down like an unknown selector.
    const Row rows[] = {
        {"SP Access", "Reload", true, 0},
        {"SP Access", "Unload", true, 0},
        {"SP Access", "Startup", true, kSPBadMessageError},
        {"SP Interface", "About", true, 0},
        {"SP Interface", "Startup", true, 0},
        {"SP Interface", "Shutdown", true, 0},
        {"SP Interface", "Do It", true, kSPBadMessageError},
        {"PS Photoshop", "Reload", true, kSPBadMessageError},
        {"Someone Else", "Do It", true, kSPBadMessageError},
        {"SP Access", "Reload", false, kSPBadMessageError},
        {"PS Photoshop", "Do It", false, kSPBadMessageError},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.caller) + " " + row.selector);
        LumakErrors::ClearErrorLog();
        EXPECT_EQ(harness.Call(row.caller, row.selector, row.withBasicSuite ? host.BasicSuite() : nullptr), row.answer);
        EXPECT_NE(LogText().find(std::string("Kestrovane2Automation [") + row.selector + "]"), std::string::npos);
    }
    // With no message at all the banner is still expected, so it cannot depend on anything the
    // message carries.
    LumakErrors::ClearErrorLog();
    EXPECT_EQ(harness.Automation()->CallAutomationPlugin("SP Access", "Reload", nullptr), kSPBadMessageError);
    EXPECT_NE(LogText().find("Kestrovane2Automation [Reload]"), std::string::npos);
}

TEST_F(AutomationPluginTest, TheDocumentIsCheckedByModeFirstThenByTargetChannel)
{
    struct Mode {
        const char* name;
        DescriptorEnumID mode;
        int32_t depth;
        bool accepted;
    };
    const Mode modes[] = {
        {"RGB 8", kEnumRGBColor, 8, true},    {"RGB 16", kEnumRGBColor, 16, true},
        {"CMYK", kEnumCMYKColor, 8, false},    {"Lab", kEnumLabColor, 8, false},
        {"gray", kEnumGrayscale, 8, false},    {"RGB 32", kEnumRGBColor, 32, false},
    };
    for (const Mode& mode : modes) {
        // Six modes with three channel names make 18 runs. The empty name is the composite and
        // "RVB" is accepted like it; "Red" stands for a single channel and is refused.
        for (const std::string channel : {"", "RVB", "Red"}) {
            SCOPED_TRACE(std::string(mode.name) + " '" + channel + "'");
            EditorDocument& document = MakeDocument();
            document.mode = mode.mode;
            document.depth = mode.depth;
            document.targetChannel = channel;
            const size_t layers = document.layers.size();
            host.played.clear();
            // The run before left the slot null, so it is filled again for the check at the end of
            // the loop to mean something.
            handOffSlot = "preset.kvp";
            LumakErrors::ClearErrorLog();
            harness.SetStandIn(kStandInStarts, 0);

            const int32_t result = harness.DoIt(host);
            const bool goesOn = mode.accepted && channel != "Red";
            EXPECT_EQ(result, goesOn ? 0 : userCanceledErr);
            EXPECT_EQ(harness.StandIn(kStandInStarts), goesOn ? 1 : 0);
            if (!goesOn) {
                // The mode decides first: a CMYK document with "Red" as its target fails both
                // checks and must log 16101, while an RGB one with "Red" gets as far as 16103.
                const std::string alert = mode.accepted ? "16103" : "16101";
                EXPECT_NE(LogText().find(alert), std::string::npos) << LogText();
                EXPECT_EQ(host.App().documents.back().layers.size(), layers);
                EXPECT_FALSE(Played(kEventMake) || Played(kEventDuplicate) || Played(kEventMergeVisible));
            }
            // The hand-off is taken even by a refused run, so it cannot leak into the next one.
            EXPECT_EQ(handOffSlot, nullptr);
        }
    }
}

TEST_F(AutomationPluginTest, ApplyToAndTheKeysHeldChooseWhereTheEffectLands)
{
    enum Lands { kNewTop, kDuplicate, kCurrent };
    struct Keys {
        const char* name;
        uint32_t held;
    };
    const Keys keys[] = {{"none", 0},
                         {"Shift", plat::kModifierShift},
                         {"Command", plat::kModifierCommand},
                         {"both", plat::kModifierShift | plat::kModifierCommand},
                         {"Option", plat::kModifierOption}};
    // A missing preference behaves as mode 1, the duplicate.
    const std::pair<int32_t, Lands> stored[] = {{kNoPreference, kDuplicate}, {0, kNewTop}, {1, kDuplicate}, {2, kCurrent}};
    for (const auto& [applyTo, byPreference] : stored) {
        for (const Keys& key : keys) {
            SCOPED_TRACE(std::to_string(applyTo) + " " + key.name);
            SetApplyTo(applyTo);
            const uint32_t held = key.held;
            plat::SetModifierKeySource([held] { return held; });
            MakeDocument(true);
            // The keys are compared as a whole, not bit by bit: Shift alone or Command alone
            // overrides the preference, while both together or Option leave it in force. With mode
            // 2 stored, Shift gives a new top layer but Shift with Command edits the current one.
            const Lands expected = key.held == plat::kModifierShift     ? kNewTop
                                   : key.held == plat::kModifierCommand ? kDuplicate
                                                                        : byPreference;
            ASSERT_EQ(harness.DoIt(host), 0);
            const std::vector<std::string> names = host.App().documents.back().LayerNames();
            switch (expected) {
            case kNewTop:
                EXPECT_EQ(names, (std::vector<std::string>{"Background", "Layer 1", "Kestrovane"}));
                break;
            case kDuplicate:
                EXPECT_EQ(names, (std::vector<std::string>{"Background", "Kestrovane", "Layer 1"}));
                break;
            case kCurrent:
                EXPECT_EQ(names, (std::vector<std::string>{"Background", "Layer 1"}));
                break;
            }
        }
    }
}

TEST_F(AutomationPluginTest, EachFailingPreparationStepIsAnsweredAndStopsTheRun)
{
    struct Row {
        const char* name;
        int32_t mode;
        DescriptorEventID refusedEvent;
        std::string refusedProperty;
        bool counts;
    };
    // A row refuses either one event or one property query; an event of 0 or an empty name means
    // none. `counts` marks the steps whose failure ends the run: deleting masks and asking for the
    // smart object may fail, and the filter still starts.
    const Row rows[] = {
        {"new layer", 0, kEventMake, "", true},
        {"stamp", 0, kEventMergeVisible, "", true},
        {"bring to front", 0, kEventMove, "", true},
        {"duplicate", 1, kEventDuplicate, "", true},
        {"group query", 1, 0, "layerSection", true},
        {"show", 1, kEventShow, "", true},
        {"masks", 1, kEventDelete, "", false},
        {"smart-object query", 0, 0, "smartObject", false},
    };
    // An unusual value, so finding it in the answer and in the log shows that the host's own error
    // was passed on.
    constexpr OSErr kRefusal = -2345;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetApplyTo(row.mode);
        MakeDocument();
        // Refusals stay in force until cleared, and one left from the row before could stop this
        // run at the wrong step.
        host.refusedEvents.clear();
        host.refusedProperties.clear();
        if (row.refusedEvent)
            host.refusedEvents[row.refusedEvent] = kRefusal;
        if (!row.refusedProperty.empty())
            host.refusedProperties[host.TypeID(row.refusedProperty.c_str())] = kRefusal;
        harness.SetStandIn(kStandInStarts, 0);
        LumakErrors::ClearErrorLog();

        const int32_t result = harness.DoIt(host);
        EXPECT_EQ(result, row.counts ? kRefusal : 0);
        EXPECT_EQ(harness.StandIn(kStandInStarts), row.counts ? 0 : 1);
        if (row.counts) {
            EXPECT_NE(LogText().find(std::to_string(kRefusal)), std::string::npos);
        }
        // What was done before the failure stays.
        const std::vector<std::string> names = host.App().documents.back().LayerNames();
        // With "stamp" refused the make event has already succeeded, so one layer named
        // "Kestrovane" remains; with "new layer" refused there is none.
        const bool madeNoLayer = row.refusedEvent == kEventMake || row.refusedEvent == kEventDuplicate;
        EXPECT_EQ(std::count(names.begin(), names.end(), "Kestrovane"), madeNoLayer ? 0 : 1);
    }
    host.refusedEvents.clear();
    host.refusedProperties.clear();
}

TEST_F(AutomationPluginTest, ASmartObjectIsEditedInPlaceAndAGroupDuplicateIsMerged)
{
    for (const int32_t mode : {0, 1, 2}) {
        SetApplyTo(mode);
        EditorDocument& document = MakeDocument();
        // On a smart object none of the three modes adds a layer, so the stored preference makes
        // no difference to the layer list.
        document.TargetLayer()->kind = EditorLayer::Kind::Smart;
        ASSERT_EQ(harness.DoIt(host), 0);
        EXPECT_EQ(host.App().documents.back().LayerNames(), (std::vector<std::string>{"Background", "Layer 1"}));
    }
    SetApplyTo(1);
    EditorDocument& document = MakeDocument();
    host.App().AddLayer(document, "Group", EditorLayer::Kind::GroupStart);
    host.played.clear();
    // Rasterizing is refused, yet the run on the duplicated group has to succeed and play the
    // merge event.
    host.refusedEvents[host.TypeID("rasterizeLayer")] = -25920;
    EXPECT_EQ(harness.DoIt(host), 0);
    host.refusedEvents.clear();
    EXPECT_TRUE(Played(kEventMergeLayers));
}

TEST_F(AutomationPluginTest, ANewTopLayerTakesTheEffectOfTheMergedLayersBelowIt)
{
    SetApplyTo(0);
    EditorDocument& document = MakeDocument();
    host.App().AddLayer(document, "Layer 2");
    // The topmost opaque layer hides the two below it, so the merged result is 90 in each colour
    // sample.
    host.SetLayerPixels(document.layers.back().id, Opaque(90));
    harness.SetStandIn(kStandInAmount, 0x0F);

    ASSERT_EQ(harness.DoIt(host), 0);
    EditorDocument& after = host.App().documents.front();
    ASSERT_EQ(after.LayerNames().back(), "Kestrovane");
    // The whole edit is one history state bearing the plug-in's name.
    EXPECT_EQ(after.history, (std::vector<std::string>{"Kestrovane 2..."}));
    // The effect is an exclusive or that leaves alpha alone: 90 is 0x5A, and with 0x0F it becomes
    // 0x55, or 85.
    std::vector<uint8_t> expected = Opaque(90);
    for (size_t i = 0; i < expected.size(); ++i)
        if (i % 4 != 3)
            expected[i] ^= 0x0F;
    EXPECT_EQ(host.LayerPixels(after, after.layers.back()), expected);
    // Nothing lies above the new top layer; below it, the merged visible layers.
    EXPECT_EQ(harness.StandIn(kStandInAbove), 0);
    // The value is the cache's address as an integer. The test compares it and looks it up later
    // but never dereferences it, since the cache must be gone by then.
    EXPECT_NE(harness.StandIn(kStandInBelow), 0);
    // Twelve pixels of 90 + 90 + 90 + 255 = 525 add up to 6300. The background alone would give 12
    // * 285 = 3420, so the sum shows that the filter read the merged layers.
    EXPECT_EQ(harness.StandIn(kStandInBelowSum), static_cast<int64_t>(kWidth * kHeight) * (90 * 3 + 255));
    // Every cache the run made is gone; the filter's settings were recorded for the step.
    for (const StandInValue cache : {kStandInBelow, kStandInMask})
        EXPECT_FALSE(plat::IsLiveObject(LumakPSImageCache::kLiveObjectKind,
                                        reinterpret_cast<const void*>(harness.StandIn(cache))));
    EXPECT_NE(harness.recorded, nullptr);
}

TEST_F(AutomationPluginTest, AWrittenMaskGoesIntoTheFirstFreeMaskChannel)
{
    struct Row {
        std::vector<std::string> channels;
        bool writeMask;
        std::string added; // empty: none
    };
    std::vector<std::string> all;
    for (int n = 1; n <= 999; ++n)
        all.push_back("Kestrovane Mask " + std::to_string(n));
    // The search takes the first unused number and tells case apart, so "kestrovane mask 1" does
    // not occupy "Kestrovane Mask 1". With numbers 1 to 999 taken the last name is used again,
    // giving two channels called "Kestrovane Mask 999". Without a written mask the list stays as
    // it was.
    const Row rows[] = {
        {{}, true, "Kestrovane Mask 1"},
        {{"Kestrovane Mask 1", "Kestrovane Mask 2"}, true, "Kestrovane Mask 3"},
        {{"kestrovane mask 1"}, true, "Kestrovane Mask 1"},
        {all, true, "Kestrovane Mask 999"},
        {{"Kestrovane Mask 1"}, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.added);
        EditorDocument& document = MakeDocument();
        document.channels = row.channels;
        harness.SetStandIn(kStandInWriteMask, row.writeMask);
        ASSERT_EQ(harness.DoIt(host), 0);
        const EditorDocument& after = host.App().documents.back();
        EXPECT_EQ(after.channels.size(), row.channels.size() + (row.added.empty() ? 0 : 1));
        if (!row.added.empty()) {
            EXPECT_EQ(after.channels.back(), row.added);
            // The hidden transfer wrote the filter's mask into the new channel, and the composite
            // is the target again.
            EXPECT_EQ(host.ChannelPixels(after, row.added), std::vector<uint8_t>(kWidth * kHeight, 77));
            EXPECT_EQ(after.targetChannel, "");
        }
    }
}

TEST_F(AutomationPluginTest, ASixteenBitDocumentKeepsTheMaskAtItsDepth)
{
    EditorDocument& document = MakeDocument();
    document.depth = 16;
    harness.SetStandIn(kStandInWriteMask, 1);
    ASSERT_EQ(harness.DoIt(host), 0);
    const EditorDocument& after = host.App().documents.back();
    const std::vector<uint8_t> mask = host.ChannelPixels(after, "Kestrovane Mask 1");
    // One plane of 4 by 3 samples at two bytes each makes 24 bytes; an 8-bit mask would have 12.
    // The expected sample is 77 * 257 = 19789, and the tolerance of 3 covers the rounding on the
    // way through the coarser host scale.
    ASSERT_EQ(mask.size(), size_t(kWidth * kHeight * 2));
    // The stand-in's 8-bit mask value, 77, at 16 bits by way of the host's 0..32768 scale.
    for (size_t sample = 0; sample < mask.size() / 2; ++sample)
        ASSERT_NEAR(SampleAt(mask, sample, 16), 77 * 257, 3) << sample;
}

TEST_F(AutomationPluginTest, ARecordedStepReplaysWithTheSameSettings)
{
    SetApplyTo(2);
    // The id is kept and looked up again after the run, so the test does not rely on a reference
    // staying valid.
    const int32_t firstID = MakeDocument().id;
    harness.SetStandIn(kStandInAmount, 0x33);
    ASSERT_EQ(harness.DoIt(host), 0);
    EditorDocument& first = *host.App().FindDocument(firstID);
    const std::vector<uint8_t> firstPixels = host.LayerPixels(first, *first.TargetLayer());
    ASSERT_NE(harness.recorded, nullptr);

    const int32_t againID = MakeDocument().id;
    // A different amount is set so that a replay ignoring the descriptor would show: 200 becomes
    // 251 with 0x33 but 140 with 0x44.
    harness.SetStandIn(kStandInAmount, 0x44);
    // DoIt frees what `recorded` holds before it takes the new descriptor, so the pointer is moved
    // out first; otherwise the replay would use freed memory.
    PIActionDescriptor replayed = harness.recorded;
    harness.recorded = nullptr;
    ASSERT_EQ(harness.DoIt(host, replayed), 0);
    EXPECT_EQ(harness.StandIn(kStandInAmountUsed), 0x33);
    EditorDocument& again = *host.App().FindDocument(againID);
    EXPECT_EQ(host.LayerPixels(again, *again.TargetLayer()), firstPixels);
}

TEST_F(AutomationPluginTest, AFailedOrCancelledFilterFailsTheRun)
{
    for (const int64_t answer : {int64_t{userCanceledErr}, int64_t{-30}}) {
        MakeDocument();
        harness.SetStandIn(kStandInAnswer, answer);
        EXPECT_NE(harness.DoIt(host), 0);
    }
}

TEST_F(AutomationPluginTest, AHostRefusingEachSuiteGetsAnAnswerAndSurvives)
{
    // Without the suites that read the document it is refused; without the plug-in's name the
    // history state cannot be opened; a name the string suite cannot release is left to the host.
    const std::pair<const char*, int32_t> rows[] = {
        {kPSActionDescriptorSuite, userCanceledErr}, {kPSActionControlSuite, userCanceledErr},
        {kPSActionReferenceSuite, userCanceledErr},  {kPSUIHooksSuite, kSPSuiteNotFoundError},
        {kASZStringSuite, 0},
    };
    for (const auto& [suite, answer] : rows) {
        SCOPED_TRACE(suite);
        MakeDocument();
        // The plug-in stays loaded from run to run. Unloading first means that no suite obtained
        // earlier can hide the refusal that follows.
        ASSERT_EQ(harness.Call("SP Access", "Unload", host.BasicSuite()), 0);
        host.refusedSuite = suite;
        EXPECT_EQ(harness.DoIt(host), answer);
        EXPECT_EQ(harness.Call("SP Access", "Unload", host.BasicSuite()), 0);
    }
    // A last run with nothing refused shows that the failures left no state behind that stops
    // later work.
    host.refusedSuite.clear();
    MakeDocument();
    EXPECT_EQ(harness.DoIt(host), 0);
}

TEST_F(AutomationPluginTest, TheDocumentGoesBackOnlyToAConduitWaitingForIt)
{
    // An absent state is stored as an empty property, to tell it from 0. With three filter answers
    // and the conduit present or absent this makes 24 runs.
    const std::optional<int32_t> states[] = {std::nullopt, 0, 1, 3};
    for (const bool registered : {false, true}) {
        std::unique_ptr<plat::ApplicationRegistration> conduit;
        if (registered)
            conduit = plat::RegisterRunningApplication({std::string(KVSessionPrefs::kDomain), "KVPalette", "", 0, ""});
        for (const std::optional<int32_t> state : states) {
            for (const int64_t filterAnswer : {int64_t{0}, int64_t{userCanceledErr}, int64_t{-30}}) {
                SCOPED_TRACE(std::to_string(registered) + " " + std::to_string(state.value_or(-1)) + " " +
                             std::to_string(filterAnswer));
                {
                    KVSessionPrefs session;
                    session.putPropertyList(KVSessionPrefs::kSessionState,
                                            state ? plat::Plist::integer(*state) : plat::Plist());
                    session.synchronize();
                }
                EditorDocument& document = MakeDocument();
                const int32_t id = document.id;
                document.path = MakeTempDir("handback") + "/photo.psd";
                WriteFileText(document.path, "old");
                harness.SetStandIn(kStandInAnswer, filterAnswer);
                host.played.clear();

                const int32_t result = harness.DoIt(host);
                EXPECT_EQ(result == 0, filterAnswer == 0) << result;
                // Both conditions are needed: a registered conduit and state 1. The document is
                // then closed whatever the filter answered, but a save is played only when the
                // filter succeeded, not after a cancelled or failed one.
                const bool handedBack = registered && state == 1;
                EXPECT_EQ(host.App().FindDocument(id) == nullptr, handedBack);
                EXPECT_EQ(Played(kEventSave), handedBack && filterAnswer == 0) << LogText();
            }
        }
    }
}

TEST_F(AutomationPluginTest, TheDocumentGoesBackIntoItsFileInTheFormatOfTheExtension)
{
    auto conduit = plat::RegisterRunningApplication({std::string(KVSessionPrefs::kDomain), "KVPalette", "", 0, ""});
    {
        KVSessionPrefs session;
        session.putInt(KVSessionPrefs::kSessionState, KVSessionPrefs::kStateProcessing);
        session.synchronize();
    }
    // The extension is matched without regard to case, and both spellings of the JPEG and TIFF
    // ones count.
    const std::pair<const char*, const char*> rows[] = {
        {"a.jpg", plat::kImageTypeJPEG}, {"a.JPG", plat::kImageTypeJPEG}, {"a.psd", plat::kImageTypeLayeredDocument},
        {"a.tif", plat::kImageTypeTIFF}, {"a.TIF", plat::kImageTypeTIFF}, {"a.tiff", plat::kImageTypeTIFF},
        {"a.jpeg", plat::kImageTypeJPEG}, {"a.Jpg", plat::kImageTypeJPEG},
    };
    for (const auto& [name, type] : rows) {
        SCOPED_TRACE(name);
        EditorDocument& document = MakeDocument();
        const int32_t id = document.id;
        const std::string path = MakeTempDir("handback") + "/" + name;
        document.path = path;
        // The old text is not an image, so reading the file back succeeds only if the run has
        // rewritten it.
        WriteFileText(path, "old");
        harness.SetStandIn(kStandInAmount, 0x0F);

        ASSERT_EQ(harness.DoIt(host), 0);
        EXPECT_EQ(host.App().FindDocument(id), nullptr);
        std::string error;
        auto written = plat::ImageSource::CreateWithFile(path, &error);
        ASSERT_NE(written, nullptr) << error;
        EXPECT_EQ(written->Type(), type);
        // The top layer, opaque, carries the effect.
        const uint8_t red = written->Raster().samples[0];
        // 200 is 0xC8, and with 0x0F it becomes 0xC7, or 199. JPEG is lossy and may miss by 3; the
        // other formats must match exactly.
        EXPECT_NEAR(red, 200 ^ 0x0F, std::string(type) == plat::kImageTypeJPEG ? 3 : 0);
    }
}

TEST_F(AutomationPluginTest, AHandBackThatCannotBeWrittenLeavesTheDocumentOpenAndTheFilesAsTheyWere)
{
    auto conduit = plat::RegisterRunningApplication({std::string(KVSessionPrefs::kDomain), "KVPalette", "", 0, ""});
    const auto setSession = [](const plat::Plist& path) {
        KVSessionPrefs session;
        session.putInt(KVSessionPrefs::kSessionState, KVSessionPrefs::kStateProcessing);
        session.putPropertyList(KVSessionPrefs::kSmartObjectFilePath, path);
        session.synchronize();
    };
    // As root no permission stops a write: the folder is replaced by a file (the path is gone, so
    // the conduit's file names it), or the file by a folder (the write itself fails).
    struct Row {
        const char* name;
        bool folderReplaced;
    };
    // The order matters: only the folder rows call setSession, and the file rows rely on the
    // processing state those stored.
    const Row rows[] = {{"photo.tif", true}, {"photo.jpg", true}, {"photo.psd", true},
                        {"photo.tif", false}, {"photo.jpg", false}, {"photo.psd", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (row.folderReplaced ? " folder replaced" : " file replaced"));
        EditorDocument& document = MakeDocument();
        const int32_t id = document.id;
        const std::string folder = MakeTempDir("replaced");
        const std::string path = folder + "/" + row.name;
        document.path = path;
        std::string untouched = path + "/old";
        if (row.folderReplaced) {
            setSession(plat::Plist::string(path));
            std::filesystem::remove_all(folder);
            untouched = folder;
        } else {
            std::filesystem::create_directory(path);
        }
        WriteFileText(untouched, "old");
        const auto before = ReadFileBytes(untouched);

        EXPECT_NE(harness.DoIt(host), 0);
        EXPECT_NE(host.App().FindDocument(id), nullptr);
        EXPECT_EQ(ReadFileBytes(untouched), before);
        if (!row.folderReplaced) {
            // Nothing but the old file: no temporary one is left.
            const auto left = std::filesystem::directory_iterator(path);
            EXPECT_EQ(std::distance(begin(left), end(left)), 1);
        }
    }
    // Session values outlast the test, so the path is emptied lest a later run follow it.
    setSession(plat::Plist());
}

TEST_F(AutomationPluginTest, SixteenBitPixelsKeepTheirDepthThroughTheRunAndTheSave)
{
    auto conduit = plat::RegisterRunningApplication({std::string(KVSessionPrefs::kDomain), "KVPalette", "", 0, ""});
    {
        KVSessionPrefs session;
        session.putInt(KVSessionPrefs::kSessionState, KVSessionPrefs::kStateProcessing);
        session.synchronize();
    }
    // Both colours are on the host's 0..32768 scale and have differing high and low bytes, so a
    // sample cut to 8 bits and widened again would not match.
    constexpr uint16_t kLower = 0x1235;
    constexpr uint16_t kUpper = 0x2345;
    constexpr uint16_t kAmount = 0x0F0F; // the stand-in's amount on both bytes of a sample
    struct Row {
        int32_t applyTo; // 0 stamps a new top layer, 1 duplicates the target
        const char* name;
        int depthWritten; // a JPEG save converts to 8 bits first
    };
    const Row rows[] = {{0, "a.tif", 16}, {1, "a.psd", 16}, {1, "a.jpg", 8}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetApplyTo(row.applyTo);
        EditorDocument& document = host.AddDocument(kWidth, kHeight);
        document.depth = 16;
        host.SetLayerPixels(document.layers.front().id, Opaque16(kLower), 16);
        host.SetLayerPixels(host.App().AddLayer(document, "Layer 1").id, Opaque16(kUpper), 16);
        const std::string path = MakeTempDir("deep") + "/" + row.name;
        document.path = path;
        WriteFileText(path, "old");
        harness.SetStandIn(kStandInAmount, 0x0F);

        ASSERT_EQ(harness.DoIt(host), 0) << LogText();
        std::string error;
        auto written = plat::ImageSource::CreateWithFile(path, &error);
        ASSERT_NE(written, nullptr) << error;
        const plat::RasterImage& raster = written->Raster();
        ASSERT_EQ(raster.depth, row.depthWritten);
        // The amount acts on the host's scale, so the conversion comes after it: 0x2345 with
        // 0x0F0F gives 0x2C4A, or 11338, which is about 22676 on the full scale.
        const uint16_t expected = FromHostScale(kUpper ^ kAmount);
        // The 16-bit files are compared without tolerance and over all their samples, so a stored
        // alpha of 65535 would fail as well.
        if (row.depthWritten == 16) {
            for (size_t sample = 0; sample < raster.samples.size() / 2; ++sample)
                ASSERT_EQ(SampleAt(raster.samples, sample, 16), expected) << "sample " << sample;
        } else {
            // Scales to 8 bits with rounding: about 22676 becomes 88. The tolerance of 3 allows
            // for JPEG loss.
            EXPECT_NEAR(raster.samples[0], (expected * 255 + 32767) / 65535, 3);
        }
    }
}

TEST_F(AutomationPluginTest, InAnElementsHostSixteenBitsAreRefusedAndNoMaskIsAskedFor)
{
    host.App().hostName = "Photoshop Elements";
    for (const int32_t depth : {16, 8}) {
        SCOPED_TRACE(depth);
        EditorDocument& document = MakeDocument();
        document.depth = depth;
        harness.SetStandIn(kStandInStarts, 0);
        // Set to -1 so that finding 0 afterwards shows that the filter ran and was handed no mask;
        // a 0 left over from before would prove nothing.
        harness.SetStandIn(kStandInMask, -1);
        LumakErrors::ClearErrorLog();
        const int32_t result = harness.DoIt(host);
        if (depth == 16) {
            // Depth alone gets this document refused here: an RGB document at 16 bits is accepted
            // in the ordinary host.
            EXPECT_EQ(result, userCanceledErr);
            EXPECT_EQ(harness.StandIn(kStandInStarts), 0);
            EXPECT_NE(LogText().find("8 bits per channel"), std::string::npos) << LogText();
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(harness.StandIn(kStandInMask), 0);
        }
    }
}

} // namespace
} // namespace kvtest
