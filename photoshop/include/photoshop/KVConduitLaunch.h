#pragma once
// What the image editor's filter reads of a running catalogue conduit's session when it decides
// its launch. Main thread only.

#include <string>

// Play modes.
inline constexpr int kKVConduitShowDialog = 1;
inline constexpr int kKVConduitApplySilently = 2;

// "ShowPluginUI": true 1, false 2; a failed read (a missing key too) or an exception is logged
// and gives 1.
int GetConduitPlayMode();

// "PresetName" into `path`: 0; 1009 missing or 1010 unreadable, 1002 when it does not fit 5000
// bytes with its terminator, 1001 for an exception, each logged. `path` changes only on success.
int GetPresetFromConduit(std::string& path);
