#pragma once
// The geometry types shared by the whole system. Rectangles exclude their bottom and right edges.
// VRect, VPoint and the 16-bit rectangle are those of the plug-in interface.

#include <cstdint>

#include "pluginapi/PITypes.h"

struct VRectf {
    float top = 0;
    float left = 0;
    float bottom = 0;
    float right = 0;
    friend bool operator==(const VRectf&, const VRectf&) = default;
};

struct Vec2 {
    float x = 0;
    float y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

// A position in image pixels, vertical first like the platform's VPoint.
struct VPointf {
    float v = 0;
    float h = 0;
    friend bool operator==(const VPointf&, const VPointf&) = default;
};

// The platform's 16-bit rectangle.
using Rect16 = PIRect16;
