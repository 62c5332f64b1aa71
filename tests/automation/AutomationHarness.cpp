#include "AutomationHarness.h"

#include <gtest/gtest.h>

#include "HiddenTransferFixture.h"
#include "host/ActionSuites.h"
#include "support/TestFiles.h"
#include "shared/LumakErrors.h"

namespace kvtest {

namespace {

const PSPlugin& AutomationPlugin()
{
    static const PSPlugin plugin{KV_AUTOMATION_BUNDLE};
    return plugin;
}

const PSPlugin& StandInPlugin()
{
    static const PSPlugin plugin{KV_FILTER_STAND_IN};
    return plugin;
}

template <typename Function>
Function StandInFunction(const char* name)
{
    plat::Bundle* bundle = StandInPlugin().GetBundle();
    return bundle ? reinterpret_cast<Function>(bundle->functionPointer(name)) : nullptr;
}

} // namespace

AutomationHarness::AutomationHarness()
{
    HiddenPlugins();
    StandInPlugin();
}

AutomationHarness::~AutomationHarness()
{
    if (recorded)
        gPSActionDescriptorSuite.Free(recorded);
}

PSEntryPoint* AutomationHarness::Automation() const { return AutomationPlugin().GetEntryPoint(kPSAutomationKind); }

void AutomationHarness::SetStandIn(StandInValue what, int64_t value) const
{
    if (auto set = StandInFunction<void (*)(int32_t, int64_t)>("FilterStandInSet"))
        set(what, value);
}

int64_t AutomationHarness::StandIn(StandInValue what) const
{
    auto get = StandInFunction<int64_t (*)(int32_t)>("FilterStandInGet");
    // A missing symbol answers -1, which tells it from a stored 0.
    return get ? get(what) : -1;
}

int32_t AutomationHarness::Call(const char* caller, const char* selector, const SPBasicSuite* basic, int32_t playInfo)
{
    PIActionParameters parameters{playInfo, 0, recorded};
    recorded = nullptr;
    PSActionsPlugInMessage message{};
    message.d.checksum = static_cast<int32_t>(kSPMessageDataChecksum);
    message.d.self = reinterpret_cast<SPPluginRef>(Automation());
    message.d.basic = basic;
    message.actionParameters = &parameters;
    const int32_t answer = Automation()->CallAutomationPlugin(caller, selector, &message);
    recorded = parameters.descriptor;
    return answer;
}

int32_t AutomationHarness::DoIt(EditorHost& host, PIActionDescriptor given)
{
    // The descriptor of an earlier call is freed first, so a caller replaying the one in
    // `recorded` must clear that field before passing it.
    if (recorded)
        gPSActionDescriptorSuite.Free(recorded);
    recorded = given;
    return Call(kPSPhotoshopCaller, kPSDoIt, host.BasicSuite());
}

std::string LogText() { return ReadFileText(LumakErrors::LogPath()); }

} // namespace kvtest
