/*
 * Creates OpenGL contexts that draw into an off-screen pbuffer instead of a window, and reads or
 * switches the calling thread's current context through EGL. Creation runs in a fixed order: the
 * shared display is opened once, a configuration is chosen for it, and the surface and then the
 * context are made from both. A step that fails fills the error string and ends the chain. The new
 * context is not made current; that takes a separate call.
 */
#include "platform/GLContext.h"

#include "platform/GLDriverSettings.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <mutex>

namespace plat {
namespace {

// eglGetError also resets the thread's error code, so this must run straight after the failed call
// and once per failure; a second read would report 0x3000, which is EGL_SUCCESS.
std::string EglFailure(const char* what) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04x)", what, eglGetError());
    return text;
}

// Prefers Mesa's surfaceless platform, which needs no display server; falls back to the default
// display where that platform is missing.
EGLDisplay OpenDisplay() {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = EGL_NO_DISPLAY;
    if (getPlatformDisplay)
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    return display;
}

// One initialised display for the process; EGL reference-counts nothing, so it is never
// terminated while contexts may still use it.
EGLDisplay SharedDisplay(std::string& error) {
    static std::once_flag once;
    static EGLDisplay display = EGL_NO_DISPLAY;
    // Keeps the outcome of the single attempt, so later callers get the same reason and a failed
    // start is not tried again. After success it is empty, which clears the caller's error string.
    static std::string failure;
    std::call_once(once, [] {
        // Must come before the display is opened and initialised: it changes an environment
        // variable, and a driver that has already started may have read the old value.
        PrepareGLDriver();
        EGLDisplay candidate = OpenDisplay();
        if (candidate == EGL_NO_DISPLAY) {
            failure = EglFailure("eglGetDisplay");
            return;
        }
        if (!eglInitialize(candidate, nullptr, nullptr)) {
            failure = EglFailure("eglInitialize");
            return;
        }
        display = candidate;
    });
    error = failure;
    return display;
}

EGLConfig ChooseConfig(EGLDisplay display, std::string& error) {
    const EGLint attributes[] = {EGL_SURFACE_TYPE,    EGL_PBUFFER_BIT,  EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,      EGL_RED_SIZE,     8,
                                 EGL_GREEN_SIZE,      8,                EGL_BLUE_SIZE,
                                 8,                   EGL_ALPHA_SIZE,   8,
                                 // The focus bug's tilt grid clips itself through the stencil.
                                 EGL_STENCIL_SIZE,    8,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) {
        error = count < 1 ? "no EGL configuration renders desktop OpenGL into a pbuffer"
                          : EglFailure("eglChooseConfig");
        return nullptr;
    }
    return config;
}

EGLContext CreateCompatibilityContext(EGLDisplay display, EGLConfig config, std::string& error) {
    // The bound API is per-thread state that starts as OpenGL ES, so without this call
    // eglCreateContext would be asked for an ES context.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = EglFailure("eglBindAPI(OpenGL)");
        return EGL_NO_CONTEXT;
    }
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) error = EglFailure("eglCreateContext");
    return context;
}

}  // namespace

// With no current context the handle is empty, and passing an empty handle to MakeGLContextCurrent
// releases whatever is current, so a saved result can restore either state.
GLContextHandle CurrentGLContext() {
    EGLContext context = eglGetCurrentContext();
    if (context == EGL_NO_CONTEXT) return {};
    return {eglGetCurrentDisplay(), context, eglGetCurrentSurface(EGL_DRAW),
            eglGetCurrentSurface(EGL_READ)};
}

bool MakeGLContextCurrent(const GLContextHandle& handle) {
    if (handle.isNull()) {
        EGLDisplay display = eglGetCurrentDisplay();
        // Without a current context EGL reports no current display, so there is nothing to
        // release.
        if (display == EGL_NO_DISPLAY) return true;
        return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
    }
    return eglMakeCurrent(handle.display, handle.drawSurface, handle.readSurface,
                          handle.context) == EGL_TRUE;
}

std::unique_ptr<HeadlessGLContext> HeadlessGLContext::Create(int width, int height,
                                                             std::string& error) {
    if (width < 1 || height < 1) {
        error = "a headless OpenGL surface needs a positive size";
        return nullptr;
    }
    EGLDisplay display = SharedDisplay(error);
    if (display == EGL_NO_DISPLAY) return nullptr;
    EGLConfig config = ChooseConfig(display, error);
    if (!config) return nullptr;
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, size);
    if (surface == EGL_NO_SURFACE) {
        error = EglFailure("eglCreatePbufferSurface");
        return nullptr;
    }
    EGLContext context = CreateCompatibilityContext(display, config, error);
    if (context == EGL_NO_CONTEXT) {
        eglDestroySurface(display, surface);
        return nullptr;
    }
    std::unique_ptr<HeadlessGLContext> result(new HeadlessGLContext);
    // One pbuffer serves for both drawing and reading, which is why the destructor destroys a
    // single surface.
    result->m_handle = {display, context, surface, surface};
    return result;
}

HeadlessGLContext::~HeadlessGLContext() {
    // EGL puts off destroying a context while it is current, so it is released first. This covers
    // the calling thread alone; a context current on another thread lives on until it is released
    // there.
    if (CurrentGLContext().context == m_handle.context) MakeGLContextCurrent({});
    eglDestroyContext(m_handle.display, m_handle.context);
    eglDestroySurface(m_handle.display, m_handle.drawSurface);
}

}  // namespace plat
