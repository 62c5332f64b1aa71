/*
 * Builds shader programs from lists of source parts, draws a full-viewport quad with them and
 * checks the resulting pixel, the returned codes and the text of the error log. The usual path is
 * CreateShaderProgram, then UseShaderProgram, then SetUniformVariable, which works on the program
 * in use, and finally a draw. Failures show up twice, as a return value and as log lines, so the
 * fixture clears the log before each test. Several tests also ask GL directly, because the
 * manager's record of the current program can differ from what GL has bound.
 */
#include "engine/LumakGLShaderManager.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <string>

#include "GLTestContext.h"
#include "support/TestFiles.h"
#include "engine/LumakGLErrors.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {

using kvtest::RGBA;

// The colour comes from three uniforms spread over several source parts.
const char* const kColourParts[] = {
    "uniform float u_red;\n", "uniform vec2 u_greenBlue;\n",
    "void main() { gl_FragColor = vec4(u_red, u_greenBlue, 1.0); }\n", nullptr};

// Both samplers feed the colour, so linking keeps both uniforms; one that is never read would have
// no location to set or query.
const char* const kTwoSamplerParts[] = {
    "uniform sampler2D u_first;\n"
    "uniform sampler2D u_second;\n"
    "void main() {\n"
    "  gl_FragColor = texture2D(u_first, gl_TexCoord[0].st) + texture2D(u_second, "
    "gl_TexCoord[0].st);\n"
    "}\n",
    nullptr};

// The file is read again on each call, so a string kept by a test is a snapshot and does not show
// later entries.
std::string LogText() { return kvtest::ReadFileText(LumakErrors::LogPath()); }

// The text stops before the line number, so a check does not depend on where in the source the
// event was raised.
std::string EventLine(int code) { return "Event (" + std::to_string(code) + ") on line "; }

// The quad has the size of the context in pixels and is coloured by whichever program is bound.
// Each texture coordinate comes before its vertex because glVertex takes the coordinate current at
// that moment.
void FillViewport(const kvtest::GLTestContext& gl) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(static_cast<float>(gl.width()), 0);
    glTexCoord2f(1, 1);
    glVertex2f(static_cast<float>(gl.width()), static_cast<float>(gl.height()));
    glTexCoord2f(0, 1);
    glVertex2f(0, static_cast<float>(gl.height()));
    glEnd();
}

class LumakGLShaderManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_gl.ok());
        LumakErrors::ClearErrorLog();
    }

    // The context is declared before the manager, so it exists when the manager is constructed and
    // is destroyed after it.
    kvtest::GLTestContext m_gl{16, 16};
    LumakGLShaderManager m_shaders;
};

