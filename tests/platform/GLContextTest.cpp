/*
 * Creates headless OpenGL contexts and checks drawing, switching and release through the calls
 * that get and set the current context. That state belongs to the thread, so a context has to be
 * made current before any gl call, and each test makes its own.
 */
#include "platform/GLContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>

#include "support/GLFixtures.h"

namespace {

using kvtest::MakeHeadlessGLContext;

TEST(GLContext, HeadlessContextHasCompatibilityProfileAndDrawsIntoItsSurface) {
    auto context = MakeHeadlessGLContext();
    ASSERT_TRUE(context && context->makeCurrent());
    EXPECT_EQ(plat::CurrentGLContext(), context->handle());
    // A core profile answers null to this query, so a string here shows that the older interface
    // is available.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(extensions, nullptr);
    EXPECT_GT(std::strlen(extensions), 0u);

    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GLContext, SavedContextIsMadeCurrentAgainAndNullReleases) {
    auto first = MakeHeadlessGLContext();
    auto second = MakeHeadlessGLContext();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->handle(), second->handle());

    ASSERT_TRUE(first->makeCurrent());
    // The saved handle is a plain value; restoring it needs no access to the context object.
    const plat::GLContextHandle saved = plat::CurrentGLContext();
    ASSERT_TRUE(second->makeCurrent());
    EXPECT_EQ(plat::CurrentGLContext(), second->handle());
    ASSERT_TRUE(plat::MakeGLContextCurrent(saved));
    EXPECT_EQ(plat::CurrentGLContext(), first->handle());

    ASSERT_TRUE(plat::MakeGLContextCurrent({}));
    EXPECT_TRUE(plat::CurrentGLContext().isNull());
    // Releasing again with nothing current still counts as success.
    EXPECT_TRUE(plat::MakeGLContextCurrent({}));
}

TEST(GLContext, RefusesEmptySurface) {
    std::string error;
    EXPECT_FALSE(plat::HeadlessGLContext::Create(0, 4, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
