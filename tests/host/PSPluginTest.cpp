/*
 * Loads plug-in bundles, some prebuilt probes and some made on the spot, and checks the path from
 * bundle to call: Load reads the PiPL resources of the bundle's map, turns usable ones into
 * entries in a static list shared by all plug-ins, and an entry then finds its function and runs
 * it. During a call the bundle's resource map is current, and afterwards the host's must be
 * current again. Entries live as long as their PSPlugin, and type IDs come from a static counter
 * that keeps rising from test to test, so expectations are relative to it.
 */
#include "host/PSPlugin.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostCallProbe.h"
#include "host/PSEntryPoint.h"
#include "platform/ResourceMap.h"
#include "pluginapi/PIResultCodes.h"
#include "support/TestFiles.h"

namespace {

const std::string kFilterScope = "com.lumakworks.test.HostCallFilter";
const std::string kAutomationScope = "com.lumakworks.test.HostCallAutomation";
// The probe's entries answer with this count when they run with their own bundle's map current,
// which is how a test can tell which map they saw.
constexpr int16_t kProbePiPLCount = 4;

// A bundle folder made by the test: an Info.plist and, when given, a resource map.
std::string MakeBundle(const std::string& identifier, const std::vector<plat::Resource>* resources)
{
    // A null resources pointer leaves the map file out, giving a bundle that can be opened but has
    // no resources. The identifier goes into the XML unescaped, so it must not contain markup
    // characters.
    const std::string bundle = kvtest::MakeTempDir("bundle") + "/Made.plugin";
    std::filesystem::create_directories(bundle + "/Contents/Resources");
    kvtest::WriteFileText(
        bundle + "/Contents/Info.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleIdentifier</key><string>" +
            identifier + "</string></dict></plist>\n");
    if (resources) {
        std::string error;
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(plat::WriteResourceMapFile(bundle + "/Contents/Resources/Resources.kvrm",
                                               *resources, &error))
            << error;
    }
    return bundle;
}

// Keeps a map of its own current for the test, as the host's chain would be, and checks that
// the plug-in host gives it back.
class PSPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // A real map, that of the counter probe, plays the host's part. It holds a filter entry of
        // its own, so a Load that searched the current map instead of the bundle's would find
        // something it should not.
        hostMap_ = plat::OpenResourceMap(std::string(KV_COUNTER_PROBE) +
                                             "/Contents/Resources/Resources.kvrm",
                                         &error);
        ASSERT_GT(hostMap_, 0) << error;
        ASSERT_TRUE(plat::UseResourceMap(hostMap_));
    }

    void TearDown() override
    {
        // Checked before the map is closed. The plug-ins a test declares as locals are destroyed
        // by now, so the list must be empty; an entry left behind would outlive its plug-in and
        // upset the counts of later tests.
        EXPECT_EQ(plat::CurrentResourceMap(), hostMap_);
        plat::CloseResourceMap(hostMap_);
        EXPECT_TRUE(PSEntryPoint::sEntryPointList.empty());
    }

    plat::ResourceMapRef hostMap_ = plat::kNoResourceMap;
};

