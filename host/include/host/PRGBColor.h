#pragma once
// A colour as the host stores it: the platform's colour with each component in the other byte
// order.

#include <cstdint>

#include "pluginapi/PITypes.h"

struct PRGBColor {
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;

    explicit operator PIRGBColor() const;
};
