#pragma once
// The registry through which the plug-ins of this process hand each other values by key
// ("Lumak ICC Suite Mach-O"). Main thread only: the list is unguarded process-wide state.

#include <cstdint>
#include <forward_list>

#include "pluginapi/ExLibICCSuite.h"

struct ICCDataEntry {
    uint32_t key;
    void* value;
};

// Newest first. Every registration is removed again by the run that made it.
extern std::forward_list<ICCDataEntry> gICCDataList;

extern const _ExLibICCSuite gExLibICCProcsRec;
