/*
 * Finds and drives windows by running xdotool, one process for each command line, and judges the
 * outcome by its exit status. Run carries every call; the mouse methods first build a whole
 * gesture with MoveTo and Joined, so that its steps follow each other in one process. The two
 * waits repeat a search until it succeeds or finds nothing, or the time is up.
 */
#include "XdotoolInput.h"

#include <cstdlib>
#include <sstream>
#include <thread>

#include "ChildProcess.h"
#include "support/TestFiles.h"

namespace kvtest {
namespace {

// --sync holds the command back until the pointer has moved, so a click chained after it lands at
// the new place.
std::vector<std::string> MoveTo(XWindowId window, WindowPoint at)
{
    return {"mousemove", "--sync", "--window", std::to_string(window), std::to_string(at.x), std::to_string(at.y)};
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> words;
    for (const std::vector<std::string>& part : parts)
        words.insert(words.end(), part.begin(), part.end());
    return words;
}

} // namespace

// Any exit status but 0 gives nothing, and the output is then dropped.
std::optional<std::string> XdotoolInput::Run(std::vector<std::string> words, std::chrono::milliseconds limit)
{
    words.insert(words.begin(), "/usr/bin/xdotool");
    ChildProcess tool(std::move(words), {}, MakeTempDir("xdotool"));
    if (tool.WaitForExit(limit) != 0)
        return std::nullopt;
    return tool.Output();
}

std::vector<XWindowId> XdotoolInput::WaitForWindows(pid_t pid, const std::string& titlePattern,
                                                    std::chrono::milliseconds limit)
{
    // A window that goes while xdotool looks at it (a progress window, say) ends the search with an
    // X error rather than a result: search again until the limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::optional<std::string> found;
    // The time left is worked out anew each round, so a repeated search gets only the remainder of
    // the limit and not the whole of it again.
    for (auto left = limit; !found && left > std::chrono::milliseconds(0);
         left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())) {
        // --all asks for windows that match both the process and the title; xdotool otherwise
        // accepts either.
        found = Run({"search", "--sync", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", titlePattern},
                    left);
        if (!found)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<XWindowId> windows;
    // xdotool prints one window id per line. After a timeout the text is empty, and so is the
    // list.
    std::istringstream lines(found.value_or(""));
    for (XWindowId window = 0; lines >> window;)
        windows.push_back(window);
    return windows;
}

bool XdotoolInput::WaitForWindowsGone(pid_t pid, const std::string& titlePattern, std::chrono::milliseconds limit)
{
    // xdotool waits for windows to show, not to go: it is asked again until it finds none.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::vector<std::string> search = {"search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name",
                                             titlePattern};
    // A search without a match exits with a failure status, which ends the wait. The deadline is
    // looked at after a search, so even a zero limit searches once.
    while (Run(search).has_value()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

bool XdotoolInput::Click(XWindowId window, WindowPoint at)
{
    return Run(Joined({MoveTo(window, at), {"click", "1"}})).has_value();
}

bool XdotoolInput::RightClick(XWindowId window, WindowPoint at)
{
    return Run(Joined({MoveTo(window, at), {"click", "3"}})).has_value();
}

bool XdotoolInput::DoubleClick(XWindowId window, WindowPoint at)
{
    return Run(Joined({MoveTo(window, at), {"click", "--repeat", "2", "1"}})).has_value();
}

// The sign gives the direction and the size the number of clicks: -3 becomes three clicks of
// button 4.
bool XdotoolInput::Scroll(XWindowId window, WindowPoint at, int notches)
{
    // X reports the wheel as buttons 4 (up) and 5 (down).
    const std::string button = notches < 0 ? "4" : "5";
    return Run(Joined({MoveTo(window, at), {"click", "--repeat", std::to_string(std::abs(notches)), button}})).has_value();
}

bool XdotoolInput::Drag(XWindowId window, WindowPoint from, WindowPoint to, const std::string& holding)
{
    constexpr int kSteps = 8;
    std::vector<std::string> words = MoveTo(window, from);
    // The key goes down before the button, so that it is already held when the press arrives.
    if (!holding.empty())
        words = Joined({words, {"keydown", holding}});
    words = Joined({words, {"mousedown", "1"}});
    // Moving in steps gives the program motion to follow while the button is down. Multiplying
    // before dividing makes the last step land exactly on `to`: from 0 to 20 the stops are 2, 5,
    // 7, 10, 12, 15, 17 and 20.
    for (int step = 1; step <= kSteps; ++step) {
        const WindowPoint along{from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps};
        words = Joined({words, MoveTo(window, along)});
    }
    words = Joined({words, {"mouseup", "1"}});
    // The program reads the held keys when it handles the press, after xdotool has sent it all.
    if (!holding.empty())
        words = Joined({words, {"sleep", "0.5", "keyup", holding}});
    return Run(words).has_value();
}

bool XdotoolInput::Hover(XWindowId window, WindowPoint at) { return Run(MoveTo(window, at)).has_value(); }

std::optional<std::string> XdotoolInput::Title(XWindowId window)
{
    std::optional<std::string> title = Run({"getwindowname", std::to_string(window)});
    // xdotool ends the name with a newline that is not part of the title.
    if (title && !title->empty() && title->back() == '\n')
        title->pop_back();
    return title;
}


// Key and Type name no window, so the input goes to the one with the focus: call Focus first.
// --clearmodifiers lifts modifiers that are held down, which would otherwise change the keys sent.
bool XdotoolInput::Key(const std::string& keys) { return Run({"key", "--clearmodifiers", keys}).has_value(); }

bool XdotoolInput::Type(const std::string& text) { return Run({"type", "--delay", "30", text}).has_value(); }

bool XdotoolInput::Focus(XWindowId window)
{
    // --sync waits until the window has the focus, so keys sent next do not go to the previous
    // one.
    return Run({"windowfocus", "--sync", std::to_string(window)}).has_value();
}

} // namespace kvtest