TEST_F(LumakGLShaderManagerTest, ProgramFromSourcePartsDrawsWithUniformsSetByName) {
    EXPECT_TRUE(LumakGLShaderManager::ShadersAvailable());
    const unsigned program = m_shaders.CreateShaderProgram(nullptr, kColourParts);
    ASSERT_NE(program, 0u) << LogText();
    ASSERT_EQ(m_shaders.UseShaderProgram(program), 0);
    EXPECT_EQ(m_shaders.CurrentProgram(), program);
    // Red 1 with green and blue (0, 1) gives the vector (1, 0, 1, 1), which reads back as 255, 0,
    // 255, 255.
    EXPECT_EQ(m_shaders.SetUniformVariable("u_red", 1.0f), 0);
    EXPECT_EQ(m_shaders.SetUniformVariable("u_greenBlue", Vec2{0.0f, 1.0f}), 0);
    FillViewport(m_gl);
    EXPECT_EQ(kvtest::GLTestContext::Pixel(8, 8), (RGBA{255, 0, 255, 255}));

    // The array forms set consecutive elements.
    const Vec2 greenOnly[] = {{1.0f, 0.0f}};
    EXPECT_EQ(m_shaders.SetUniformVariable("u_greenBlue", 1, greenOnly), 0);
    const float red[] = {0.0f};
    EXPECT_EQ(m_shaders.SetUniformVariable("u_red", 1, red), 0);
    FillViewport(m_gl);
    EXPECT_EQ(kvtest::GLTestContext::Pixel(8, 8), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(LogText(), "");
}

TEST_F(LumakGLShaderManagerTest, MissingUniformAnswers1013AndLogsByForm) {
    const char* const parts[] = {"uniform float u_unread;\nuniform int u_flag;\n",
                                 "void main() { gl_FragColor = vec4(float(u_flag)); }\n", nullptr};
    const unsigned program = m_shaders.CreateShaderProgram(nullptr, parts);
    ASSERT_NE(program, 0u) << LogText();
    ASSERT_EQ(m_shaders.UseShaderProgram(program), 0);

    // The log is not cleared between these calls, so their order matters. This integer call must
    // write the named message but no event line, and that absence can be checked only before the
    // float call below adds the event.
    EXPECT_EQ(m_shaders.SetUniformVariable("u_missing", 1), kLumakErrGLUniform);
    EXPECT_NE(
        LogText().find(
            "LumakGLShaderManager::SetUniformVariable> ERROR: variable \"u_missing\" not found\n"),
        std::string::npos);
    EXPECT_EQ(LogText().find(EventLine(kLumakErrGLUniform)), std::string::npos);

    // A uniform the program declares but never reads is gone after linking.
    EXPECT_EQ(m_shaders.SetUniformVariable("u_unread", 0.5f), kLumakErrGLUniform);
    EXPECT_NE(LogText().find(EventLine(kLumakErrGLUniform)), std::string::npos);
    const int flags[] = {1};
    EXPECT_EQ(m_shaders.SetUniformVariable("u_other", 1, flags), kLumakErrGLUniform);
    EXPECT_EQ(m_shaders.SetUniformVariable("u_flag", 1), 0);
}

TEST_F(LumakGLShaderManagerTest, CompileFailureLogsTheCompilersMessage) {
    const char* const broken[] = {"void main() { gl_FragColor = vec4(1.0) }\n", nullptr};
    EXPECT_EQ(m_shaders.CreateShaderProgram(nullptr, broken), 0u);
    const std::string log = LogText();
    EXPECT_NE(log.find("LumakGLShaderManager::CompileShader> Error in shader compilation!\n"),
              std::string::npos);
    const std::string infoPrefix = "LumakGLShaderManager::CompileShader> Info log: ";
    const size_t info = log.find(infoPrefix);
    ASSERT_NE(info, std::string::npos);
    // The search starts behind the prefix, so no earlier log line can satisfy it.
    EXPECT_NE(log.find("error", info + infoPrefix.size()), std::string::npos) << log;
    EXPECT_NE(log.find(EventLine(kLumakErrGLShader)), std::string::npos);

    // CreateShader accepts source that does not compile and still returns a shader; the fault
    // appears only when CompileShader runs. A failed compile is a status of the shader, not a GL
    // error, so the error flag must stay clear.
    const unsigned shader = m_shaders.CreateShader(GL_FRAGMENT_SHADER, broken);
    ASSERT_NE(shader, 0u);
    EXPECT_EQ(m_shaders.CompileShader(shader), kLumakErrGLShader);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LumakGLShaderManagerTest, LinkFailureLogsTheLinkersMessage) {
    // A function without main gets through compilation, so the failure is reached in the link
    // step.
    const char* const noMain[] = {"void helper() {}\n", nullptr};
    EXPECT_EQ(m_shaders.CreateShaderProgram(nullptr, noMain), 0u);
    const std::string log = LogText();
    EXPECT_NE(log.find("LumakGLShaderManager::LinkProgram> Error in program linkage!\n"),
              std::string::npos);
    const std::string infoPrefix = "LumakGLShaderManager::LinkProgram> Info log: ";
    const size_t info = log.find(infoPrefix);
    ASSERT_NE(info, std::string::npos);
    // The character after the prefix must not be a line end, which shows that the linker's message
    // is not empty.
    EXPECT_NE(log[info + infoPrefix.size()], '\n') << log;
    EXPECT_NE(log.find(EventLine(kLumakErrGLShader)), std::string::npos);
}

TEST_F(LumakGLShaderManagerTest, MissingOrEmptySourceListIsRefused) {
    // The list holds nothing but its terminator, so it has no parts. The log is read after all
    // three calls: the test fixes which events appear, not which call wrote them.
    const char* const empty[] = {nullptr};
    EXPECT_EQ(m_shaders.CreateShader(GL_FRAGMENT_SHADER, nullptr), 0u);
    EXPECT_EQ(m_shaders.CreateShader(GL_FRAGMENT_SHADER, empty), 0u);
    EXPECT_EQ(m_shaders.CreateShaderProgram(nullptr, empty), 0u);
    EXPECT_NE(LogText().find(EventLine(kLumakErrOutOfMemory)), std::string::npos);
    EXPECT_NE(LogText().find(EventLine(kLumakErrGLShader)), std::string::npos);
}

TEST_F(LumakGLShaderManagerTest, AttachesOnceAndDetachesOnlyWhatIsAttached) {
    const unsigned program = m_shaders.CreateProgram();
    const unsigned shader = m_shaders.CreateShader(GL_FRAGMENT_SHADER, kColourParts);
    ASSERT_NE(program, 0u);
    ASSERT_NE(shader, 0u);
    // Detaching a shader that is not attached counts as success. Attaching it twice does too,
    // although GL itself raises an error for a second attach, so the count is asked from GL and
    // the log must stay empty.
    EXPECT_EQ(m_shaders.DetachShader(program, shader), 0);
    EXPECT_EQ(m_shaders.AttachShader(program, shader), 0);
    EXPECT_EQ(m_shaders.AttachShader(program, shader), 0);
    GLint attached = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 1);
    EXPECT_TRUE(m_shaders.IsShaderAttached(program, shader));
    EXPECT_EQ(m_shaders.DetachShader(program, shader), 0);
    EXPECT_FALSE(m_shaders.IsShaderAttached(program, shader));
    EXPECT_EQ(LogText(), "");

    // With the arguments swapped, a shader name stands where a program is expected. This logs an
    // event, so it has to come after the check for an empty log.
    EXPECT_FALSE(m_shaders.IsShaderAttached(shader, program));
    EXPECT_NE(LogText().find(EventLine(kLumakErrBadParameter)), std::string::npos);
    EXPECT_EQ(m_shaders.DeleteShaderProgram(0), 0);
    EXPECT_EQ(m_shaders.DeleteShaderProgram(program), 0);
}

