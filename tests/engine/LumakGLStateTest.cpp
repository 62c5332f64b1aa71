/*
 * Saves the GL context, blend function, colour and shader program, disturbs all of them, and
 * checks that Restore brings them back. Save must run while the context to be remembered is
 * current. The dump is checked last, when the restored values are known to be in force.
 */
#include "engine/LumakGLState.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "support/TestFiles.h"
#include "engine/LumakGLShaderManager.h"
#include "shared/LumakErrors.h"

namespace {

TEST(LumakGLState, RestoresContextBlendColourAndProgramSaved) {
    kvtest::GLTestContext saved(8, 8);
    kvtest::GLTestContext other(8, 8);
    ASSERT_TRUE(saved.ok() && other.ok());
    // Two contexts have just been made, so the one to be saved is selected explicitly.
    ASSERT_TRUE(plat::MakeGLContextCurrent(saved.handle()));
    LumakGLShaderManager shaders;
    const char* const parts[] = {"void main() { gl_FragColor = vec4(1.0); }\n", nullptr};
    const unsigned program = shaders.CreateShaderProgram(nullptr, parts);
    ASSERT_NE(program, 0u);
    ASSERT_EQ(shaders.UseShaderProgram(program), 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.5f, 0.25f, 1.0f, 0.75f);
    ASSERT_EQ(LumakGLState::Save(), 0);

    // These changes must come before the switch, since GL calls act on the current context.
    glBlendFunc(GL_ONE, GL_ZERO);
    glColor4f(0, 0, 0, 0);
    glUseProgram(0);
    ASSERT_TRUE(plat::MakeGLContextCurrent(other.handle()));

    ASSERT_EQ(LumakGLState::Restore(), 0);
    // The queries below read the current context, so their results mean something only if this one
    // is back.
    EXPECT_EQ(plat::CurrentGLContext(), saved.handle());
    GLint value = 0;
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(static_cast<unsigned>(value), program);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[1], 0.25f);
    EXPECT_FLOAT_EQ(colour[3], 0.75f);

    LumakErrors::ClearErrorLog();
    LumakGLState::DebugDump();
    const std::string log = kvtest::ReadFileText(LumakErrors::LogPath());
    // 770 is the decimal value of GL_SRC_ALPHA.
    EXPECT_NE(log.find("LumakGLState::DebugDump> blend source = 770\n"), std::string::npos) << log;
    EXPECT_NE(
        log.find(
            "LumakGLState::DebugDump> cur color    = (0.500000, 0.250000, 1.000000, 0.750000)\n"),
        std::string::npos);
}

}  // namespace
