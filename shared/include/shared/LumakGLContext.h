#pragma once
// Remembers which OpenGL context was current so that it can be made current again, e.g. after a
// view or a dialog made its own current, and tells two remembered contexts apart.

#include "platform/GLContext.h"

class LumakGLContext {
public:
    // Holds no context.
    LumakGLContext() = default;
    explicit LumakGLContext(const plat::GLContextHandle& handle) : m_ctx(handle) {}

    // A holder of the context current on the calling thread (null when there is none).
    static LumakGLContext Current();

    // Replaces the held context by the one current now.
    void Save();

    // Makes the held context current again; with none held, releases the current one if any.
    // Answers 0, or kLumakErrFailed (logged) when the context cannot be made current.
    int Restore() const;

    bool IsNull() const { return m_ctx.isNull(); }
    const plat::GLContextHandle& Handle() const { return m_ctx; }

    friend bool operator==(const LumakGLContext&, const LumakGLContext&) = default;

private:
    plat::GLContextHandle m_ctx;
};
