/*
 * Checks the calls that register, look up and remove a value in a registry suite which the host
 * may or may not offer. A fake registry logs each call it gets in gCalls, and the fake basic suite
 * logs what was acquired and released, so a test can compare both logs. The cases run from no
 * basic suite, through a host that lacks the registry, to one that has it.
 */
#include "hostbridge/ExLibICCClient.h"

#include <vector>

#include <gtest/gtest.h>

#include "FakeBasicSuite.h"
#include "hostbridge/PIUSuites.h"

namespace {

// What the registry of the fake host was asked.
struct Call {
    char kind;
    uint32_t key;
    void* value;
    friend bool operator==(const Call&, const Call&) = default;
};
std::vector<Call> gCalls;
int gStored = 0;

void Register(uint32_t key, void* value) { gCalls.push_back({'R', key, value}); }
uint8_t Lookup(uint32_t key, void** value)
{
    // The caller's pointer is not logged, so an expected 'L' entry carries a null value.
    gCalls.push_back({'L', key, nullptr});
    *value = &gStored;
    return 1;
}
void Remove(uint32_t key, void* value) { gCalls.push_back({'X', key, value}); }

const _ExLibICCSuite kFakeRegistry = {Register, Lookup, Remove};

class ExLibICCClientTest : public ::testing::Test {
protected:
    ExLibICCClientTest() { gCalls.clear(); }
    // The global would otherwise go on pointing into `host` after that member is destroyed.
    ~ExLibICCClientTest() override { gSPBasicSuite = nullptr; }

    kvtest::FakeBasicSuite host;
    int mine = 0;
};

TEST_F(ExLibICCClientTest, WithoutABasicSuiteNothingHappensAndTheValueStaysAsItWas)
{
    gSPBasicSuite = nullptr;
    ExLibICCRegister(KV_2, &mine);
    void* value = &mine;
    EXPECT_EQ(ExLibICCLookup(KV_2, &value), 0);
    EXPECT_EQ(value, &mine);
    ExLibICCRemove(KV_2, &mine);
    EXPECT_TRUE(host.acquired.empty());
}

TEST_F(ExLibICCClientTest, AHostWithoutTheRegistryIsAskedButNothingIsCalledOrReleased)
{
    gSPBasicSuite = &host.suite;
    ExLibICCRegister(KV_2, &mine);
    void* value = &mine;
    EXPECT_EQ(ExLibICCLookup(KV_2, &value), 0);
    EXPECT_EQ(value, &mine);
    ExLibICCRemove(KV_2, &mine);
    // Three calls give three requests: a refusal is not remembered, so the next call asks again.
    EXPECT_EQ(host.acquired, std::vector<std::string>(3, "Lumak ICC Suite Mach-O v1"));
    EXPECT_TRUE(host.released.empty());
}

TEST_F(ExLibICCClientTest, EachCallHoldsTheRegistryOnlyForItself)
{
    host.offered[kExLibICCSuite] = &kFakeRegistry;
    gSPBasicSuite = &host.suite;

    ExLibICCRegister(KV_2, &mine);
    void* value = nullptr;
    EXPECT_EQ(ExLibICCLookup(KV_2, &value), 1);
    EXPECT_EQ(value, &gStored);
    ExLibICCRemove(KV_2, &mine);

    EXPECT_EQ(gCalls, (std::vector<Call>{{'R', KV_2, &mine}, {'L', KV_2, nullptr}, {'X', KV_2, &mine}}));
    EXPECT_EQ(host.acquired, std::vector<std::string>(3, "Lumak ICC Suite Mach-O v1"));
    EXPECT_EQ(host.released, host.acquired);
    EXPECT_FALSE(sPSUIHooks.IsAcquired()) << "the registry is not kept among the module's suites";
}

} // namespace
