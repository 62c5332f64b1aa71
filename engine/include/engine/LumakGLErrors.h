#pragma once
// Reading the OpenGL error flag. Callers log what they read with their own source file and line,
// which LUMAK_CHECK_GL_ERROR() does in one step.

class LumakGLErrors {
public:
    // glGetError(); the place is the caller's, for its own log entry.
    static unsigned GetGLError(const char* file, int line);
    static void ClearGLError() {}

    // Reads and clears the error flags, logging each with `file` and `line`; answers the first as
    // a result code (0 when clear).
    static int CheckGLError(const char* file, int line);

    // The GL failures this module has met so far (error flags read, objects GL refused): a pass
    // that must not fail compares the count before and after it.
    static unsigned long FailureCount();
    static void CountFailure();
};

#define LUMAK_CHECK_GL_ERROR() LumakGLErrors::CheckGLError(__FILE__, __LINE__)
