#pragma once
// The filter's entry: the host calls it once per selector. Start takes a preset path handed over
// through the registry under KV_2 and runs the launch sequence; every selector but About has the
// record's tile rectangles cleared before it returns.

#include <cstdint>

#include "pluginapi/PIFilter.h"
#include "pluginapi/SPBasic.h"

// The registry key under which another plug-in hands over the address of a slot holding a preset
// path for one run.
inline constexpr uint32_t kKVPresetHandOffKey = PIFourCC("KV_2");

extern "C" PI_EXPORT void FilterPluginMain(int16_t selector, FilterRecord* record, intptr_t* data,
                                           int16_t* result);

// The path in the slot registered under KV_2, emptying the slot; null when none was handed over.
const char* TakeHandedOverPresetPath();
