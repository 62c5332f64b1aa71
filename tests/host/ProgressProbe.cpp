// A filter that reports progress without finishing it, then succeeds or is cancelled.

#include "ProgressProbe.h"
#include "pluginapi/PIFilter.h"
#include "pluginapi/PIResultCodes.h"

extern "C" PI_EXPORT void FilterPluginMain(int16_t selector, FilterRecord* record, intptr_t* data,
                                           int16_t* result)
{
    if (selector != filterSelectorStart || !record->progressProc)
        return;
    record->progressProc(kProgressProbeDone, kProgressProbeTotal);
    if (*data == kProgressProbeCancels)
        *result = userCanceledErr;
}
