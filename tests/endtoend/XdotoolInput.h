#pragma once
// Real X input sent from outside the program under test, through Debian's xdotool (the XTest
// extension): the events reach the program as a person's would. Points are relative to a window.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace kvtest {

using XWindowId = unsigned long;

struct WindowPoint {
    int x = 0;
    int y = 0;
};

class XdotoolInput {
public:
    // The visible windows of process `pid` whose title matches `titlePattern` (a regular
    // expression), once at least one is mapped; empty when none shows within `limit`.
    static std::vector<XWindowId> WaitForWindows(pid_t pid, const std::string& titlePattern,
                                                 std::chrono::milliseconds limit);
    // True once process `pid` shows no window whose title matches, within `limit`.
    static bool WaitForWindowsGone(pid_t pid, const std::string& titlePattern, std::chrono::milliseconds limit);
    static bool Click(XWindowId window, WindowPoint at);
    static bool DoubleClick(XWindowId window, WindowPoint at);
    // The secondary button, which opens a context menu.
    static bool RightClick(XWindowId window, WindowPoint at);
    // `notches` turns of the mouse wheel at `at`: down when positive, up when negative.
    static bool Scroll(XWindowId window, WindowPoint at, int notches);
    // Press at `from`, move in steps, release at `to`, with the key named `holding` ("super") held
    // throughout when one is given.
    static bool Drag(XWindowId window, WindowPoint from, WindowPoint to, const std::string& holding = {});
    // Puts the pointer at `at`.
    static bool Hover(XWindowId window, WindowPoint at);
    // The window's title; nothing when it is gone.
    static std::optional<std::string> Title(XWindowId window);
    // Key names as X knows them ("Escape", "Return", "ctrl+a"), to the window with the focus.
    static bool Key(const std::string& keys);
    static bool Type(const std::string& text);
    // Gives `window` the keyboard focus, as a click on its title bar would.
    static bool Focus(XWindowId window);

private:
    // xdotool with these words; its standard output when it ended well within `limit`.
    static std::optional<std::string> Run(std::vector<std::string> words,
                                          std::chrono::milliseconds limit = std::chrono::seconds(20));
};

} // namespace kvtest
