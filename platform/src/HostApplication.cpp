/*
 * Holds process-wide facts about the host application: a signature, a class name and a list of
 * windows. The list runs from front to back, and the main and key windows are remembered by id,
 * with 0 standing for none.
 */
#include "platform/HostApplication.h"

#include <algorithm>

namespace plat {
namespace {
std::optional<uint32_t> gProcessSignature;
std::string gApplicationClassName;
}

void SetProcessSignature(std::optional<uint32_t> signature) { gProcessSignature = signature; }

std::optional<uint32_t> ProcessSignature() { return gProcessSignature; }

void SetApplicationClassName(std::string name) { gApplicationClassName = std::move(name); }

const std::string& ApplicationClassName() { return gApplicationClassName; }

HostWindows& HostWindows::Shared()
{
    static HostWindows registry;
    return registry;
}

std::vector<HostWindows::Window>::iterator HostWindows::Locate(HostWindowID id)
{
    return std::find_if(windows_.begin(), windows_.end(),
                        [id](const Window& window) { return window.id == id; });
}

const HostWindows::Window* HostWindows::Find(HostWindowID id) const
{
    auto found = std::find_if(windows_.begin(), windows_.end(),
                              [id](const Window& window) { return window.id == id; });
    return found == windows_.end() ? nullptr : &*found;
}

void HostWindows::Add(const Window& window)
{
    // Id 0 is refused because it means "no window"; a known id keeps its existing entry. New
    // windows go in at the back.
    if (window.id != 0 && !Find(window.id))
        windows_.push_back(window);
}

void HostWindows::Remove(HostWindowID id)
{
    auto found = Locate(id);
    if (found != windows_.end())
        windows_.erase(found);
    if (main_ == id)
        main_ = 0;
    if (key_ == id)
        key_ = 0;
}

void HostWindows::Clear()
{
    windows_.clear();
    main_ = 0;
    key_ = 0;
}

void HostWindows::OrderOut(HostWindowID id)
{
    auto found = Locate(id);
    if (found == windows_.end())
        return;
    // The window keeps its place in the list and may stay main, but a hidden window cannot remain
    // key.
    found->visible = false;
    if (key_ == id)
        key_ = 0;
}

void HostWindows::OrderFront(HostWindowID id)
{
    auto found = Locate(id);
    if (found == windows_.end())
        return;
    // Copied first, because the erase below invalidates the iterator.
    Window window = *found;
    window.visible = true;
    windows_.erase(found);
    windows_.insert(windows_.begin(), window);
}

void HostWindows::MakeKeyAndOrderFront(HostWindowID id)
{
    // OrderFront ignores an unknown id silently, so without this check the key window could be one
    // not in the list.
    if (!Find(id))
        return;
    OrderFront(id);
    key_ = id;
}

} // namespace plat
