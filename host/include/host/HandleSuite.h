#pragma once
// The handle procedures of the host's filter record, over the process's one handle type
// (platform/Handle.h, which also counts the live handles and their bytes). Like the buffers,
// new handles must leave the host's reserve free out of its 1 GiB.

#include <cstdint>

#include "pluginapi/PIFilter.h"
#include "pluginapi/PIHandleSuite.h"

class HandleSuite {
public:
    static const HandleProcs sProcs;
    // The handle suite a test host offers through the basic suite: the same procedures.
    static const PSHandleSuite2 sSuite;

    static constexpr int64_t sSpaceBytes = 0x40000000;
    static constexpr int64_t sReserveBytes = 65536;
};
