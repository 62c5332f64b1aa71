// End to end: plug-in modules built like the product's use the host's suites through their own
// suite holders and registry client, and one hands a value to the other through the registry.

#include <gtest/gtest.h>

#include "host/BasicSuite.h"
#include "host/ExLibICCRegistry.h"
#include "host/PSEntryPoint.h"
#include "host/PSPlugin.h"
#include "host/PluginSuites.h"
#include "pluginapi/PIFilter.h"
#include "pluginapi/PIResultCodes.h"

namespace {

// One loaded probe bundle and its filter entry, called as the host calls it.
class Probe {
public:
    explicit Probe(const char* path) : plugin_(path), entry_(plugin_.GetEntryPoint(kPSFilterKind)) {}

    bool IsLoaded() const { return entry_ != nullptr; }

    int16_t Call(int16_t selector)
    {
        FilterRecord record{};
        record.sSPBasic = &gHostBasicSuite;
        record.plugInRef = PluginRefOf(entry_);
        intptr_t data = 0;
        int16_t result = -1;
        entry_->CallFilterPlugin(selector, &record, &data, &result);
        return result;
    }

    template <typename Result>
    Result Report(const char* function)
    {
        auto report = reinterpret_cast<Result (*)()>(plugin_.GetBundle()->functionPointer(function));
        EXPECT_NE(report, nullptr) << function;
        return report ? report() : Result{};
    }

private:
    PSPlugin plugin_;
    PSEntryPoint* entry_;
};

TEST(SuiteProbeTest, APlugInUsesEveryOfferedSuiteAndHandsAValueToAnotherThroughTheRegistry)
{
    Probe giver(KV_SUITE_PROBE_A);
    Probe taker(KV_SUITE_PROBE_B);
    ASSERT_TRUE(giver.IsLoaded());
    ASSERT_TRUE(taker.IsLoaded());

    ASSERT_EQ(giver.Call(filterSelectorStart), noErr);
    EXPECT_STREQ(giver.Report<const char*>("SuiteProbeFailures"), "");
    EXPECT_STREQ(giver.Report<const char*>("SuiteProbePluginName"), "Suite Probe A");
    const char** giversSlot = giver.Report<const char**>("SuiteProbeHandOffSlot");
    ASSERT_NE(giversSlot, nullptr);

    ASSERT_EQ(taker.Call(filterSelectorContinue), noErr);
    EXPECT_STREQ(taker.Report<const char*>("SuiteProbeTakenPath"), "/presets/Handed Over.kvp");
    EXPECT_EQ(*giversSlot, nullptr) << "the taker empties the giver's slot";
    EXPECT_NE(taker.Report<const char**>("SuiteProbeHandOffSlot"), giversSlot)
        << "each module has its own slot";

    ASSERT_EQ(taker.Call(filterSelectorContinue), noErr);
    EXPECT_STREQ(taker.Report<const char*>("SuiteProbeTakenPath"), "") << "a path is taken once";

    ASSERT_EQ(giver.Call(filterSelectorFinish), noErr);
    EXPECT_TRUE(gICCDataList.empty()) << "the run that registered removes its registration";
}

} // namespace
