#pragma once
// The record of one block of the memory allocator: where the memory came from, so that it can be
// given back by the same source.

#include <cstddef>
#include <cstdint>

#include <sys/types.h>

#include "pluginapi/PIBufferSuite.h"

// Memory sources of a block, and the request code that tries each source in turn: the host's
// buffer memory (in the builds that use it), system memory, then a map.
inline constexpr int kLumakMemoryHost = 1;
inline constexpr int kLumakMemoryMap = 2;
inline constexpr int kLumakMemorySystem = 3;
inline constexpr int kLumakMemorySystemElseMap = 4;
inline constexpr int kLumakMemoryAnySource = kLumakMemorySystemElseMap;

class LumakMemoryBlock {
public:
    // The system calls a block obtains and gives back memory with. Under overcommit the heap and
    // the map practically never refuse, so tests replace them to provoke the failure paths.
    struct SystemCalls {
        void* (*heapAlloc)(size_t size);
        void (*heapFree)(void* address);
        void* (*map)(void* address, size_t length, int protection, int flags, int fd, off_t offset);
        int (*unmap)(void* address, size_t length);
    };

    // Installs `calls` and answers the ones they replace. Only for tests, before any thread runs.
    static SystemCalls ReplaceSystemCallsForTesting(const SystemCalls& calls);

    // The space that must still be obtainable after a system-memory block.
    static constexpr size_t kHeadroomBytes = 16u << 20;

    // Whether kHeadroomBytes can still be had (probed and given back at once). Image caches apply
    // the same rule to their blocks.
    static bool HeadroomRemains();

    LumakMemoryBlock() = default;
    virtual ~LumakMemoryBlock();
    LumakMemoryBlock(const LumakMemoryBlock&) = delete;
    LumakMemoryBlock& operator=(const LumakMemoryBlock&) = delete;

    // Each obtains `size` bytes from its source and fills the record; null (logged) on failure.
    void* AllocFromSystem(uint64_t size);
    void* AllocFromMemoryMap(uint64_t size);
    // The host's buffer memory through `suite`; null without a suite (1005) or when the host gives
    // none (1002), logged. The host's sizes are 32-bit: a request of 4 GiB or more never reaches it.
    void* AllocFromPS(uint64_t size, const PSBufferSuite1* suite);
    // Gives host memory back through the block's suite: 0, or 1005 (logged) without one.
    int FreeFromPS();

    // Gives the memory back by its source and clears the record: 0, or the unmap's failure code
    // or 1005 for host memory without its suite (logged), the record then being kept.
    int Free();

    // Forgets the memory without giving it back.
    void Reset();

    void* Address() const { return address_; }
    uint64_t Size() const { return size_; }
    int Source() const { return source_; }

    // The name the log uses for a source.
    static const char* SourceName(int source);

private:
    void FreeFromSystem();
    int FreeFromMemoryMap();
    void record(void* address, uint64_t size, int source);

    void* address_ = nullptr;
    uint64_t size_ = 0;
    int source_ = 0;
    const PSBufferSuite1* suite_ = nullptr;
};
