#pragma once
// "The window's framebuffer": framebuffer 0 for a context that draws into its own surface, but a
// toolkit's GL pane may draw into a framebuffer object of its own. Whatever binds the window's
// framebuffer goes through here.

#include <functional>

#include "platform/GLContext.h"

namespace plat {

// Answers the framebuffer name that stands for the window while `context` is current.
using WindowFramebufferProvider = std::function<unsigned()>;

// Installs `provider` for `context`; an empty provider removes it (back to framebuffer 0). A pane
// removes its provider before its context goes away.
void SetWindowFramebufferProvider(const GLContextHandle& context,
                                  WindowFramebufferProvider provider);

// The window's framebuffer of the context current on the calling thread.
unsigned WindowFramebuffer();

// Binds the window's framebuffer of the current context for drawing and reading.
void BindWindowFramebuffer();

}  // namespace plat
