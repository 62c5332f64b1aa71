#pragma once
// Runs a callback inside one history state of the target document, named after the plug-in.

#include <cstdint>

// What the callback receives; callers may derive to carry more. The callback stores its answer in
// `result`; a failed step stores the host's error there (-1 for any other failure).
struct SuspendHistoryData {
    int32_t result = 0;
};

// The data's result.
int SuspendHistory(int32_t (*callback)(void*), SuspendHistoryData* data);
