#pragma once
// OpenGL contexts as the rest of the system sees them. Every context here is an EGL context with a
// compatibility profile (a core profile has no extension string, and the capability checks read
// it); windows get theirs from the toolkit's EGL integration, tests and runs without a display
// get a HeadlessGLContext.

#include <memory>
#include <string>

namespace plat {

// What is current on the calling thread: enough to make exactly that current again later, and to
// tell two contexts apart.
struct GLContextHandle {
    void* display = nullptr;
    void* context = nullptr;
    void* drawSurface = nullptr;
    void* readSurface = nullptr;

    bool isNull() const { return context == nullptr; }
    friend bool operator==(const GLContextHandle&, const GLContextHandle&) = default;
};

GLContextHandle CurrentGLContext();

// Makes `handle` current on the calling thread; a null handle releases the current context, if
// any. Answers false when EGL refuses.
bool MakeGLContextCurrent(const GLContextHandle& handle);

// A context without a window, drawing into an off-screen surface of the given size (its default
// framebuffer), on Mesa's software renderer when there is no GPU.
class HeadlessGLContext {
public:
    // Null with `error` set when EGL, a suitable configuration or the context is unavailable.
    static std::unique_ptr<HeadlessGLContext> Create(int width, int height, std::string& error);
    ~HeadlessGLContext();
    HeadlessGLContext(const HeadlessGLContext&) = delete;
    HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;

    GLContextHandle handle() const { return m_handle; }
    bool makeCurrent() const { return MakeGLContextCurrent(m_handle); }

private:
    HeadlessGLContext() = default;
    GLContextHandle m_handle;
};

}  // namespace plat
