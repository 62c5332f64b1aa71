/* A plug-in written in C: every C-compatible header of the interface compiles as C (with its
 * layout assertions), and the procedure tables work across the language boundary. */

#include "pluginapi/ASZStringSuite.h"
#include "pluginapi/ExLibICCSuite.h"
#include "pluginapi/PIActions.h"
#include "pluginapi/PIBufferSuite.h"
#include "pluginapi/PIChannelPorts.h"
#include "pluginapi/PIColorServices.h"
#include "pluginapi/PIColorSpaceSuite.h"
#include "pluginapi/PIDescriptorParameters.h"
#include "pluginapi/PIFilter.h"
#include "pluginapi/PIHandleSuite.h"
#include "pluginapi/PIPixelMap.h"
#include "pluginapi/PIProgressSuite.h"
#include "pluginapi/PIPropertySuite.h"
#include "pluginapi/PIResultCodes.h"
#include "pluginapi/PISelection.h"
#include "pluginapi/PITypes.h"
#include "pluginapi/PIUIHooksSuite.h"
#include "pluginapi/SPBasic.h"

#include "HeadersFromC.h"

/* Registers `value` under KV_2 through the filter record's basic suite and reads it back. */
int32_t RegisterThroughRecordFromC(const FilterRecord* record, void* value, void** found)
{
    const void* table = NULL;
    SPErr error = record->sSPBasic->AcquireSuite(kExLibICCSuite, kExLibICCSuiteVersion1, &table);
    if (error != 0)
        return error;
    const _ExLibICCSuite* registry = (const _ExLibICCSuite*)table;
    registry->Register(KV_2, value);
    if (!registry->Lookup(KV_2, found))
        error = kSPBadParameterError;
    record->sSPBasic->ReleaseSuite(kExLibICCSuite, kExLibICCSuiteVersion1);
    return error;
}
