#pragma once
// A script of user gestures by outlet name, played by the modal sessions on their windows: one
// script drives the headless backend (through the controls' user operations) and, with the Qt
// player, the real widgets through input events. Gestures are played in order, each on the
// window of the innermost session. Main thread only.

#include <deque>
#include <map>
#include <functional>
#include <memory>
#include <string>

#include "ui/Window.h"

namespace ui {

struct Gesture {
    enum class Kind { Click, Choose, DoubleClick, Disclose, SetValue, Type, Key, KeyRelease, CloseBox, Wait, Inspect };
    Kind kind = Kind::Click;
    std::string outlet;
    int index = 0;
    double value = 0.0;
    std::string text;
    bool autoRepeat = false;
    std::function<void(Window&)> inspect;
};

// Turns gestures into input: the headless player calls the controls' user operations.
class GesturePlayer {
public:
    virtual ~GesturePlayer() = default;
    virtual void Play(const Gesture& gesture, Window& window) = 0;
};

class TestScript {
public:
    // Null plays headless.
    explicit TestScript(std::unique_ptr<GesturePlayer> player = nullptr);
    ~TestScript();

    TestScript& Click(std::string outlet);
    TestScript& Choose(std::string outlet, int index);
    TestScript& DoubleClick(std::string outlet, int row);
    // A click on the disclosure triangle of a tree list's row.
    TestScript& Disclose(std::string outlet, int row);
    TestScript& SetValue(std::string outlet, double value);
    TestScript& Type(std::string outlet, std::string text);
    // A key pressed in the outlet's control (the window itself for an empty name).
    TestScript& Key(std::string outlet, int key);
    TestScript& KeyRelease(std::string outlet, int key, bool autoRepeat);
    TestScript& CloseBox();
    // Lets the clock run on this long before the next gesture; timers tick meanwhile.
    TestScript& Wait(double seconds);
    // Looks at the window (state, picture) without acting.
    TestScript& Inspect(std::function<void(Window&)> inspect);
    // Answers every session of the nib's windows that the gestures leave unanswered, once each.
    TestScript& Always(std::string nibName, std::function<void(Window&)> answer);
    // Plays the standing answer for the window; false when it has none.
    bool PlayStandingAnswer(Window& window);

    bool Finished() const { return gestures_.empty() && waitUntil_ < 0.0; }
    // True while a Wait gesture holds the script.
    bool Waiting() const;
    // Plays the next gesture on the window when its wait is over; false when none was played.
    bool PlayNext(Window& window);

private:
    TestScript& Push(Gesture::Kind kind, std::string outlet = {}, int index = 0, double value = 0.0,
                     std::string text = {}, bool autoRepeat = false);

    std::deque<Gesture> gestures_;
    std::map<std::string, std::function<void(Window&)>> standing_;
    std::unique_ptr<GesturePlayer> player_;
    double waitUntil_ = -1.0;
};

// The script the sessions play; null for none. The script must outlive its use.
void SetTestScript(TestScript* script);
TestScript* CurrentTestScript();

class ScopedTestScript {
public:
    explicit ScopedTestScript(TestScript& script) { SetTestScript(&script); }
    ~ScopedTestScript() { SetTestScript(nullptr); }
    ScopedTestScript(const ScopedTestScript&) = delete;
    ScopedTestScript& operator=(const ScopedTestScript&) = delete;
};

// The player of the headless backend.
class HeadlessGesturePlayer final : public GesturePlayer {
public:
    void Play(const Gesture& gesture, Window& window) override;
};

} // namespace ui