TEST_F(PSPluginTest, LoadKeepsTheFilterAndAutomationEntriesOfTheBundle)
{
    // The counter is raised before an ID is handed out. If it stands at 10, the four resources
    // take 11 to 14 and the counter ends at 14, which is first + 3.
    const uint32_t first = PSEntryPoint::sNextTypeID + 1;
    PSPlugin plugin(KV_HOST_CALL_PROBE);
    ASSERT_NE(plugin.GetBundle(), nullptr);
    EXPECT_TRUE(plugin.GetFileSpec().isValid());
    EXPECT_EQ(PSEntryPoint::sNextTypeID, first + 3);

    PSEntryPoint* filter = plugin.GetEntryPoint(kPSFilterKind);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->typeID, first);
    EXPECT_EQ(filter->name, "Host Call Filter");
    EXPECT_EQ(filter->entryName, "FilterPluginMain");
    EXPECT_EQ(filter->scope, kFilterScope);

    PSEntryPoint* automation = plugin.GetEntryPoint(kPSAutomationKind);
    ASSERT_NE(automation, nullptr);
    EXPECT_EQ(automation->typeID, first + 1);
    EXPECT_EQ(automation->scope, kAutomationScope);

    // The third resource has no entry name: dropped, but its type ID is spent.
    EXPECT_EQ(plugin.GetEntryPoint(std::string("No Entry Name")), nullptr);
    EXPECT_EQ(PSEntryPoint::GetEntryPointFromTypeID(first + 2), nullptr);
    EXPECT_EQ(plugin.GetEntryPoint(std::string("Missing Function"))->typeID, first + 3);
    EXPECT_EQ(PSEntryPoint::GetEntryPointFromTypeID(first + 1), automation);
    // Four resources less the one without an entry name. An entry whose function does not exist
    // still counts, since that is only discovered when it is looked up.
    EXPECT_EQ(PSEntryPoint::sEntryPointList.size(), 3u);
}

TEST_F(PSPluginTest, TwoLoadsGetDistinctTypeIDsAndDestructionRemovesTheirEntries)
{
    // Held by pointer so that the first load can be destroyed while the second is still in use.
    auto firstLoad = std::make_unique<PSPlugin>();
    firstLoad->Load(KV_HOST_CALL_PROBE);
    const PSEntryPoint* firstFilter = firstLoad->GetEntryPoint(kPSFilterKind);
    const uint32_t firstID = firstFilter->typeID;
    PSPlugin secondLoad(KV_HOST_CALL_PROBE);
    const uint32_t secondID = secondLoad.GetEntryPoint(kPSFilterKind)->typeID;
    EXPECT_NE(firstID, secondID);
    // The host keeps entry pointers while further plug-ins load.
    EXPECT_EQ(PSEntryPoint::GetEntryPointFromTypeID(firstID), firstFilter);
    EXPECT_EQ(PSEntryPoint::sEntryPointList.size(), 6u);
    // Both loads have an entry with this scope, and the lookup gives the earlier one until it is
    // removed. A mere prefix of a scope matches nothing and gives 0.
    EXPECT_EQ(PSEntryPoint::GetDescriptorTypeID(kFilterScope), firstID);
    EXPECT_EQ(PSEntryPoint::GetDescriptorTypeID("com.lumakworks.test"), 0u);

    // Removing the first plug-in's entries must not move those of the second, because callers hold
    // on to entry pointers.
    PSEntryPoint* kept = secondLoad.GetEntryPoint(kPSAutomationKind);
    firstLoad.reset();
    EXPECT_EQ(PSEntryPoint::sEntryPointList.size(), 3u);
    EXPECT_EQ(PSEntryPoint::GetEntryPointFromTypeID(firstID), nullptr);
    EXPECT_EQ(PSEntryPoint::GetDescriptorTypeID(kFilterScope), secondID);
    EXPECT_EQ(secondLoad.GetEntryPoint(kPSAutomationKind), kept);
    for (const PSEntryPoint& entry : PSEntryPoint::sEntryPointList)
        EXPECT_EQ(entry.plugin, &secondLoad);
}