TEST_F(LumakGLShaderManagerTest, UseShaderProgramRecordsEvenWhatItRefuses) {
    const unsigned program = m_shaders.CreateShaderProgram(nullptr, kColourParts);
    ASSERT_NE(program, 0u);
    ASSERT_EQ(m_shaders.UseShaderProgram(program), 0);

    // The test relies on GL not having handed out a name this far above the program just made. The
    // manager then reports the refused name while GL keeps the old program bound.
    const unsigned notAProgram = program + 1000;
    EXPECT_EQ(m_shaders.UseShaderProgram(notAProgram), kLumakErrBadParameter);
    EXPECT_EQ(m_shaders.CurrentProgram(), notAProgram);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<unsigned>(current), program);

    EXPECT_EQ(m_shaders.UseShaderProgram(0), 0);
    EXPECT_EQ(m_shaders.CurrentProgram(), 0u);
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);

    m_shaders.Reset();
    EXPECT_EQ(m_shaders.CurrentProgram(), 0u);
    // The program object must survive Reset; resetting does not delete what CreateShaderProgram
    // returned.
    EXPECT_TRUE(glIsProgram(program));
}

TEST_F(LumakGLShaderManagerTest, PassthruProgramShowsTheTexelOfUnitZeroAndIsMadeOnce) {
    const unsigned char texel[4] = {10, 200, 30, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The texture is bound on unit 0, the default active unit. No glEnable is needed because a
    // fragment shader samples regardless of it, and a single texel gives the same colour at any
    // coordinate.
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);

    ASSERT_EQ(m_shaders.UsePassthruProgram(), 0) << LogText();
    const unsigned passthru = m_shaders.CurrentProgram();
    FillViewport(m_gl);
    EXPECT_EQ(kvtest::GLTestContext::Pixel(3, 3), (RGBA{10, 200, 30, 255}));

    // Unbinding first means the second call has to bind the program again; getting the same name
    // back shows that it was kept and not rebuilt.
    ASSERT_EQ(m_shaders.UseShaderProgram(0), 0);
    ASSERT_EQ(m_shaders.UsePassthruProgram(), 0);
    EXPECT_EQ(m_shaders.CurrentProgram(), passthru);
    glDeleteTextures(1, &texture);
}

// Relinking puts every sampler back on unit 0: samplers must be set again after each link.
TEST_F(LumakGLShaderManagerTest, RelinkingResetsSamplersToUnitZero) {
    const unsigned program = m_shaders.CreateShaderProgram(nullptr, kTwoSamplerParts);
    ASSERT_NE(program, 0u) << LogText();
    ASSERT_EQ(m_shaders.UseShaderProgram(program), 0);
    ASSERT_EQ(m_shaders.SetUniformVariable("u_second", 1), 0);
    GLint unit = -1;
    glGetUniformiv(program, glGetUniformLocation(program, "u_second"), &unit);
    ASSERT_EQ(unit, 1);

    ASSERT_EQ(m_shaders.LinkProgram(program), 0);
    // The location is looked up again because a link may assign new ones. The unit was confirmed
    // as 1 before, so reading 0 here is the effect of the link.
    glGetUniformiv(program, glGetUniformLocation(program, "u_second"), &unit);
    EXPECT_EQ(unit, 0);
}

TEST_F(LumakGLShaderManagerTest, GLErrorIsReportedWithTheCallersFileAndLine) {
    glEnable(0xFFFF);
    // The checking macro must stay on the very next line, or the expected number no longer matches
    // the one it reports.
    const int line = __LINE__ + 1;
    EXPECT_EQ(LUMAK_CHECK_GL_ERROR(), static_cast<int>(GL_INVALID_ENUM));
    EXPECT_NE(LogText().find(EventLine(GL_INVALID_ENUM) + std::to_string(line) + " of " + __FILE__),
              std::string::npos)
        << LogText();
    // Reading the flag clears it.
    EXPECT_EQ(LumakGLErrors::GetGLError(__FILE__, __LINE__), static_cast<unsigned>(GL_NO_ERROR));
    EXPECT_EQ(LUMAK_CHECK_GL_ERROR(), 0);
}

}  // namespace
