#pragma once
// The host's answers to property requests ("Photoshop Property Suite for Plug-ins"): only the
// host version is known.

#include "pluginapi/PIPropertySuite.h"

// The version the host claims: 10.0.
inline constexpr intptr_t kHostVersionProperty = 0x000A0000;

extern const PSPropertySuite1 gPropertySuite;
