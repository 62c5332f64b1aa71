#pragma once
// One image file through the emulated host: the automation and filter bundles loaded, the file
// loaded, the automation entry run (it plays the filter), the file written back. Each run stops at
// its first failing step and writes the file only after the load and the automation succeeded.
// Main thread only: the host's entry list and registry are process-wide.
#include <cstdint>

#include "aperture/ApertureEditAPI.h"
#include "pluginapi/PIActions.h"

// 0, -1 for a step's own failure (logged), or the 16-bit code a host layer raised, sign-extended.
int ProcessImage(const char* imagePath, const char* automationPluginPath, const char* filterPluginPath,
                 PIActionDescriptor descriptor, int32_t playMode);

// The last failing run's code and step; false when no run failed yet.
bool LastProcessFailure(KVApertureEditFailure& failure);
