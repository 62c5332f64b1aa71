/*
 * Builds OpenGL shader programs from source strings, puts one in use and sets its uniforms.
 * CreateShaderProgram runs the whole path: it creates a program, then creates, compiles and
 * attaches a shader for each stage given, then links. UseShaderProgram records the program in
 * m_curProgram, where the SetUniformVariable overloads look names up, so a program must be put in
 * use before its uniforms are set. Functions that create an object return 0 on failure, and the GL
 * calls need a current context.
 */
#include "engine/LumakGLShaderManager.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <vector>

#include "engine/LumakGLDrawUtils.h"
#include "engine/LumakGLErrors.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {

// A longer log is cut to 2047 characters and a terminator.
constexpr GLsizei kInfoLogSize = 2048;
constexpr GLsizei kMaxAttachedShaders = 1000;

// With no vertex stage of its own, the program takes gl_TexCoord[0] from fixed-function
// processing. A sampler starts at 0 after linking, so this one reads texture unit 0 unless it is
// set.
const char* const kPassthruFragmentSource[] = {
    "uniform sampler2D u_inputSampler;\n"
    "void main() { gl_FragColor = texture2D(u_inputSampler, gl_TexCoord[0].st); }\n",
    nullptr};

// The list must be non-null and end in a null pointer, since nothing else bounds the loop.
// kPassthruFragmentSource counts as 1, because its two literals join into one string.
GLsizei CountSources(const char* const* sources) {
    GLsizei count = 0;
    while (sources[count]) ++count;
    return count;
}

// Writes the failure and the object's information log, each entry under `prefix`.
template <typename GetInfoLog>
void LogInfoLog(unsigned object, GetInfoLog getInfoLog, const char* prefix, const char* failure) {
    // Zero-filled, so that an empty string is printed if GL writes nothing.
    char info[kInfoLogSize] = {};
    getInfoLog(object, kInfoLogSize, nullptr, info);
    LumakErrors::LogEntry("%s%s\n", prefix, failure);
    LumakErrors::LogEntry("%sInfo log: %s\n", prefix, info);
}

// Sets the uniform `name` of `program` through `set`; a name the program lacks is logged.
template <typename Set>
int SetLocatedUniform(GLuint program, const char* name, Set set) {
    // GL also answers -1 for a uniform that is declared but that the linker dropped as unused, so
    // this error does not prove a misspelt name.
    const GLint location = glGetUniformLocation(program, name);
    if (location < 0) {
        LUMAK_LOG_ERROR(kLumakErrGLUniform);
        return kLumakErrGLUniform;
    }
    set(location);
    return LUMAK_CHECK_GL_ERROR();
}

}  // namespace

// Forgets the program names without deleting the programs; the next UsePassthruProgram builds a
// new one.
void LumakGLShaderManager::Reset() {
    m_curProgram = 0;
    m_passthruProgram = 0;
}

bool LumakGLShaderManager::ShadersAvailable() { return LumakGLDrawUtils::hasShaderSupport(); }

unsigned LumakGLShaderManager::CreateShader(int type, const char* const* sources) {
    if (!sources || !sources[0]) {
        LUMAK_LOG_ERROR(kLumakErrGLShader);
        return 0;
    }
    const GLuint shader = glCreateShader(static_cast<GLenum>(type));
    // Null lengths tell GL that each string ends at its own terminator.
    glShaderSource(shader, CountSources(sources), sources, nullptr);
    if (LUMAK_CHECK_GL_ERROR() != GL_NO_ERROR) return 0;
    return shader;
}

int LumakGLShaderManager::CompileShader(unsigned shader) {
    glCompileShader(shader);
    // A source that does not compile raises no GL error flag, so the call's errors and the compile
    // status are checked separately.
    if (const int error = LUMAK_CHECK_GL_ERROR()) return error;
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        LogInfoLog(shader, glGetShaderInfoLog, "LumakGLShaderManager::CompileShader> ",
                   "Error in shader compilation!");
        LUMAK_LOG_ERROR(kLumakErrGLShader);
        return kLumakErrGLShader;
    }
    return LUMAK_CHECK_GL_ERROR();
}

unsigned LumakGLShaderManager::CreateProgram() { return glCreateProgram(); }

bool LumakGLShaderManager::IsShaderAttached(unsigned program, unsigned shader) {
    if (!glIsProgram(program) || !glIsShader(shader)) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return false;
    }
    // Only the first kMaxAttachedShaders names are searched. If the query fails, count stays 0 and
    // the answer is false.
    std::vector<GLuint> attached(kMaxAttachedShaders);
    GLsizei count = 0;
    glGetAttachedShaders(program, kMaxAttachedShaders, &count, attached.data());
    LUMAK_CHECK_GL_ERROR();
    attached.resize(static_cast<size_t>(std::clamp(count, 0, kMaxAttachedShaders)));
    return std::find(attached.begin(), attached.end(), shader) != attached.end();
}

// Attaching a shader twice is a GL error, so a repeated call is treated as already done.
int LumakGLShaderManager::AttachShader(unsigned program, unsigned shader) {
    if (IsShaderAttached(program, shader)) return kLumakNoErr;
    glAttachShader(program, shader);
    return LUMAK_CHECK_GL_ERROR();
}

