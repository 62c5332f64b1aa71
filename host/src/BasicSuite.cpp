/*
 * Answers a plug-in's request for a suite, given by name and version, with a pointer to a table of
 * procedures. AcquireSuite searches the regular offers first and turns to the test host's list
 * only if nothing matched and OffersMoreSuites() agrees. gHostBasicSuite joins this lookup with
 * the string and block procedures of basicsuite, so it is the table through which the others are
 * reached.
 */
#include "host/BasicSuite.h"

#include <cstring>

#include "host/ActionSuites.h"
#include "host/BasicSuiteProcs.h"
#include "host/BufferSuite.h"
#include "host/ColorSpaceSuite.h"
#include "host/HandleSuite.h"
#include "host/MoreSuites.h"
#include "host/PSEmulator.h"
#include "host/ExLibICCRegistry.h"
#include "host/PSPlugin.h"
#include "host/PluginSuites.h"
#include "host/ProgressSuite.h"
#include "host/PropertySuite.h"
#include "host/UIHooksSuite.h"
#include "host/ZStringSuite.h"
#include "pluginapi/PIResultCodes.h"

namespace {

// The tables have different types, hence the untyped pointer: the plug-in must cast it to the
// struct that belongs to the name it asked for.
struct OfferedSuite {
    const char* name;
    int32_t highestVersion;
    const void* table;
};

// Searched in this order; every version up to the highest gets the same table.
const OfferedSuite kOfferedSuites[] = {
    {kSPPluginsSuite, kSPPluginsSuiteVersion4, &PSPlugin::gSPPluginsSuite},
    {kSPAccessSuite, kSPAccessSuiteVersion3, &PSPlugin::gSPAccessSuite},
    {kPSUIHooksSuite, kPSUIHooksSuiteVersion1, &gPIUIHooksSuite},
    {kPSActionReferenceSuite, kPSActionReferenceSuiteVersion2, &gPSActionReferenceSuite},
    {kPSActionDescriptorSuite, kPSActionDescriptorSuiteVersion2, &gPSActionDescriptorSuite},
    {kPSActionControlSuite, kPSActionControlSuiteVersion3, &gPSActionControlSuite},
    {kPIPropertySuite, kPIPropertySuiteVersion1, &gPropertySuite},
    {kPSProgressSuite, kPSProgressSuiteVersion1, &gPSProgressSuite},
    {kASZStringSuite, kASZStringSuiteVersion1, &gASZStringSuite},
    {kExLibICCSuite, kExLibICCSuiteVersion1, &gExLibICCProcsRec},
};

const OfferedSuite kTestHostSuites[] = {
    {kPSActionListSuite, kPSActionListSuiteVersion1, &gPSActionListSuite},
    {kPSBufferSuite, kPSBufferSuiteVersion1, &BufferSuite::sSuite},
    {kPSHandleSuite, kPSHandleSuiteVersion2, &HandleSuite::sSuite},
    {kPSColorSpaceSuite, kPSColorSpaceSuiteVersion1, &gPSColorSpaceSuite},
};

// The name must not be null, since strcmp reads it. With a highest version of 2, requests for 1
// and 2 get the table and 3 gets null; there is no lower limit.
template <size_t N>
const void* FindOffered(const OfferedSuite (&offered)[N], const char* name, int32_t version)
{
    for (const OfferedSuite& suite : offered)
        if (std::strcmp(suite.name, name) == 0 && version <= suite.highestVersion)
            return suite.table;
    return nullptr;
}

SPErr AcquireSuite(const char* name, int32_t version, const void** suite)
{
    // A null output pointer is a bad parameter, but a null name counts as a suite that was not
    // found.
    if (!suite)
        return kSPBadParameterError;
    if (!name)
        return kSPSuiteNotFoundError;
    const void* table = FindOffered(kOfferedSuites, name, version);
    if (!table && OffersMoreSuites())
        table = FindOffered(kTestHostSuites, name, version);
    // *suite is left as it was on failure, so callers must go by the result code.
    if (!table)
        return kSPSuiteNotFoundError;
    *suite = table;
    return 0;
}

// Suites are process-wide constants: nothing to count or free.
SPErr ReleaseSuite(const char*, int32_t) { return 0; }

} // namespace

// The entries are positional and must keep the member order of SPBasicSuite.
const SPBasicSuite gHostBasicSuite = {
    AcquireSuite,          ReleaseSuite,          basicsuite::IsEqual, basicsuite::AllocateBlock,
    basicsuite::FreeBlock, basicsuite::ReallocateBlock, basicsuite::Undefined,
};
