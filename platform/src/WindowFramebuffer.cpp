/*
 * Keeps a callback for each GL context that yields a framebuffer name, and binds the one for the
 * context that is current. The callbacks live in a map guarded by a mutex; with no current context
 * or no entry the name is 0, GL's default framebuffer.
 */
#include "platform/WindowFramebuffer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <map>
#include <mutex>

namespace plat {
namespace {

struct ProviderRegistry {
    std::mutex mutex;
    std::map<void*, WindowFramebufferProvider> byContext;
};

ProviderRegistry& Registry() {
    // Built on first use, so it is ready even for calls made during static initialisation.
    static ProviderRegistry registry;
    return registry;
}

}  // namespace

void SetWindowFramebufferProvider(const GLContextHandle& context,
                                  WindowFramebufferProvider provider) {
    ProviderRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (provider)
        registry.byContext[context.context] = std::move(provider);
    else
        registry.byContext.erase(context.context);
}

unsigned WindowFramebuffer() {
    void* const current = CurrentGLContext().context;
    if (!current) return 0;
    WindowFramebufferProvider provider;
    {
        ProviderRegistry& registry = Registry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        const auto found = registry.byContext.find(current);
        if (found == registry.byContext.end()) return 0;
        // Copied so that it stays valid if another thread replaces or erases the entry once the
        // lock is released.
        provider = found->second;
    }
    // Called outside the lock: a provider may ask the toolkit, which may call back in here.
    return provider();
}

void BindWindowFramebuffer() { glBindFramebuffer(GL_FRAMEBUFFER, WindowFramebuffer()); }

}  // namespace plat
