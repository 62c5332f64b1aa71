// A filter probe that uses the host's suites the way the product's plug-ins do, through the
// module's suite holders and the registry client. Start checks every suite the host offers and
// hands a preset path over under KV_2; Continue takes a path handed over by another module;
// Finish removes this module's registration again. The test reads the outcome through the
// exported functions below.

#include <cstring>
#include <string>

#include "hostbridge/ExLibICCClient.h"
#include "hostbridge/PIUSuites.h"
#include "platform/Bundle.h"
#include "pluginapi/PIBarrier.h"
#include "pluginapi/PIColorSpaceSuite.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIFilter.h"
#include "pluginapi/PIProgressSuite.h"
#include "pluginapi/PIPropertySuite.h"
#include "pluginapi/PIResultCodes.h"

namespace {

// The text is a literal of this module, so another module can still follow the pointer after Start
// has returned, as long as this one stays loaded.
constexpr const char* kHandedOverPath = "/presets/Handed Over.kvp";

std::string gFailures;
std::string gPluginName;
std::string gTakenPath;
// The registry is given the address of this variable, not the path in it. Through that extra level
// a taker can set the slot to null, which shows here that the path is gone.
const char* gHandOffSlot = nullptr;

// Joins the entries with "; ", so "a" followed by "b" reads "a; b". The string stays empty as long
// as no check has failed.
void Fail(const std::string& what)
{
    gFailures += (gFailures.empty() ? "" : "; ") + what;
}

struct SuiteName {
    const char* name;
    int32_t version;
};

void CheckOfferedSuites()
{
    const SuiteName offered[] = {
        {kSPPluginsSuite, 4}, {kSPAccessSuite, 3}, {kPSUIHooksSuite, 1},
        {kPSActionReferenceSuite, 2}, {kPSActionDescriptorSuite, 2}, {kPSActionControlSuite, 3},
        {kPIPropertySuite, 1}, {kPSProgressSuite, 1}, {kASZStringSuite, 1}, {kExLibICCSuite, 1},
    };
    for (const SuiteName& suite : offered) {
        const void* table = nullptr;
        // An error and a null table both count as not offered. The release is tried only after an
        // acquire that gave a table, which keeps the two calls paired.
        if (gSPBasicSuite->AcquireSuite(suite.name, suite.version, &table) != 0 || !table)
            Fail(std::string("not offered: ") + suite.name);
        else if (gSPBasicSuite->ReleaseSuite(suite.name, suite.version) != 0)
            Fail(std::string("not released: ") + suite.name);
    }
}

void CheckRefusedSuites()
{
    // Two of these names are also offered, but at other versions: kASZStringSuite at 1 and
    // kPSActionControlSuite at 3. Asking for 2 and 4 shows that the host matches the version as
    // well as the name.
    const SuiteName refused[] = {
        {kPSActionListSuite, 1}, {kPSBufferSuite, 1}, {kPSHandleSuite, 2},
        {kPSColorSpaceSuite, 1}, {kASZStringSuite, 2}, {kPSActionControlSuite, 4},
    };
    for (const SuiteName& suite : refused) {
        const void* table = nullptr;
        // Refusal means this exact error with the table left null; any other error code is
        // reported too.
        if (gSPBasicSuite->AcquireSuite(suite.name, suite.version, &table) != kSPSuiteNotFoundError || table)
            Fail(std::string("not refused: ") + suite.name + " v" + std::to_string(suite.version));
    }
}

// Through the module's holders, as the host-scripting code uses them.
void CheckHeldSuites(SPPluginRef self)
{
    ASZString name = nullptr;
    if (sPSUIHooks->GetPluginName(self, &name) != 0) {
        Fail("no plug-in name");
    } else {
        // For a length of 5 the string holds 5 characters and the call is told 6, the sixth being
        // the string's own terminator.
        std::string text(sASZString->LengthAsCString(name), '\0');
        sASZString->AsCString(name, text.data(), static_cast<uint32_t>(text.size() + 1), true);
        gPluginName = text;
        sASZString->Release(name);
    }

    PIActionDescriptor descriptor = nullptr;
    // Starts at a value other than 7, so that only GetInteger can make the comparison hold.
    int32_t value = 0;
    if (sPSActionDescriptor->Make(&descriptor) != 0 ||
        sPSActionDescriptor->PutInteger(descriptor, kKeyAbove, 7) != 0 ||
        sPSActionDescriptor->GetInteger(descriptor, kKeyAbove, &value) != 0 || value != 7)
        Fail("descriptor round trip");
    sPSActionDescriptor->Free(descriptor);
}

// Compares two independent answers: the path the host keeps for this plug-in, and the bundle found
// from the address of a variable in this module. Any object of the module would serve as well as
// gFailures.
void CheckOwnBundle(SPPluginRef self)
{
    const void* table = nullptr;
    gSPBasicSuite->AcquireSuite(kSPPluginsSuite, kSPPluginsSuiteVersion4, &table);
    const auto* plugins = static_cast<const SPPluginsSuite*>(table);
    SPFileSpecification fileSpec{};
    if (!plugins || plugins->GetPluginFileSpecification(self, &fileSpec) != 0)
        Fail("no file fileSpec");
    else if (fileSpec.path != plat::Bundle::BundlePathOfModuleContaining(&gFailures))
        Fail(std::string("file fileSpec names another bundle: ") + fileSpec.path);
    gSPBasicSuite->ReleaseSuite(kSPPluginsSuite, kSPPluginsSuiteVersion4);
}

void Start(FilterRecord* record)
{
    gFailures.clear();
    try {
        CheckOfferedSuites();
        CheckRefusedSuites();
        CheckHeldSuites(record->plugInRef);
        CheckOwnBundle(record->plugInRef);
    } catch (unsigned code) {
        // A suite that cannot be acquired ends the remaining checks, but the release and the
        // registration below still take place.
        Fail("a suite could not be acquired: " + std::to_string(code));
    }
    PIUSuitesRelease();
    // Filled anew at each Start, since a taker leaves it null.
    gHandOffSlot = kHandedOverPath;
    ExLibICCRegister(KV_2, &gHandOffSlot);
}

// As the filter takes a handed-over preset: the slot is emptied, so that it is taken only once.
void TakeHandedOverPath()
{
    gTakenPath.clear();
    void* slot = nullptr;
    ExLibICCLookup(KV_2, &slot);
    auto* path = static_cast<const char**>(slot);
    // A null slot means nothing is registered under KV_2; a null path inside it means the path was
    // already taken. Both leave gTakenPath empty.
    if (path && *path) {
        gTakenPath = *path;
        *path = nullptr;
    }
}

} // namespace

extern "C" PI_EXPORT void FilterPluginMain(int16_t selector, FilterRecord* record, intptr_t*, int16_t* result)
{
    PIGuardVoid([&] {
        *result = noErr;
        gSPBasicSuite = record->sSPBasic;
        switch (selector) {
        case filterSelectorStart:
            Start(record);
            break;
        case filterSelectorContinue:
            TakeHandedOverPath();
            break;
        case filterSelectorFinish:
            // Names the same slot address as the registration did. Taking the path changes only
            // the slot's content, so this still matches afterwards.
            ExLibICCRemove(KV_2, &gHandOffSlot);
            break;
        default:
            break;
        }
        gSPBasicSuite = nullptr;
    });
}

// The pointer is into gFailures, so read or copy it before the next Start clears that string.
extern "C" PI_EXPORT const char* SuiteProbeFailures() { return gFailures.c_str(); }
extern "C" PI_EXPORT const char* SuiteProbePluginName() { return gPluginName.c_str(); }
extern "C" PI_EXPORT const char* SuiteProbeTakenPath() { return gTakenPath.c_str(); }
extern "C" PI_EXPORT const char** SuiteProbeHandOffSlot() { return &gHandOffSlot; }
