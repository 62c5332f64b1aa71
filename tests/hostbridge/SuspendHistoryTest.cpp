// Running a callback in one history state of the target document.

#include <gtest/gtest.h>

#include "hostbridge/PIUSuites.h"
#include "hostbridge/SuspendHistory.h"
#include "pluginapi/PIResultCodes.h"

namespace {

TEST(SuspendHistoryTest, WithoutTheHostsSuitesTheCallbackIsNotRunAndTheErrorKept)
{
    // Being static, the flag needs no capture, so the lambda still converts to a plain function
    // pointer.
    static bool called = false;
    const auto callback = [](void*) -> int32_t {
        called = true;
        return 0;
    };
    gSPBasicSuite = nullptr;
    SuspendHistoryData data;
    // The error must arrive twice, as the return value and in data.result.
    EXPECT_EQ(SuspendHistory(callback, &data), static_cast<int32_t>(kSPNoBasicSuiteError));
    EXPECT_EQ(data.result, static_cast<int32_t>(kSPNoBasicSuiteError));
    EXPECT_FALSE(called);
    PIUSuitesRelease();
}

} // namespace
