#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TestFiles.h"
#include "ui/QtApplication.h"

namespace {

// The application object is made once per process, so this binary holds this one test.
TEST(QtApplication, MadeWithTheEglIntegrationAndTheDriverPrepared)
{
    kvtest::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    kvtest::ScopedEnv integration("QT_XCB_GL_INTEGRATION", "");
    kvtest::ScopedEnv driver("LP_PERF", "");
    ASSERT_NE(ui::EnsureApplication(), nullptr);
    EXPECT_STREQ(std::getenv("QT_XCB_GL_INTEGRATION"), "xcb_egl");
    EXPECT_NE(std::string(std::getenv("LP_PERF")).find("no_rast_linear"), std::string::npos);
    EXPECT_EQ(ui::EnsureApplication(), QApplication::instance());
}

}  // namespace
