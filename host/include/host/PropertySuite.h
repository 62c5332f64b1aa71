#pragma once
// The host's answers to property requests ("Photoshop Property Suite for Plug-ins"): the host's
// version, and its name when a test host gives one, both from the current emulator's test host
// (the defaults without an emulator); the document's Unicode name ('unnm', UTF-16 in a handle)
// when the current emulator has one.

#include "pluginapi/PIFilter.h"
#include "pluginapi/PIPropertySuite.h"

// The host's name: a complex property, its UTF-8 bytes without a NUL in a new handle.
inline constexpr PIFourCharCode kPropertyHostName = PI_FOURCC('H', 's', 't', 'N');

extern const PSPropertySuite1 gPropertySuite;
// The same procedures as the filter record of a test host offers them.
extern const PropertyProcs gPropertyProcs;
