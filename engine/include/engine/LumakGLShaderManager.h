#pragma once
// Compiles, links and selects shader programs of the current OpenGL context and sets uniforms of
// the program it made current. Programs and shaders live as long as their context: nothing here
// deletes them unless asked.
//
// Relinking a program resets every sampler uniform to unit 0, and a uniform declared but never
// read is dropped when linking (setting it answers kLumakErrGLUniform): set uniforms after the
// last link, each time the program is selected for a new purpose.

#include "shared/LumakGeometry.h"

class LumakGLShaderManager {
public:
    LumakGLShaderManager() = default;
    // Forgets both programs without deleting them.
    void Reset();

    // The current context exposes programmable shading.
    static bool ShadersAvailable();

    // `sources`: a null-terminated list of source parts, concatenated in order. `type` is
    // GL_VERTEX_SHADER or GL_FRAGMENT_SHADER. Answers the shader name, 0 on failure (logged).
    unsigned CreateShader(int type, const char* const* sources);
    // Answers 0, kLumakErrGLShader after logging the compiler's log, or a GL error.
    int CompileShader(unsigned shader);
    unsigned CreateProgram();
    bool IsShaderAttached(unsigned program, unsigned shader);
    int AttachShader(unsigned program, unsigned shader);
    int DetachShader(unsigned program, unsigned shader);
    // Answers 0, kLumakErrGLShader after logging the linker's log, or a GL error.
    int LinkProgram(unsigned program);
    // Either list may be null (fixed-function stage). Answers the linked program, 0 on failure.
    unsigned CreateShaderProgram(const char* const* vertexSources,
                                 const char* const* fragmentSources);
    // Records `program` as current even when it is refused (not a program: kLumakErrBadParameter).
    int UseShaderProgram(unsigned program);
    // Selects the program that outputs texture unit 0's texel at texture coordinate set 0
    // unchanged.
    int UsePassthruProgram();
    int DeleteProgram(unsigned program);
    int DeleteShaderProgram(unsigned program);

    unsigned CurrentProgram() const { return m_curProgram; }

    // On the recorded current program. A name it lacks answers kLumakErrGLUniform. Booleans and
    // sampler units use the integer form.
    int SetUniformVariable(const char* name, int value);
    int SetUniformVariable(const char* name, int count, const int* values);
    int SetUniformVariable(const char* name, float value);
    int SetUniformVariable(const char* name, int count, const float* values);
    int SetUniformVariable(const char* name, Vec2 value);
    int SetUniformVariable(const char* name, int count, const Vec2* values);

private:
    unsigned m_curProgram = 0;
    unsigned m_passthruProgram = 0;
};
