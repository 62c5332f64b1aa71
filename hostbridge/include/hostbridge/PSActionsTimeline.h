#pragma once
// Host-scripting members that move the target document's animation timeline. Results as every
// member of the library (PSActionsShared.h).

#include <cstdint>

int32_t SetMoveInFrame();
int32_t SetMoveOutFrame();
// Always the next frame, never the next whole second.
int32_t GoToNextFrame();
// Whole seconds and a frame within the second, passed to the host unchanged.
int32_t SetCurrentFrame(int seconds, int frame);
