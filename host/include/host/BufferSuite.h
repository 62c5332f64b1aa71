#pragma once
// The buffer procedures of the host's filter record: relocatable blocks that a plug-in locks to
// an address while it works on them. The host pretends to have 1 GiB for plug-ins and keeps a
// reserve out of it. Main thread only.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "pluginapi/PIBufferSuite.h"
#include "pluginapi/PIFilter.h"

// A buffer: its block and how often it is locked; the block is unlocked when the count drops to 0.
struct PIBufferRecord {
    Handle handle = nullptr;
    int32_t lockCount = 0;
};

class BufferSuite {
public:
    static const BufferProcs sProcs;
    // The same space as the buffer suite a test host offers through the basic suite: plain
    // blocks of the process, under the same limit.
    static const PSBufferSuite1 sSuite;

    static constexpr int64_t sSpaceBytes = 0x40000000;
    static constexpr int64_t sReserveBytes = 65536;

    // Live buffers and their sizes added up, for diagnostics.
    static size_t LiveCount();
    static int64_t LiveBytes();

    // The most the suite's blocks may hold together, so that a host whose memory is exhausted can
    // be stood in for; none (the default) leaves only the per-request limit.
    static void SetSuiteBudget(std::optional<int64_t> bytes);
    static int64_t SuiteBlockBytes();
};
