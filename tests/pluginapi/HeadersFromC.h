#pragma once
/* The functions of the C plug-in in HeadersFromC.c. */

#include "pluginapi/PIFilter.h"

PI_EXTERN_C_BEGIN

int32_t RegisterThroughRecordFromC(const FilterRecord* record, void* value, void** found);

PI_EXTERN_C_END
