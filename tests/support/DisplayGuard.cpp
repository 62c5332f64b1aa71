// Linked into the programs whose tests show windows on an X server (kv_add_test's GUI option):
// where no display answers they report every test skipped, and the test main ends with ctest's
// skip status, before anything could make Qt end the process in its platform plug-in. A run
// that requires a display (KV_REQUIRE_DISPLAY, set by scripts/test.sh) fails instead.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/TestMain.h"
#include "ui/QtApplication.h"

namespace kvtest {
namespace {

bool DisplayRequired()
{
    const char* required = std::getenv("KV_REQUIRE_DISPLAY");
    return required && *required && std::string(required) != "0";
}

class DisplayGuard : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (ui::DisplayAvailable())
            return;
        if (DisplayRequired())
            FAIL() << "this run requires a display (KV_REQUIRE_DISPLAY), and none answers";
        NoteSkippedWithoutDisplay();
        GTEST_SKIP() << "no X display answers: the test run starts one (scripts/test.sh)";
    }
};

[[maybe_unused]] ::testing::Environment* const sDisplayGuard = ::testing::AddGlobalTestEnvironment(new DisplayGuard);

} // namespace
} // namespace kvtest
