// The sweep's own logic: it passes a sound member and reports a leak and a result that lost its
// sign.

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostbridge/PIUSuites.h"
#include "hosttest/MemberSweep.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace kvtest {
namespace {

constexpr DescriptorEventID kEvent = PI_FOURCC('T', 'e', 's', 't');

// Plays kEvent with one key. A flawed member keeps its descriptor after a failure, or answers
// the host's code as an unsigned 16-bit number.
int32_t PlayOneKey(bool freesOnFailure, bool keepsSign)
{
    PIActionDescriptor descriptor = nullptr;
    OSErr result = -1;
    try {
        result = sPSActionDescriptor->Make(&descriptor);
        if (result == noErr)
            result = sPSActionDescriptor->PutInteger(descriptor, kKeyWidth, 3);
        if (result == noErr)
            result = sPSActionControl->Play(nullptr, kEvent, descriptor, plugInDialogSilent);
    } catch (...) {
        result = -1;
    }
    if (descriptor && (result == noErr || freesOnFailure))
        sPSActionDescriptor->Free(descriptor);
    return keepsSign ? result : static_cast<uint16_t>(result);
}

SweepRow Row(bool freesOnFailure, bool keepsSign)
{
    return {"PlayOneKey", [](TestHost& host) { host.ScriptPlay(kEvent, {}); },
            [=] { return PlayOneKey(freesOnFailure, keepsSign); }, {}, true};
}

// The messages of the failures the sweep reports over one row.
std::vector<std::string> SweepFailures(const SweepRow& row)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        RunMemberSweep({row});
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i)
        messages.emplace_back(results.GetTestPartResult(i).message());
    return messages;
}

TEST(MemberSweep, PassesASoundMember)
{
    EXPECT_THAT(SweepFailures(Row(true, true)), ::testing::IsEmpty());
}

// After a failed put, a refused control suite and a failed play.
TEST(MemberSweep, ReportsALeakAfterEveryFailureThatLeaks)
{
    const std::vector<std::string> failures = SweepFailures(Row(false, true));
    EXPECT_EQ(failures.size(), 3u);
    EXPECT_THAT(failures, ::testing::Each(::testing::HasSubstr("objects left alive")));
}

TEST(MemberSweep, ReportsAResultThatLostItsSign)
{
    const std::vector<std::string> failures = SweepFailures(Row(true, false));
    EXPECT_THAT(failures, ::testing::Contains(::testing::HasSubstr("failed call 5: Control.Play")));
    EXPECT_THAT(failures, ::testing::Each(::testing::HasSubstr("outcome.result")));
}

} // namespace
} // namespace kvtest
