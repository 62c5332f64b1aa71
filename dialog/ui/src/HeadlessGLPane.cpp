/*
 * Provides a GL pane without a window, drawing into a framebuffer object that can be read back.
 * New makes the context, then the framebuffer, and registers it with the platform layer as the
 * context's window framebuffer. Resize, ReadPixels and the destructor make the context current
 * before their GL calls. Draw compares two counters to skip work when no redraw has been posted.
 */
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/WindowFramebuffer.h"
#include "ui/GLPane.h"

namespace ui {

std::unique_ptr<HeadlessGLPane> HeadlessGLPane::New(int width, int height, std::string& error)
{
    std::unique_ptr<HeadlessGLPane> pane(new HeadlessGLPane);
    // Sizes below 1 become 1, since a renderbuffer of zero size would leave the framebuffer
    // incomplete.
    pane->width_ = width > 0 ? width : 1;
    pane->height_ = height > 0 ? height : 1;
    // The context's own surface stays tiny: the pane draws into its framebuffer object.
    pane->context_ = plat::HeadlessGLContext::Create(1, 1, error);
    if (!pane->context_)
        return nullptr;
    if (!pane->MakeCurrent() || !pane->MakeFramebuffer()) {
        error = "The pane's framebuffer could not be made.";
        return nullptr;
    }
    // The provider keeps the field's address, not its value, so it finds the new name after
    // Resize. For the same reason the destructor has to withdraw it before the pane's memory goes.
    const unsigned* framebuffer = &pane->framebuffer_;
    plat::SetWindowFramebufferProvider(pane->Context(), [framebuffer] { return *framebuffer; });
    plat::BindWindowFramebuffer();
    glViewport(0, 0, pane->width_, pane->height_);
    return pane;
}

HeadlessGLPane::~HeadlessGLPane()
{
    // The listener is told first, while the context and the framebuffer still exist.
    NotifyDestroyed();
    if (context_ && MakeCurrent()) {
        plat::SetWindowFramebufferProvider(Context(), {});
        DeleteFramebuffer();
        plat::MakeGLContextCurrent({});
    }
}

bool HeadlessGLPane::MakeCurrent()
{
    return context_ && context_->makeCurrent();
}

plat::GLContextHandle HeadlessGLPane::Context() const
{
    return context_ ? context_->handle() : plat::GLContextHandle{};
}

bool HeadlessGLPane::MakeFramebuffer()
{
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glGenRenderbuffers(1, &depthStencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void HeadlessGLPane::DeleteFramebuffer()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteRenderbuffers(1, &depthStencil_);
    // Zero is a name that GL ignores on deletion, so deleting again does no harm.
    framebuffer_ = colour_ = depthStencil_ = 0;
}

void HeadlessGLPane::Resize(int width, int height)
{
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
    if (MakeCurrent()) {
        // The storage is made anew at the new size, so the old picture is lost and the listener
        // has to draw again.
        DeleteFramebuffer();
        MakeFramebuffer();
        plat::BindWindowFramebuffer();
        glViewport(0, 0, width_, height_);
    }
    if (Listener())
        Listener()->PaneResized();
}

void HeadlessGLPane::SetOrigin(int left, int top)
{
    left_ = left;
    top_ = top;
}

void HeadlessGLPane::Draw(bool force)
{
    if (!force && drawnPosts_ == redrawPosts_)
        return;
    // Taken over before PaneDraw, so a redraw posted during drawing still counts as pending at the
    // next Draw.
    drawnPosts_ = redrawPosts_;
    if (Listener())
        Listener()->PaneDraw();
    Present();
}

std::vector<unsigned char> HeadlessGLPane::ReadPixels()
{
    // Four bytes a pixel, with the bottom row first as GL delivers it: a 2 by 3 pane gives 24
    // bytes. They are all zero if the context cannot be made current.
    std::vector<unsigned char> pixels(size_t(width_) * size_t(height_) * 4);
    if (!MakeCurrent())
        return pixels;
    glFinish();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

} // namespace ui
