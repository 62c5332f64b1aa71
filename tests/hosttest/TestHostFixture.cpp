/*
 * Runs the leak and misuse checks while the host member still lives, before its destructor frees
 * leftovers.
 */
#include "hosttest/TestHostFixture.h"

#include "hosttest/CallText.h"

namespace kvtest {

void TestHostFixture::TearDown()
{
    EXPECT_EQ(host.Live(), LiveCounts{}) << "objects left alive";
    EXPECT_TRUE(host.Misuses().empty()) << "first misuse: " << (host.Misuses().empty() ? "" : host.Misuses().front());
}

} // namespace kvtest
