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

// Makes a context current for the life of the scope, and the one current before it current again
// afterwards, so that an object of one pane's context can be made, used or deleted while another
// pane's context is current. Nothing switches when the context is null or current already.
class LumakGLContextUse {
public:
    explicit LumakGLContextUse(const LumakGLContext& context);
    ~LumakGLContextUse();
    // The context could not be made current: GL work now would land in another context. Not
    // logged: a pane closed first takes its context and every object of it along, so that there
    // is nothing left to delete.
    bool Failed() const { return m_failed; }
    LumakGLContextUse(const LumakGLContextUse&) = delete;
    LumakGLContextUse& operator=(const LumakGLContextUse&) = delete;

private:
    LumakGLContext m_previous;
    bool m_switched = false;
    bool m_failed = false;
};
