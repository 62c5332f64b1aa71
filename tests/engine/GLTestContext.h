#pragma once
// A headless OpenGL context made current for a test, with one unit per pixel and the origin at
// the lower-left corner: pixel (x, y) covers [x, x + 1) x [y, y + 1).

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "platform/GLContext.h"

namespace kvtest {

using RGBA = std::array<unsigned char, 4>;

class GLTestContext {
public:
    explicit GLTestContext(int width = 64, int height = 64) : m_width(width), m_height(height) {
        std::string error;
        m_context = plat::HeadlessGLContext::Create(width, height, error);
        EXPECT_TRUE(m_context) << error;
        if (!m_context || !m_context->makeCurrent()) return;
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, 0, height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    bool ok() const { return m_context != nullptr; }
    plat::GLContextHandle handle() const { return m_context->handle(); }
    int width() const { return m_width; }
    int height() const { return m_height; }

    static RGBA Pixel(int x, int y) {
        RGBA pixel{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return pixel;
    }

    // Whether any pixel of the square of half-size `reach` around (x, y) differs from black.
    static bool LitNear(int x, int y, int reach) {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (Pixel(x + dx, y + dy) != RGBA{0, 0, 0, 0}) return true;
        return false;
    }

private:
    std::unique_ptr<plat::HeadlessGLContext> m_context;
    int m_width;
    int m_height;
};

}  // namespace kvtest
