#pragma once
// What the host program tells the plug-ins of its process about itself: its creator signature and
// its windows, ordered front to back as the window server stacks them. The host program fills
// these; plug-ins read them and hide or bring back the host's windows around their own dialogs.
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// The creator signature of the running program; none until the host program sets one.
void SetProcessSignature(std::optional<uint32_t> signature);
std::optional<uint32_t> ProcessSignature();

// The class name of the host program's application object; empty until the host program sets it.
void SetApplicationClassName(std::string name);
const std::string& ApplicationClassName();

inline constexpr int kNormalWindowLevel = 0;
inline constexpr int kFloatingWindowLevel = 3;
inline constexpr int kStatusWindowLevel = 25;

// A window of the host application; 0 names no window.
using HostWindowID = uint32_t;

class HostWindows {
public:
    struct Window {
        HostWindowID id = 0;
        bool visible = true;
        int level = kNormalWindowLevel;
    };

    // The process's registry.
    static HostWindows& Shared();

    // Adds a window behind the others; an ID already present or 0 is ignored.
    void Add(const Window& window);
    // Forgets a window, as when the host closes it.
    void Remove(HostWindowID id);
    void Clear();

    // Every window, hidden ones included, front to back.
    const std::vector<Window>& OrderedWindows() const { return windows_; }
    const Window* Find(HostWindowID id) const;

    void SetMainWindow(HostWindowID id) { main_ = id; }
    HostWindowID MainWindow() const { return main_; }
    HostWindowID KeyWindow() const { return key_; }

    // Hides a window, keeping its place in the stack; a window that was key is no longer.
    void OrderOut(HostWindowID id);
    // Shows a window in front of all others.
    void OrderFront(HostWindowID id);
    void MakeKeyAndOrderFront(HostWindowID id);

private:
    std::vector<Window>::iterator Locate(HostWindowID id);

    std::vector<Window> windows_;
    HostWindowID main_ = 0;
    HostWindowID key_ = 0;
};

} // namespace plat
