#pragma once
// Conversion of single colours between CMYK and RGB by interpolation in two small lattices.
// CMYK components follow the plug-in interface's channel data: 255 means no ink.

#include <array>
#include <cstdint>

// RGB of a CMYK colour, from the 6 x 6 x 6 x 6 lattice gCmyk2Rgb.
std::array<uint8_t, 3> CMYK2Long(uint8_t cyan, uint8_t magenta, uint8_t yellow, uint8_t black);

// Cyan, magenta, yellow and black of an RGB colour, from the 6 x 6 x 6 lattice gRgb2Cmyk.
std::array<uint8_t, 4> RGB2CMYK(uint8_t red, uint8_t green, uint8_t blue);
