// Every header of the interface compiles in C++ as well, and a host written in C++ serves a
// plug-in written in C through the same tables.

#include "pluginapi/ASZStringSuite.h"
#include "pluginapi/ExLibICCSuite.h"
#include "pluginapi/PIActions.h"
#include "pluginapi/PIBarrier.h"
#include "pluginapi/PIBufferSuite.h"
#include "pluginapi/PIChannelPorts.h"
#include "pluginapi/PIColorServices.h"
#include "pluginapi/PIColorSpaceSuite.h"
#include "pluginapi/PIDescriptorParameters.h"
#include "pluginapi/PIFilter.h"
#include "pluginapi/PIHandleSuite.h"
#include "pluginapi/PIPixelMap.h"
#include "pluginapi/PIProgressSuite.h"
#include "pluginapi/PIPropertySuite.h"
#include "pluginapi/PIResultCodes.h"
#include "pluginapi/PISelection.h"
#include "pluginapi/PITypes.h"
#include "pluginapi/PIUIHooksSuite.h"
#include "pluginapi/SPBasic.h"

#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "HeadersFromC.h"

namespace {

// The codes the host answers are the big-endian readings of their four characters.
static_assert(PIFourCC("P!Fd") == 0x50214664);
static_assert(PIFourCC("!IMP") == 0x21494D50);
static_assert(PIFourCC("PARM") == 0x5041524d);
static_assert(int16_t(PIFourCC("PARM")) == 21069); // what a 16-bit answer keeps of it

std::map<uint32_t, void*> gRegistry;
int gAcquired = 0;

void Register(uint32_t key, void* value) { gRegistry[key] = value; }

uint8_t Lookup(uint32_t key, void** value)
{
    *value = nullptr;
    auto found = gRegistry.find(key);
    if (found == gRegistry.end())
        return 0;
    *value = found->second;
    return 1;
}

void Remove(uint32_t key, void*) { gRegistry.erase(key); }

const _ExLibICCSuite kRegistry = {Register, Lookup, Remove};

SPErr AcquireSuite(const char* name, int32_t version, const void** suite)
{
    if (std::strcmp(name, kExLibICCSuite) != 0 || version > kExLibICCSuiteVersion1)
        return kSPSuiteNotFoundError;
    ++gAcquired;
    *suite = &kRegistry;
    return 0;
}

SPErr ReleaseSuite(const char*, int32_t)
{
    --gAcquired;
    return 0;
}

TEST(PluginApiHeadersTest, PluginInCUsesTheTablesOfAHostInCpp)
{
    const SPBasicSuite basic = {AcquireSuite, ReleaseSuite, nullptr, nullptr, nullptr, nullptr, nullptr};
    FilterRecord record{};
    record.sSPBasic = &basic;
    int slot = 0;
    void* found = nullptr;

    EXPECT_EQ(RegisterThroughRecordFromC(&record, &slot, &found), 0);
    EXPECT_EQ(found, &slot);
    EXPECT_EQ(gRegistry.at(KV_2), &slot);
    EXPECT_EQ(gAcquired, 0);
}

} // namespace
