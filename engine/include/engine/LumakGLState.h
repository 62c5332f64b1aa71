#pragma once
// Saves and restores the context, blend factors, current colour and program of OpenGL, class-wide.

#include "shared/LumakGLContext.h"

class LumakGLState {
public:
    // Answers 0 or the first GL error (logged).
    static int Save();
    // Answers 0, or the failure to make the saved context current (logged).
    static int Restore();
    static void DebugDump();

private:
    static LumakGLContext m_glContext;
    static int m_blendSrc;
    static int m_blendDst;
    static float m_curColor[4];
    static int m_curProgram;
};
