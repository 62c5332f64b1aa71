/*
 * Checks that preparing the driver adds no_rast_linear to the LP_PERF variable, after a comma if
 * other flags are set, and leaves a list that already holds it unchanged.
 */
#include "platform/GLDriverSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TestFiles.h"

namespace {

TEST(GLDriverSettings, TurnsTheRectangleFastPathOffKeepingTheUsersFlags) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"", "no_rast_linear"},
        {"no_blend", "no_blend,no_rast_linear"},
        {"no_rast_linear,no_tex", "no_rast_linear,no_tex"},
    };
    for (const auto& c : cases) {
        kvtest::ScopedEnv flags("LP_PERF", c.before);
        plat::PrepareGLDriver();
        EXPECT_STREQ(std::getenv("LP_PERF"), c.after) << c.before;
    }
}

}  // namespace
