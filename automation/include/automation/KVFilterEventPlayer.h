#pragma once
// Plays the filter's scripting event for an automation run: the three cache addresses go into the
// descriptor the host gave the run (so recorded filter settings travel with them), and the
// descriptor the filter returns replaces it, so that the host records the filter's settings for
// this step.

#include <cstdint>

#include "pluginapi/SPBasic.h"

class LumakPSImageCache;

inline constexpr const char* kKestrovaneFilterEvent = "com.lumakworks.Kestrovane2.Filter";

struct KVFilterEventCaches {
    const LumakPSImageCache* above = nullptr;
    const LumakPSImageCache* below = nullptr;
    const LumakPSImageCache* mask = nullptr;
};

// The event's result, or the host's code when the event cannot be named (16-bit codes).
int PlayKestrovaneFilterEvent(PIActionParameters& parameters, const KVFilterEventCaches& caches);
