#pragma once
// The run step of the launch: the interactive dialog or the silent playback. Each build's bundle
// supplies its own RunMainDialog, composed of KVRunMainDialogSteps.

#include <cstdint>

#include "pluginapi/PIFilter.h"
#include "pluginapi/PITypes.h"

class KVDialogControllerSeam;
class KVMainDialogModel;

inline constexpr int32_t kKVPlayModeDialog = 1;
inline constexpr int32_t kKVPlayModeSilent = 2;
// What the controller's Run answers when the user applied.
inline constexpr int kKVDialogApplied = 1;
// What it answers when Apply failed is the failure's code: the host's (negative) or ours (1000
// and above).
inline constexpr bool KVDialogApplyFailed(int answer) { return answer < 0 || answer >= 1000; }

struct KVRunContext {
    int32_t result = 0;
    FilterRecord* record = nullptr;
    const char* presetPath = nullptr;  // may be null
    KVMainDialogModel* model = nullptr;
    KVDialogControllerSeam* controller = nullptr;
};

// The record's play mode; a record without descriptor parameters counts as the dialog.
int32_t KVPlayMode(const FilterRecord& record);

// `runContext` is a KVRunContext with a record, model and controller. 0 applied, -128 cancelled,
// else the failed step's code (logged); 'PARM' without a context or record. Defined by each
// build's own sources.
extern "C" PI_EXPORT int RunMainDialog(void* runContext);
