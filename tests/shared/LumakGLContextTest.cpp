/*
 * Exercises saving, comparing and restoring the current GL context with headless contexts. Each
 * test first sets the current context, shared state that Save and Current read, then checks
 * Restore by its result code and by asking the platform what is current afterwards.
 */
#include "shared/LumakGLContext.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TestFiles.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"
#include "support/GLFixtures.h"

namespace {

using kvtest::MakeHeadlessGLContext;

TEST(LumakGLContext, RestoresTheContextCurrentWhenSavedAndTellsContextsApart) {
    auto first = MakeHeadlessGLContext();
    auto second = MakeHeadlessGLContext();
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
    auto context = MakeHeadlessGLContext();
    ASSERT_TRUE(context);
    const LumakGLContext none;
    // With nothing current, the null holder equals Current, and Restore must succeed although
    // there is nothing to release.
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
        auto context = MakeHeadlessGLContext();
        ASSERT_TRUE(context && context->makeCurrent());
        stale.Save();
    }
    // Cleared once the inner scope has ended the saved context's life, so the event found below
    // comes from Restore.
    LumakErrors::ClearErrorLog();
    EXPECT_EQ(stale.Restore(), kLumakErrFailed);
    EXPECT_TRUE(plat::CurrentGLContext().isNull());
    EXPECT_NE(kvtest::ReadFileText(LumakErrors::LogPath()).find("Event (-1)"), std::string::npos);
}

}  // namespace
