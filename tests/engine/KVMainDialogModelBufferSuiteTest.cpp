// The model hands the host's buffer suite to the allocator in the build that takes its buffers
// from the host, and fails with the host's code when it cannot have it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../hostbridge/FakeBasicSuite.h"
#include "engine/KVMainDialogModel.h"
#include "hostbridge/PIUSuites.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/KVFilterBuild.h"
#include "shared/LumakMemoryAllocator.h"

namespace {

// Counts calls to the host's allocation function. It is global because the suite holds plain
// function pointers, which can't carry state.
int gHostAllocations = 0;
Ptr CountedNew(uint32_t*, uint32_t minimum)
{
    ++gHostAllocations;
    return static_cast<Ptr>(std::malloc(minimum));
}
// Takes the address of the caller's pointer and clears it after the release, so that the pointer
// does not dangle.
void FreeBuffer(Ptr* buffer)
{
    std::free(*buffer);
    *buffer = nullptr;
}
constexpr PSBufferSuite1 kSuite{CountedNew, FreeBuffer, nullptr, nullptr};

KVFilterBuild HostFirst()
{
    KVFilterBuild build = KVFilterBuild::Current();
    build.hostBufferMemoryFirst = true;
    return build;
}

// Installs a build that prefers host memory and puts the former one back. The installed build is a
// member, not a temporary, so it exists for as long as it is installed.
class ModelBufferSuiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = &KVFilterBuild::Current();
        KVFilterBuild::Install(hostFirst_);
    }
    // Buffers go before the suite that serves them, and the suites before the basic suite's
    // pointer is cleared. The second test's fake host is a local and already gone here, which is
    // why that test releases everything itself.
    void TearDown() override
    {
        LumakMemoryAllocator::ReleaseHostBuffers();
        PIUSuitesRelease();
        gSPBasicSuite = nullptr;
        KVFilterBuild::Install(*previous_);
    }
    const KVFilterBuild* previous_ = nullptr;
    const KVFilterBuild hostFirst_ = HostFirst();
};

TEST_F(ModelBufferSuiteTest, WithoutABasicSuiteTheModelFailsWithParm)
{
    FilterRecord record{};
    try {
        KVMainDialogModel model(&record);
        ADD_FAILURE() << "made a model";
    } catch (unsigned code) {
        EXPECT_EQ(code, static_cast<unsigned>(kSPNoBasicSuiteError));
    }
    // The same zeroed record now makes a model, which shows that the failure came from the build's
    // setting and not from the record.
    KVFilterBuild::Install(*previous_);
    EXPECT_NO_THROW(KVMainDialogModel{&record});
    EXPECT_NO_THROW(KVMainDialogModel{nullptr});
}

TEST_F(ModelBufferSuiteTest, TheHostsRefusalIsThrownAndItsSuiteServesTheBuffers)
{
    kvtest::FakeBasicSuite host;
    FilterRecord record{};
    record.sSPBasic = &host.suite;
    gSPBasicSuite = &host.suite;
    // The host exists but offers no buffer suite yet, so the code must differ from the one for a
    // missing basic suite.
    try {
        KVMainDialogModel model(&record);
        ADD_FAILURE() << "made a model";
    } catch (unsigned code) {
        EXPECT_NE(code, 0u);
        EXPECT_NE(code, static_cast<unsigned>(kSPNoBasicSuiteError));
    }

    host.offered[kPSBufferSuite] = &kSuite;
    KVMainDialogModel model(&record);
    // Reset after the model is made, so that allocations by its constructor don't count.
    gHostAllocations = 0;
    void* block = LumakMemoryAllocator::Alloc(4096, kLumakMemoryAnySource);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(gHostAllocations, 1);
    EXPECT_EQ(LumakMemoryAllocator::Free(block), 0);
    // While the host lives: its suites go back to it.
    LumakMemoryAllocator::ReleaseHostBuffers();
    PIUSuitesRelease();
    // Exactly one entry: the refused request left nothing to give back, and the granted suite is
    // released once.
    EXPECT_EQ(host.released, std::vector<std::string>{std::string(kPSBufferSuite) + " v1"});
}

} // namespace
