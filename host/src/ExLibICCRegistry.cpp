#include "host/ExLibICCRegistry.h"

#include "pluginapi/PIBarrier.h"

std::forward_list<ICCDataEntry> gICCDataList;

namespace {

// Duplicates are allowed: the newest registration of a key shadows the older ones. When memory
// runs short nothing is registered.
void Register(uint32_t key, void* value)
{
    PIGuardVoid([&] { gICCDataList.push_front({key, value}); });
}

uint8_t Lookup(uint32_t key, void** value)
{
    if (!value)
        return 0;
    *value = nullptr;
    for (const ICCDataEntry& entry : gICCDataList) {
        if (entry.key == key) {
            *value = entry.value;
            return 1;
        }
    }
    return 0;
}

void Remove(uint32_t key, void* value)
{
    auto before = gICCDataList.before_begin();
    for (auto it = gICCDataList.begin(); it != gICCDataList.end(); before = it++) {
        if (it->key == key && it->value == value) {
            gICCDataList.erase_after(before);
            return;
        }
    }
}

} // namespace

const _ExLibICCSuite gExLibICCProcsRec = {Register, Lookup, Remove};