// During a call the probe reports the map it finds current: the filter through data, the
// automation entry through its third argument. That map must be a valid one other than the host's.
TEST_F(PSPluginTest, EntriesRunWithTheBundlesResourceMapCurrent)
{
    PSPlugin plugin(KV_HOST_CALL_PROBE);
    intptr_t data = 0;
    // Starts at a value the probe does not return, so a call that never happened is noticed.
    int16_t result = -99;
    plugin.GetEntryPoint(kPSFilterKind)->CallFilterPlugin(0, nullptr, &data, &result);
    EXPECT_EQ(result, kProbePiPLCount);
    EXPECT_GT(data, 0);
    EXPECT_NE(data, hostMap_);
    EXPECT_EQ(plat::CurrentResourceMap(), hostMap_);

    int32_t mapDuringCall = 0;
    PSEntryPoint* automation = plugin.GetEntryPoint(kPSAutomationKind);
    EXPECT_EQ(automation->CallAutomationPlugin(kProbeCaller, "run", &mapDuringCall),
              kProbePiPLCount);
    EXPECT_GT(mapDuringCall, 0);
    EXPECT_NE(mapDuringCall, hostMap_);
    // The probe answers -2 to a caller it does not expect, which shows that the caller string is
    // passed through.
    EXPECT_EQ(automation->CallAutomationPlugin("someone else", "run", &mapDuringCall), -2);
}

TEST_F(PSPluginTest, AnExceptionLeavingAPluginStopsAtTheHostBoundary)
{
    PSPlugin plugin(KV_HOST_CALL_PROBE);
    const PSEntryPoint* filter = plugin.GetEntryPoint(kPSFilterKind);
    const PSEntryPoint* automation = plugin.GetEntryPoint(kPSAutomationKind);
    // Each row drives both kinds of entry: the filter picks the throw by selector, the automation
    // entry by text. A bad_alloc becomes memFullErr, the other exception kPSPluginFailed.
    const struct {
        int16_t selector;
        const char* text;
        int16_t expected;
    } cases[] = {
        {kProbeThrowSelector, kProbeThrowText, kPSPluginFailed},
        {kProbeBadAllocSelector, kProbeBadAllocText, memFullErr},
    };
    for (const auto& c : cases) {
        intptr_t data = 0;
        int16_t result = 0;
        EXPECT_NO_THROW(filter->CallFilterPlugin(c.selector, nullptr, &data, &result));
        EXPECT_EQ(result, c.expected) << c.text;
        int32_t answer = 0;
        EXPECT_EQ(automation->CallAutomationPlugin(kProbeCaller, c.text, &answer), c.expected);
        // The host's map has to be restored when the plug-in leaves by an exception too, not only
        // on a normal return.
        EXPECT_EQ(plat::CurrentResourceMap(), hostMap_) << c.text;
    }
}

TEST_F(PSPluginTest, AnEntryWhoseFunctionIsMissingIsNotCalled)
{
    PSPlugin plugin(KV_HOST_CALL_PROBE);
    const PSEntryPoint* missing = plugin.GetEntryPoint(std::string("Missing Function"));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetEntryPointAddress(), nullptr);
    EXPECT_EQ(missing->CallAutomationPlugin(kProbeCaller, "run", nullptr), kPSEntryNotFound);
    // CallFilterPlugin has no return value to report the failure with, and it leaves result
    // untouched. A caller must set result beforehand to recognise this.
    int16_t result = 77;
    intptr_t data = 0;
    missing->CallFilterPlugin(0, nullptr, &data, &result);
    EXPECT_EQ(result, 77);

    // An entry with no plug-in has no bundle to search, so even a name that exists elsewhere is
    // not found.
    PSEntryPoint orphan;
    orphan.entryName = "FilterPluginMain";
    EXPECT_EQ(orphan.GetEntryPointAddress(), nullptr);
    EXPECT_EQ(orphan.CallAutomationPlugin(kProbeCaller, "run", nullptr), kPSEntryNotFound);

    // A copy of a working entry, so the name is the only thing that can make the lookup fail. The
    // first name has 16 letters, a NUL and an x, 18 characters; cut at the NUL it would match the
    // real function. The second ends in a byte outside ASCII.
    PSEntryPoint disguised = *plugin.GetEntryPoint(kPSFilterKind);
    for (const std::string& name :
         {std::string("FilterPluginMain\0x", 18), std::string("Filter\xA5")}) {
        disguised.entryName = name;
        EXPECT_EQ(disguised.GetEntryPointAddress(), nullptr);
    }
}

