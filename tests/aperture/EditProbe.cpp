// A filter for the edit plug-in's tests: at Start it records the play mode it was given and the
// preset handed over under KV_2 (read without emptying the slot), changes no pixel, and answers
// what the test set.

#include <cstdint>
#include <cstring>

#include "pluginapi/ExLibICCSuite.h"
#include "pluginapi/PIFilter.h"
#include "pluginapi/SPBasic.h"

extern "C" {
PI_EXPORT void FilterPluginMain(int16_t selector, FilterRecord* record, intptr_t* data, int16_t* result);
PI_EXPORT void EditProbeSetAnswer(int16_t answer);
// Play mode of the last Start (0 before one), and the preset path it found (empty for none).
PI_EXPORT int32_t EditProbePlayMode();
PI_EXPORT const char* EditProbePreset();
}

namespace {

int16_t gAnswer = 0;
int32_t gPlayMode = 0;
char gPreset[1024] = {};

void RecordHandOff(const FilterRecord* record)
{
    gPreset[0] = 0;
    const void* table = nullptr;
    if (!record->sSPBasic || record->sSPBasic->AcquireSuite(kExLibICCSuite, kExLibICCSuiteVersion1, &table) != 0)
        return;
    void* slot = nullptr;
    if (static_cast<const _ExLibICCSuite*>(table)->Lookup(KV_2, &slot) && slot &&
        *static_cast<const char**>(slot)) {
        std::strncpy(gPreset, *static_cast<const char**>(slot), sizeof gPreset - 1);
    }
    record->sSPBasic->ReleaseSuite(kExLibICCSuite, kExLibICCSuiteVersion1);
}

} // namespace

void EditProbeSetAnswer(int16_t answer) { gAnswer = answer; }
int32_t EditProbePlayMode() { return gPlayMode; }
const char* EditProbePreset() { return gPreset; }

void FilterPluginMain(int16_t selector, FilterRecord* record, intptr_t*, int16_t* result)
{
    *result = 0;
    if (selector != filterSelectorStart)
        return;
    gPlayMode = record->descriptorParameters ? record->descriptorParameters->playInfo : 0;
    RecordHandOff(record);
    std::memset(&record->inRect, 0, sizeof record->inRect);
    std::memset(&record->outRect, 0, sizeof record->outRect);
    *result = gAnswer;
}