int LumakGLShaderManager::DetachShader(unsigned program, unsigned shader) {
    if (!IsShaderAttached(program, shader)) return kLumakNoErr;
    glDetachShader(program, shader);
    return LUMAK_CHECK_GL_ERROR();
}

int LumakGLShaderManager::LinkProgram(unsigned program) {
    glLinkProgram(program);
    // As with compiling, a failed link shows only in the link status and not as a GL error.
    if (const int error = LUMAK_CHECK_GL_ERROR()) return error;
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        LogInfoLog(program, glGetProgramInfoLog, "LumakGLShaderManager::LinkProgram> ",
                   "Error in program linkage!");
        LUMAK_LOG_ERROR(kLumakErrGLShader);
        return kLumakErrGLShader;
    }
    return LUMAK_CHECK_GL_ERROR();
}

// A null source list skips that stage and leaves it to fixed-function processing, as
// UsePassthruProgram does for vertices. When a stage or the link fails, the program is deleted and
// 0 returned.
unsigned LumakGLShaderManager::CreateShaderProgram(const char* const* vertexSources,
                                                   const char* const* fragmentSources) {
    const GLuint program = glCreateProgram();
    if (!program) {
        LUMAK_LOG_ERROR(kLumakErrGLShader);
        return 0;
    }
    const struct {
        GLenum type;
        const char* const* sources;
    } stages[] = {{GL_VERTEX_SHADER, vertexSources}, {GL_FRAGMENT_SHADER, fragmentSources}};
    for (const auto& stage : stages) {
        if (!stage.sources) continue;
        const GLuint shader = CreateShader(static_cast<int>(stage.type), stage.sources);
        if (!shader) {
            glDeleteProgram(program);
            LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
            return 0;
        }
        if (const int error = CompileShader(shader)) {
            glDeleteProgram(program);
            LUMAK_LOG_ERROR(error);
            return 0;
        }
        AttachShader(program, shader);
    }
    if (const int error = LinkProgram(program)) {
        glDeleteProgram(program);
        LUMAK_LOG_ERROR(error);
        return 0;
    }
    return program;
}

int LumakGLShaderManager::UseShaderProgram(unsigned program) {
    m_curProgram = program;
    // Program 0 is accepted: it takes GL back to fixed-function drawing.
    if (program != 0 && !glIsProgram(program)) {
        // glIsProgram raises no error flag for an unknown name, so CheckGLError would not count
        // this failure.
        LumakGLErrors::CountFailure();
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    glUseProgram(program);
    return LUMAK_CHECK_GL_ERROR();
}

int LumakGLShaderManager::UsePassthruProgram() {
    // Built on first use and kept, so later calls only switch to it.
    if (!m_passthruProgram) {
        m_passthruProgram = CreateShaderProgram(nullptr, kPassthruFragmentSource);
        if (!m_passthruProgram) {
            LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
            return kLumakErrOutOfMemory;
        }
    }
    const int error = UseShaderProgram(m_passthruProgram);
    if (error) LUMAK_LOG_ERROR(error);
    return error;
}

// GL only marks a program that is still in use and removes it once it is no longer current.
int LumakGLShaderManager::DeleteProgram(unsigned program) {
    glDeleteProgram(program);
    return LUMAK_CHECK_GL_ERROR();
}

int LumakGLShaderManager::DeleteShaderProgram(unsigned program) {
    return program ? DeleteProgram(program) : kLumakNoErr;
}

int LumakGLShaderManager::SetUniformVariable(const char* name, int value) {
    const GLint location = glGetUniformLocation(m_curProgram, name);
    if (location < 0) {
        LumakErrors::LogEntry(
            "LumakGLShaderManager::SetUniformVariable> ERROR: variable \"%s\" not found\n", name);
        return kLumakErrGLUniform;
    }
    // glUniform calls act on the program in use, not on the one the location came from, so
    // m_curProgram has to match GL's current program.
    glUniform1i(location, value);
    return LUMAK_CHECK_GL_ERROR();
}

// Here `count` is the number of array elements, and `name` must be a uniform array if it is above
// 1.
int LumakGLShaderManager::SetUniformVariable(const char* name, int count, const int* values) {
    return SetLocatedUniform(m_curProgram, name,
                             [&](GLint location) { glUniform1iv(location, count, values); });
}

int LumakGLShaderManager::SetUniformVariable(const char* name, float value) {
    return SetLocatedUniform(m_curProgram, name,
                             [&](GLint location) { glUniform1f(location, value); });
}

int LumakGLShaderManager::SetUniformVariable(const char* name, int count, const float* values) {
    return SetLocatedUniform(m_curProgram, name,
                             [&](GLint location) { glUniform1fv(location, count, values); });
}

int LumakGLShaderManager::SetUniformVariable(const char* name, Vec2 value) {
    return SetLocatedUniform(m_curProgram, name,
                             [&](GLint location) { glUniform2f(location, value.x, value.y); });
}

int LumakGLShaderManager::SetUniformVariable(const char* name, int count, const Vec2* values) {
    // Without padding, `count` pairs are 2 * count floats in a row: three Vec2 values are read as
    // six floats.
    static_assert(sizeof(Vec2) == 2 * sizeof(GLfloat), "Vec2 is passed as packed float pairs");
    return SetLocatedUniform(m_curProgram, name, [&](GLint location) {
        glUniform2fv(location, count, reinterpret_cast<const GLfloat*>(values));
    });
}
