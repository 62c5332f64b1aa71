/*
 * Checks kernel-release parsing, the running kernel's version, the beep fallback and short sleeps.
 * The parser is first tried on fixed strings, then supplies the expected numbers for GetOSVersion
 * from what uname reports. Beeps are counted in a global that the installed source increments.
 */
#include "platform/SystemInfo.h"

#include <string>

#include <sys/utsname.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(SystemInfoTest, KernelReleaseParsing)
{
    struct Case {
        const char* release;
        int major, minor, fix;
    };
    // Parsing ends at the first part that is no number or does not fit: "6.x.3" gives 6, 0, 0 and
    // the 3 is not read.
    const Case cases[] = {
        {"6.1.0-18-amd64", 6, 1, 0},
        {"5.15", 5, 15, 0},
        {"6", 6, 0, 0},
        {"4.19.112+", 4, 19, 112},
        {"6.x.3", 6, 0, 0},
        {"garbage", 0, 0, 0},
        {"", 0, 0, 0},
        {"-1.2.3", 0, 0, 0},
        {"99999999999.1.2", 0, 0, 0},
        {"3.99999999999", 3, 0, 0},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a number the parser leaves unwritten fails.
        int major = -1, minor = -1, fix = -1;
        plat::ParseKernelRelease(c.release, major, minor, fix);
        EXPECT_EQ(major, c.major) << c.release;
        EXPECT_EQ(minor, c.minor) << c.release;
        EXPECT_EQ(fix, c.fix) << c.release;
    }
}

TEST(SystemInfoTest, OSVersionIsTheRunningKernels)
{
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    int expected[3], actual[3];
    plat::ParseKernelRelease(names.release, expected[0], expected[1], expected[2]);
    plat::GetOSVersion(actual[0], actual[1], actual[2]);
    EXPECT_GT(actual[0], 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(actual[i], expected[i]);
}

int gBeeps = 0;

TEST(SystemInfoTest, BeepUsesTheInstalledSourceWhenStandardErrorIsNoTerminal)
{
    if (isatty(STDERR_FILENO))
        GTEST_SKIP() << "standard error is a terminal, which gets the bell instead";
    gBeeps = 0;
    // Of the three calls only the second has a source installed, hence the count of 1.
    plat::Beep();
    plat::SetBeepSource([] { ++gBeeps; });
    plat::Beep();
    plat::SetBeepSource(nullptr);
    plat::Beep();
    EXPECT_EQ(gBeeps, 1);
}

TEST(SystemInfoTest, SleepReturnsForZeroAndNegativeDurations)
{
    plat::SleepMilliseconds(0);
    plat::SleepMilliseconds(-5);
    plat::SleepMilliseconds(1);
}

} // namespace
