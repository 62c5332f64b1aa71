/*
 * Answers a plug-in's requests for host function tables by name and version. gSPBasicSuite is the
 * entry point: its AcquireSuite searches the standard list and then, if OffersMoreSuites allows
 * it, the additional one. Tables are handed out as untyped pointers to objects that last as long
 * as the process, so releasing one does nothing.
 */
#include "aperture/BasicSuite.h"

#include <cstring>

#include "aperture/ActionSuites.h"
#include "aperture/BasicSuiteProcs.h"
#include "aperture/BufferSuite.h"
#include "aperture/ColorSpaceSuite.h"
#include "aperture/HandleSuite.h"
#include "aperture/MoreSuites.h"
#include "aperture/PSEmulator.h"
#include "aperture/ExLibICCRegistry.h"
#include "aperture/PSPlugin.h"
#include "aperture/PluginSuites.h"
#include "aperture/ProgressSuite.h"
#include "aperture/PropertySuite.h"
#include "aperture/UIHooksSuite.h"
#include "aperture/ZStringSuite.h"
#include "pluginapi/PIResultCodes.h"

namespace {

// The table pointer carries no type, so each row must pair a name with the table layout that
// callers of that suite expect.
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

// Visible only while OffersMoreSuites() is true; otherwise these names are reported as not found.
const OfferedSuite kTestHostSuites[] = {
    {kPSActionListSuite, kPSActionListSuiteVersion1, &gPSActionListSuite},
    {kPSBufferSuite, kPSBufferSuiteVersion1, &BufferSuite::sSuite},
    {kPSHandleSuite, kPSHandleSuiteVersion2, &HandleSuite::sSuite},
    {kPSColorSpaceSuite, kPSColorSpaceSuiteVersion1, &gPSColorSpaceSuite},
};

// Taking the array by reference keeps its length, so one search serves both lists.
template <size_t N>
const void* FindOffered(const OfferedSuite (&offered)[N], const char* name, int32_t version)
{
    // With a highest version of 4, requests for 2 and 4 get the same table and a request for 5
    // gets none.
    for (const OfferedSuite& suite : offered)
        if (std::strcmp(suite.name, name) == 0 && version <= suite.highestVersion)
            return suite.table;
    return nullptr;
}

// A missing output pointer is a parameter error, while a missing name is treated like an unknown
// suite. On failure *suite is left untouched, so callers must check the code before using it.
SPErr AcquireSuite(const char* name, int32_t version, const void** suite)
{
    if (!suite)
        return kSPBadParameterError;
    if (!name)
        return kSPSuiteNotFoundError;
    const void* table = FindOffered(kOfferedSuites, name, version);
    if (!table && OffersMoreSuites())
        table = FindOffered(kTestHostSuites, name, version);
    if (!table)
        return kSPSuiteNotFoundError;
    *suite = table;
    return 0;
}

// Suites are process-wide constants: nothing to count or free.
SPErr ReleaseSuite(const char*, int32_t) { return 0; }

} // namespace

// The entries are positional and must keep the order of SPBasicSuite's members.
const SPBasicSuite gSPBasicSuite = {
    AcquireSuite,          ReleaseSuite,          basicsuite::IsEqual, basicsuite::AllocateBlock,
    basicsuite::FreeBlock, basicsuite::ReallocateBlock, basicsuite::Undefined,
};
