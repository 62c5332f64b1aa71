#pragma once
// The colour-space suite a test host offers through its basic suite. ConvertToMonitorRGB is
// colour-managed: RGB colours go from the document's profile (sRGB when it has none, or one that
// is not an RGB profile) to the display profile; grey and CMYK colours are first made RGB by the
// host's own conversions and taken as sRGB. The display profile is the colour engine's setting,
// key "DisplayProfilePath" of the preferences domain "com.lumakworks.ColorEngine", else sRGB.
//
// Colours: RGB {0, red, green, blue}; grey {0, grey, 0, 0}; CMYK {cyan, magenta, yellow, black}
// as channel data (255 is no ink).
// Main thread only: the conversion is kept between calls while profile and setting stay the same.

#include "pluginapi/PIColorSpaceSuite.h"

// A display-profile setting that names no usable RGB profile (logged); it is not replaced by sRGB.
inline constexpr SPErr kColorSpaceDisplayProfileUnusable = -1;

extern const PSColorSpaceSuite1 gPSColorSpaceSuite;
