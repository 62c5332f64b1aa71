/*
 * Checks how the host's basic suite hands out the other suites by name and version, and what its
 * string comparison and block procedures answer. The table of offered suites drives the main test,
 * which compares addresses, so a request has to yield the one shared table and not a copy. Names
 * that are not offered, and null arguments, are tried separately.
 */
#include "host/BasicSuite.h"

#include <string>

#include <gtest/gtest.h>

#include "host/ActionSuites.h"
#include "host/ExLibICCRegistry.h"
#include "host/PSPlugin.h"
#include "host/PluginSuites.h"
#include "host/ProgressSuite.h"
#include "host/PropertySuite.h"
#include "host/UIHooksSuite.h"
#include "host/ZStringSuite.h"
#include "pluginapi/PIBufferSuite.h"
#include "pluginapi/PIColorSpaceSuite.h"
#include "pluginapi/PIHandleSuite.h"
#include "pluginapi/PIResultCodes.h"

namespace {

struct Offered {
    const char* name;
    int32_t highestVersion;
    const void* table;
};

// The names are spelled out because a plug-in asks by exactly these characters. A suite added to
// the host, or raised to a higher version, needs its line here changed as well.
const Offered kOffered[] = {
    {"SP Plug-ins Suite", 4, &PSPlugin::gSPPluginsSuite},
    {"SP Access Suite", 3, &PSPlugin::gSPAccessSuite},
    {"Photoshop UIHooks Suite for Plug-ins", 1, &gPIUIHooksSuite},
    {"df135117-c769-11d0-8079-00c04fd7ec47", 2, &gPSActionReferenceSuite},
    {"df135115-c769-11d0-8079-00c04fd7ec47", 2, &gPSActionDescriptorSuite},
    {"bc1e4d70-f953-11d0-8d9f-00c04fd5f7ee", 3, &gPSActionControlSuite},
    {"Photoshop Property Suite for Plug-ins", 1, &gPropertySuite},
    {"Photoshop Progress Suite for Plug-ins", 1, &gPSProgressSuite},
    {"AS ZString Suite", 1, &gASZStringSuite},
    {"Lumak ICC Suite Mach-O", 1, &gExLibICCProcsRec},
};

SPErr Acquire(const char* name, int32_t version, const void** table)
{
    return gHostBasicSuite.AcquireSuite(name, version, table);
}

TEST(BasicSuiteTest, EveryOfferedSuiteIsGivenUpToItsHighestVersionAndRefusedAbove)
{
    for (const Offered& offered : kOffered) {
        // A lower version gets the same table as the highest. For highest version 4 the loop asks
        // for 0, 3 and 4, and 5 is refused below; for highest version 1 it asks for 0 twice, which
        // does no harm.
        for (int32_t version : {0, offered.highestVersion - 1, offered.highestVersion}) {
            const void* table = nullptr;
            EXPECT_EQ(Acquire(offered.name, version, &table), 0) << offered.name << " v" << version;
            EXPECT_EQ(table, offered.table) << offered.name << " v" << version;
            EXPECT_EQ(gHostBasicSuite.ReleaseSuite(offered.name, version), 0);
        }
        const void* table = nullptr;
        EXPECT_EQ(Acquire(offered.name, offered.highestVersion + 1, &table), kSPSuiteNotFoundError)
            << offered.name;
        // A refused request must not leave a pointer that the caller could take for a suite.
        EXPECT_EQ(table, nullptr) << offered.name;
    }
}

// Names match exactly: one trailing space or a change of case is enough to miss.
TEST(BasicSuiteTest, SuitesTheHostDoesNotOfferAreNotFound)
{
    const char* const notOffered[] = {
        kPSActionListSuite, kPSBufferSuite, kPSHandleSuite, kPSColorSpaceSuite,
        "AS ZString Suite ", "as zstring suite", "",
    };
    for (const char* name : notOffered) {
        const void* table = nullptr;
        EXPECT_EQ(Acquire(name, 1, &table), kSPSuiteNotFoundError) << '"' << name << '"';
        EXPECT_EQ(table, nullptr);
    }
    const void* table = nullptr;
    EXPECT_EQ(Acquire(nullptr, 1, &table), kSPSuiteNotFoundError);
    // The name is an offered one, so the error can only concern the missing place for the result.
    EXPECT_EQ(Acquire(kASZStringSuite, 1, nullptr), kSPBadParameterError);
}

TEST(BasicSuiteTest, StringComparisonAndTheBlockProcedures)
{
    const std::string copy = "Do It";
    EXPECT_TRUE(gHostBasicSuite.IsEqual("Do It", copy.c_str()));
    EXPECT_FALSE(gHostBasicSuite.IsEqual("Do It", "Do it"));
    EXPECT_FALSE(gHostBasicSuite.IsEqual("Do It", nullptr));
    EXPECT_TRUE(gHostBasicSuite.IsEqual(nullptr, nullptr));

    // Holds its own address, a value no allocation would return, so any write by the calls below
    // can be noticed.
    void* block = &block;
    EXPECT_EQ(gHostBasicSuite.AllocateBlock(16, &block), kSPUnimplementedError);
    EXPECT_EQ(block, &block) << "nothing is allocated";
    EXPECT_EQ(gHostBasicSuite.ReallocateBlock(nullptr, 16, &block), kSPUnimplementedError);
    EXPECT_EQ(gHostBasicSuite.FreeBlock(nullptr), kSPUnimplementedError);
    EXPECT_EQ(gHostBasicSuite.Undefined(), 0);
}

} // namespace
