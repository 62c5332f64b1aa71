/*
 * Checks how the suite holders acquire a table on first use, keep it, hand it back through
 * PIUSuitesRelease and throw when the host refuses. The holders are globals that outlive a test,
 * so the fixture offers two suites at the start and releases whatever is still held at the end.
 */
#include "hostbridge/PIUSuites.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "FakeBasicSuite.h"
#include "pluginapi/PIResultCodes.h"

namespace {

const PSUIHooksSuite1 kUIHooks = {};
const ASZStringSuite kZString = {};

class PIUSuitesTest : public ::testing::Test {
protected:
    PIUSuitesTest()
    {
        host.offered[kPSUIHooksSuite] = &kUIHooks;
        host.offered[kASZStringSuite] = &kZString;
        gSPBasicSuite = &host.suite;
    }
    ~PIUSuitesTest() override
    {
        // Must come before `host` is destroyed: a suite still held would carry over into the next
        // test.
        PIUSuitesRelease();
        gSPBasicSuite = nullptr;
    }

    // The code a failed acquisition throws.
    template <typename Suite>
    static unsigned ThrownBy(PIUSuite<Suite>& holder)
    {
        // Only an unsigned is caught, so an exception of another type fails the test; 0 means that
        // nothing was thrown.
        try {
            holder.Table();
        } catch (unsigned code) {
            return code;
        }
        return 0;
    }

    kvtest::FakeBasicSuite host;
};

TEST_F(PIUSuitesTest, ASuiteIsAcquiredOnceOnFirstUseAndReleasedWithTheOthers)
{
    EXPECT_FALSE(sPSUIHooks.IsAcquired());
    EXPECT_EQ(sPSUIHooks.operator->(), &kUIHooks);
    EXPECT_EQ(sPSUIHooks.operator->(), &kUIHooks);
    EXPECT_EQ(sASZString.operator->(), &kZString);
    EXPECT_EQ(host.acquired, (std::vector<std::string>{"Photoshop UIHooks Suite for Plug-ins v1",
                                                       "AS ZString Suite v1"}));

    PIUSuitesRelease();
    EXPECT_FALSE(sPSUIHooks.IsAcquired());
    EXPECT_EQ(host.released.size(), 2u);
    // The order of release is left open, so the name is counted rather than compared by position.
    EXPECT_EQ(std::count(host.released.begin(), host.released.end(), "AS ZString Suite v1"), 1);
    PIUSuitesRelease();
    EXPECT_EQ(host.released.size(), 2u) << "nothing is released twice";

    sPSUIHooks.Table();
    EXPECT_EQ(host.acquired.size(), 3u) << "the next call acquires again";
}

TEST_F(PIUSuitesTest, SuitesGoBackToTheBasicSuiteThatGaveThem)
{
    sASZString.Table();
    gSPBasicSuite = nullptr; // the entry clears it between calls
    PIUSuitesRelease();
    EXPECT_EQ(host.released, std::vector<std::string>{"AS ZString Suite v1"});
}

TEST_F(PIUSuitesTest, AFailedAcquisitionThrowsTheHostsCodeAndIsTriedAgain)
{
    EXPECT_EQ(ThrownBy(sPSActionList), static_cast<unsigned>(kSPSuiteNotFoundError));
    EXPECT_EQ(sPSActionList.LastResult(), kSPSuiteNotFoundError);
    EXPECT_FALSE(sPSActionList.IsAcquired());

    // A refusal is not final: once the table is offered, the next use acquires it and LastResult
    // goes back to 0.
    const PSActionListProcs list = {};
    host.offered[kPSActionListSuite] = &list;
    EXPECT_EQ(sPSActionList.operator->(), &list);
    EXPECT_EQ(sPSActionList.LastResult(), 0);
}

TEST_F(PIUSuitesTest, WithoutABasicSuiteTheAcquisitionThrowsParm)
{
    gSPBasicSuite = nullptr;
    EXPECT_EQ(ThrownBy(sPSUIHooks), static_cast<unsigned>(kSPNoBasicSuiteError));
    EXPECT_EQ(sPSUIHooks.LastResult(), kSPNoBasicSuiteError);
    // The error comes from the holder itself, as the fake was never asked.
    EXPECT_TRUE(host.acquired.empty());
}

} // namespace
