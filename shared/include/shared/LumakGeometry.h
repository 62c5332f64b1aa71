#pragma once
// The geometry types shared by the whole system. Rectangles exclude their bottom and right edges.

#include <cstdint>

struct VRect {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    friend bool operator==(const VRect&, const VRect&) = default;
};

// Vertical first.
struct VPoint {
    int32_t v = 0;
    int32_t h = 0;
    friend bool operator==(const VPoint&, const VPoint&) = default;
};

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

// The platform's 16-bit rectangle.
struct Rect16 {
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
    friend bool operator==(const Rect16&, const Rect16&) = default;
};
