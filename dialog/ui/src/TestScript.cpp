/*
 * Queues user gestures and plays them against a window one at a time, so that a test can drive a
 * dialog. The chained calls fill the queue through Push(), and each PlayNext() takes at most one
 * gesture from its front: waits and inspections are handled here, the rest go to the player.
 * Standing answers are kept apart by nib name and are not used up. HeadlessGesturePlayer turns
 * gestures into the user operations of the window and its controls.
 */
#include "ui/TestScript.h"

#include "ui/Clock.h"

namespace ui {
namespace {

TestScript* gScript = nullptr;

} // namespace

TestScript::TestScript(std::unique_ptr<GesturePlayer> player)
    : player_(player ? std::move(player) : std::make_unique<HeadlessGesturePlayer>())
{
}

TestScript::~TestScript()
{
    // Only the script that is installed clears the pointer; destroying another leaves the current
    // one in place.
    if (gScript == this)
        gScript = nullptr;
}

// The index carries an item, a row or a key and the value carries a setting or seconds, depending
// on the kind.
TestScript& TestScript::Push(Gesture::Kind kind, std::string outlet, int index, double value, std::string text,
                             bool autoRepeat)
{
    Gesture gesture;
    gesture.kind = kind;
    gesture.outlet = std::move(outlet);
    gesture.index = index;
    gesture.value = value;
    gesture.text = std::move(text);
    gesture.autoRepeat = autoRepeat;
    gestures_.push_back(std::move(gesture));
    return *this;
}

TestScript& TestScript::Click(std::string outlet) { return Push(Gesture::Kind::Click, std::move(outlet)); }

TestScript& TestScript::Choose(std::string outlet, int index)
{
    return Push(Gesture::Kind::Choose, std::move(outlet), index);
}

TestScript& TestScript::DoubleClick(std::string outlet, int row)
{
    return Push(Gesture::Kind::DoubleClick, std::move(outlet), row);
}

TestScript& TestScript::Disclose(std::string outlet, int row)
{
    return Push(Gesture::Kind::Disclose, std::move(outlet), row);
}

TestScript& TestScript::SetValue(std::string outlet, double value)
{
    return Push(Gesture::Kind::SetValue, std::move(outlet), 0, value);
}

TestScript& TestScript::Type(std::string outlet, std::string text)
{
    return Push(Gesture::Kind::Type, std::move(outlet), 0, 0.0, std::move(text));
}

TestScript& TestScript::Key(std::string outlet, int key) { return Push(Gesture::Kind::Key, std::move(outlet), key); }

TestScript& TestScript::KeyRelease(std::string outlet, int key, bool autoRepeat)
{
    return Push(Gesture::Kind::KeyRelease, std::move(outlet), key, 0.0, {}, autoRepeat);
}

TestScript& TestScript::CloseBox() { return Push(Gesture::Kind::CloseBox); }

TestScript& TestScript::Wait(double seconds) { return Push(Gesture::Kind::Wait, {}, 0, seconds); }

TestScript& TestScript::Inspect(std::function<void(Window&)> inspect)
{
    Push(Gesture::Kind::Inspect);
    // The function is attached to the entry that Push() has just put at the back.
    gestures_.back().inspect = std::move(inspect);
    return *this;
}

TestScript& TestScript::Always(std::string nibName, std::function<void(Window&)> answer)
{
    // A later answer for the same nib name replaces the earlier one.
    standing_[std::move(nibName)] = std::move(answer);
    return *this;
}

bool TestScript::PlayStandingAnswer(Window& window)
{
    const auto found = standing_.find(window.NibName());
    if (found == standing_.end())
        return false;
    // The answer may replace the standing answers: call a copy.
    const auto answer = found->second;
    answer(window);
    return true;
}

// True when a gesture was taken from the queue, even if it only started a wait; false while
// waiting or when nothing is left.
bool TestScript::PlayNext(Window& window)
{
    const double now = CurrentClock().Seconds();
    // A negative time means no wait is running. A wait of 0.5 played at 10.0 sets 10.5: calls
    // before that return false, and the first call from 10.5 on ends the wait and goes straight on
    // to the next gesture.
    if (waitUntil_ >= 0.0) {
        if (now < waitUntil_)
            return false;
        waitUntil_ = -1.0;
    }
    if (gestures_.empty())
        return false;
    // The gesture leaves the queue before it is played, so that playing it may push more gestures
    // or call PlayNext() again without repeating it.
    const Gesture gesture = std::move(gestures_.front());
    gestures_.pop_front();
    if (gesture.kind == Gesture::Kind::Wait)
        waitUntil_ = now + gesture.value;
    else if (gesture.kind == Gesture::Kind::Inspect)
        gesture.inspect(window);
    else
        player_->Play(gesture, window);
    return true;
}

// Stays true after the time has passed, until the next PlayNext() ends the wait.
bool TestScript::Waiting() const { return waitUntil_ >= 0.0; }

void SetTestScript(TestScript* script) { gScript = script; }

TestScript* CurrentTestScript() { return gScript; }

void HeadlessGesturePlayer::Play(const Gesture& gesture, Window& window)
{
    // May be null here: closing needs no control, and a key is passed to the window along with
    // whatever was found.
    Control* control = window.Outlet(gesture.outlet);
    switch (gesture.kind) {
    case Gesture::Kind::CloseBox:
        window.UserCloseBox();
        return;
    case Gesture::Kind::Key:
    case Gesture::Kind::KeyRelease:
        window.UserKey(gesture.index, gesture.kind == Gesture::Kind::Key, gesture.autoRepeat, control);
        return;
    default:
        break;
    }
    // The remaining gestures act on a control, so one that names an unknown outlet is dropped
    // silently, though PlayNext() still counts it as played.
    if (!control)
        return;
    switch (gesture.kind) {
    case Gesture::Kind::Click:
        control->UserClick();
        break;
    case Gesture::Kind::Choose:
        control->UserChoose(gesture.index);
        break;
    case Gesture::Kind::DoubleClick:
        // The first click of a double click is a click.
        control->UserChoose(gesture.index);
        control->UserDoubleClick(gesture.index);
        break;
    case Gesture::Kind::Disclose:
        control->UserToggleDisclosure(gesture.index);
        break;
    case Gesture::Kind::SetValue:
        control->UserSetValue(gesture.value);
        break;
    case Gesture::Kind::Type:
        control->UserType(gesture.text);
        break;
    default:
        break;
    }
}

} // namespace ui
