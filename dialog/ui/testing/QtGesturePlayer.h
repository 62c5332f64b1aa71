#pragma once
// Plays a test script's gestures on the real widgets of a Qt window as input events, the way a
// person's mouse and keyboard reach them.

#include "ui/TestScript.h"

namespace ui {

class QtGesturePlayer final : public GesturePlayer {
public:
    void Play(const Gesture& gesture, Window& window) override;
};

} // namespace ui
