#include "platform/ModifierKeys.h"

#include <memory>
#include <mutex>

namespace plat {
namespace {

using Source = std::function<uint32_t()>;

std::mutex gSourceMutex;
std::shared_ptr<const Source> gSource;

} // namespace

// The source is called outside the lock, so that it may itself install another source.
uint32_t CurrentModifierKeys()
{
    std::shared_ptr<const Source> source;
    {
        std::lock_guard<std::mutex> lock(gSourceMutex);
        source = gSource;
    }
    return source ? (*source)() : 0;
}

void SetModifierKeySource(Source source)
{
    auto installed = source ? std::make_shared<const Source>(std::move(source)) : nullptr;
    std::lock_guard<std::mutex> lock(gSourceMutex);
    gSource = std::move(installed);
}

} // namespace plat
