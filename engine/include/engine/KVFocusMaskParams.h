#pragma once
// What the focus-bug shaders receive, kept once so that the GPU's uniforms and the CPU's focus
// mask read the same values. Made from the model by one function; copied whole, never in parts.

#include <cstdint>

#include "shared/LumakGeometry.h"

struct KVFocusMaskParams {
    static constexpr int kMaxBugs = 6;

    int32_t count = 0;
    Vec2 center[kMaxBugs] = {};           // image fractions 0..1
    float cosAngle[kMaxBugs] = {};        // cos(angle)
    float sinAngle[kMaxBugs] = {};        // sin(-angle)
    Vec2 imageSize = {};                  // W and H in pixels of the image the mask is for
    int32_t shape[kMaxBugs] = {-1, -1, -1, -1, -1, -1};  // -1 unused or disabled, 0 round, 1 planar
    Vec2 eccentricity[kMaxBugs] = {};     // (1/width², 1/height²) of a round bug
    float width[kMaxBugs] = {};           // a planar bug's width, else 1
    float opacity[kMaxBugs] = {};         // 0 for an unused or disabled slot
    float feather[kMaxBugs] = {};
    Vec2 tiltVector[kMaxBugs] = {};       // tilt per cent / 100, each component clamped to -1..1
    float tiltAmount[kMaxBugs] = {};      // length of the clamped tilt vector

    friend bool operator==(const KVFocusMaskParams&, const KVFocusMaskParams&) = default;
};
