#pragma once
// What the progress probe does at Start, chosen by the plug-in data word the host hands it: it
// reports kProgressProbeDone of kProgressProbeTotal, then succeeds or answers userCanceledErr.

#include <cstdint>

inline constexpr intptr_t kProgressProbeSucceeds = 0;
inline constexpr intptr_t kProgressProbeCancels = 1;
inline constexpr int32_t kProgressProbeDone = 1;
inline constexpr int32_t kProgressProbeTotal = 4;
