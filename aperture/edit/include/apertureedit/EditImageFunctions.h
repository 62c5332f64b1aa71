#pragma once
// The two runs the edit session makes on an editable file: a preset applied silently, and the
// filter's dialog opened on the image (with a preset handed over, or with the filter's own saved
// settings). The preset path reaches the filter through the registry key KV_2 for the run only.

#include "pluginapi/PITypes.h"

// Exported from the edit plug-in's module; no exception leaves either.
// 0 or -1; a failure is logged with its code first.
extern "C" PI_EXPORT int ApplyPresetToImage(const char* imagePath, const char* presetPath,
                                              const char* automationPluginPath, const char* filterPluginPath);
// 0, -1, or the 16-bit code of a run without a preset.
extern "C" PI_EXPORT int EditImageWithPreset(const char* imagePath, const char* presetPath,
                                               const char* automationPluginPath, const char* filterPluginPath);
