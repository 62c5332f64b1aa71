#pragma once
// Whether a point is near another point or near a segment, within a tolerance of the larger of
// `slop` and `scale`, with distances multiplied by `scale`.

#include <cstdint>

#include "host/HostGeometry.h"

// Both coordinate distances are taken in 16-bit arithmetic, as the host's points are.
bool NearThePoint(PIPoint16 p, PIPoint16 q, int16_t slop, int16_t scale);

// Near the segment from `a` to `b`: within the segment's box widened by the tolerance and near
// the line through it, measured vertically or horizontally.
bool NearTheLine(PIPoint16 p, PIPoint16 a, PIPoint16 b, int16_t slop, int16_t scale);
