#pragma once
// The client of the host's registry, through which plug-ins of one host process hand each other
// values by key. Each call acquires the registry suite from gSPBasicSuite, makes its one call and
// releases the suite again. In a host without a basic suite or without the registry, the calls
// do nothing and Lookup answers 0 with *value untouched. Exported for the other modules of the
// product.

#include <cstdint>

#include "pluginapi/ExLibICCSuite.h"
#include "pluginapi/PITypes.h"

extern "C" {
PI_EXPORT void ExLibICCRegister(uint32_t key, void* value);
// 1 with the newest value registered under the key, 0 with null when there is none.
PI_EXPORT uint8_t ExLibICCLookup(uint32_t key, void** value);
// Removes the newest registration of exactly this key and value.
PI_EXPORT void ExLibICCRemove(uint32_t key, void* value);
}
