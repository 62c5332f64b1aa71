#include "shared/LumakGLContext.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TestFiles.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {

std::unique_ptr<plat::HeadlessGLContext> MakeContext() {
    std::string error;
    auto context = plat::HeadlessGLContext::Create(4, 4, error);
    EXPECT_TRUE(context) << error;
    return context;
}

TEST(LumakGLContext, RestoresTheContextCurrentWhenSavedAndTellsContextsApart) {
    auto first = MakeContext();
    auto second = MakeContext();
    ASSERT_TRUE(first && second);

    ASSERT_TRUE(first->makeCurrent());
    LumakGLContext saved;
    EXPECT_TRUE(saved.IsNull());
    saved.Save();
    EXPECT_FALSE(saved.IsNull());
    EXPECT_EQ(saved, LumakGLContext::Current());

    ASSERT_TRUE(second->makeCurrent());
    EXPECT_NE(saved, LumakGLContext::Current());
    EXPECT_EQ(saved.Restore(), 0);
    EXPECT_EQ(plat::CurrentGLContext(), first->handle());
}

TEST(LumakGLContext, NullHolderReleasesTheCurrentContext) {
    auto context = MakeContext();
    ASSERT_TRUE(context);
    const LumakGLContext none;
    ASSERT_TRUE(plat::MakeGLContextCurrent({}));
    EXPECT_EQ(none, LumakGLContext::Current());
    EXPECT_EQ(none.Restore(), 0);

    ASSERT_TRUE(context->makeCurrent());
    EXPECT_EQ(none.Restore(), 0);
    EXPECT_TRUE(plat::CurrentGLContext().isNull());
}

TEST(LumakGLContext, ContextThatIsGoneIsReportedNotRestored) {
    LumakGLContext stale;
    {
        auto context = MakeContext();
        ASSERT_TRUE(context && context->makeCurrent());
        stale.Save();
    }
    LumakErrors::ClearErrorLog();
    EXPECT_EQ(stale.Restore(), kLumakErrFailed);
    EXPECT_TRUE(plat::CurrentGLContext().isNull());
    EXPECT_NE(kvtest::ReadFileText(LumakErrors::LogPath()).find("Event (-1)"), std::string::npos);
}

}  // namespace