TEST_F(PSPluginTest, APathThatIsNoBundleOrABundleWithoutMapGivesNoEntries)
{
    // The cases stop at different stages: an existing folder that is no bundle keeps its path, a
    // missing path gives an invalid file spec, and a bundle without a map opens but has no
    // entries.
    const std::string folder = kvtest::MakeTempDir("plain");
    PSPlugin plain(folder.c_str());
    EXPECT_EQ(plain.GetBundle(), nullptr);
    EXPECT_EQ(plain.GetFileSpec().path(), folder);
    EXPECT_EQ(plain.GetEntryPoint(kPSFilterKind), nullptr);

    PSPlugin missing((folder + "/missing.plugin").c_str());
    EXPECT_EQ(missing.GetBundle(), nullptr);
    EXPECT_FALSE(missing.GetFileSpec().isValid());

    const uint32_t next = PSEntryPoint::sNextTypeID;
    PSPlugin withoutMap(MakeBundle("com.lumakworks.test.NoMap", nullptr).c_str());
    EXPECT_NE(withoutMap.GetBundle(), nullptr);
    EXPECT_EQ(withoutMap.GetEntryPoint(kPSFilterKind), nullptr);
    // No type ID may be spent either, which shows that the host's current map was not parsed in
    // place of the absent one.
    EXPECT_EQ(PSEntryPoint::sNextTypeID, next);

    PSPlugin nothing(nullptr);
    EXPECT_EQ(nothing.GetBundle(), nullptr);
}

TEST_F(PSPluginTest, LoadReadsOnlyThePiPLResourcesOfTheBundlesOwnMap)
{
    const std::vector<uint8_t> filter = {
        0, 0, 0, 0, 0, 0, 0, 2,                             // version, 2 properties
        '8', 'B', 'I', 'M', 'k', 'i', 'n', 'd', 0, 0, 0, 0, 0, 0, 0, 4, '8', 'B', 'F', 'M',
        '8', 'B', 'I', 'M', 'm', 'i', '6', '4', 0, 0, 0, 0, 0, 0, 0, 2, 1, 'F', 0, 0};
    // Only the first resource gives an entry. The second loses its last 6 bytes, which cuts into
    // the length field of the entry name property and leaves no name; the third has valid data
    // under another type.
    const std::vector<plat::Resource> resources = {
        {plat::MakeResType("PiPL"), 1, "", filter},
        {plat::MakeResType("PiPL"), 2, "", std::vector<uint8_t>(filter.begin(), filter.end() - 6)},
        {plat::MakeResType("STR "), 3, "", filter},
    };
    PSPlugin plugin(MakeBundle("com.lumakworks.test.Made", &resources).c_str());
    ASSERT_EQ(PSEntryPoint::sEntryPointList.size(), 1u);
    EXPECT_EQ(plugin.GetEntryPoint(kPSFilterKind)->entryName, "F");
}

TEST_F(PSPluginTest, TheProbePluginsOfOtherModulesAnswerThroughTheirEntries)
{
    PSPlugin counter(KV_COUNTER_PROBE);
    // The counter probe adds one to data, so 42 shows that the pointer reached it and the change
    // came back.
    intptr_t data = 41;
    int16_t result = -1;
    counter.GetEntryPoint(kPSFilterKind)->CallFilterPlugin(0, nullptr, &data, &result);
    EXPECT_EQ(data, 42);
    EXPECT_EQ(result, 0);

    PSPlugin automation(KV_AUTOMATION_PROBE);
    const PSEntryPoint* entry = automation.GetEntryPoint(kPSAutomationKind);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->CallAutomationPlugin("caller", "selector", nullptr), noErr);
    EXPECT_EQ(entry->CallAutomationPlugin(nullptr, "selector", nullptr), kSPBadParameterError);
    EXPECT_NE(PSEntryPoint::GetDescriptorTypeID("com.lumakworks.test.AutomationProbe"), 0u);
}

} // namespace
