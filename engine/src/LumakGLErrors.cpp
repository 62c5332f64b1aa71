#include "engine/LumakGLErrors.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include "shared/LumakErrors.h"

namespace {

unsigned long sFailures = 0;

}  // namespace

unsigned LumakGLErrors::GetGLError(const char*, int) { return glGetError(); }

unsigned long LumakGLErrors::FailureCount() { return sFailures; }

void LumakGLErrors::CountFailure() { ++sFailures; }

int LumakGLErrors::CheckGLError(const char* file, int line) {
    // A driver may hold several error flags; all are cleared, so that none is blamed on a later
    // step. The bound guards against a context that never answers GL_NO_ERROR.
    constexpr int kMaxFlags = 8;
    int first = GL_NO_ERROR;
    for (int i = 0; i < kMaxFlags; ++i) {
        const int error = static_cast<int>(GetGLError(file, line));
        if (error == GL_NO_ERROR) break;
        LumakErrors::WriteErrorLogEntry(error, file, line);
        CountFailure();
        if (first == GL_NO_ERROR) first = error;
    }
    return first;
}
