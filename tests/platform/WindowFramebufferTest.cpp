/*
 * Checks which framebuffer stands for the window in the current GL context: the one a provider
 * returns for that context, else 0. Two headless contexts are made current in turn, so a provider
 * registered for one can be seen not to affect the other.
 */
#include "platform/WindowFramebuffer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include "support/GLFixtures.h"

namespace {

using kvtest::MakeHeadlessGLContext;

GLint BoundFramebuffer(GLenum binding) {
    GLint name = -1;
    glGetIntegerv(binding, &name);
    return name;
}

TEST(WindowFramebuffer, IsZeroUnlessThePaneOfTheCurrentContextProvidesOne) {
    auto pane = MakeHeadlessGLContext();
    auto other = MakeHeadlessGLContext();
    ASSERT_TRUE(pane && other);
    ASSERT_TRUE(plat::MakeGLContextCurrent({}));
    EXPECT_EQ(plat::WindowFramebuffer(), 0u);

    ASSERT_TRUE(pane->makeCurrent());
    GLuint paneTarget = 0;
    glGenFramebuffers(1, &paneTarget);
    plat::SetWindowFramebufferProvider(pane->handle(), [paneTarget] { return paneTarget; });
    EXPECT_EQ(plat::WindowFramebuffer(), paneTarget);
    // Binding 0 first makes sure that the name read back below comes from BindWindowFramebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    plat::BindWindowFramebuffer();
    EXPECT_EQ(BoundFramebuffer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(paneTarget));
    EXPECT_EQ(BoundFramebuffer(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(paneTarget));

    ASSERT_TRUE(other->makeCurrent());
    EXPECT_EQ(plat::WindowFramebuffer(), 0u);

    ASSERT_TRUE(pane->makeCurrent());
    // An empty function removes the provider; this comes before the framebuffer it returns is
    // deleted.
    plat::SetWindowFramebufferProvider(pane->handle(), {});
    plat::BindWindowFramebuffer();
    EXPECT_EQ(BoundFramebuffer(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    glDeleteFramebuffers(1, &paneTarget);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
