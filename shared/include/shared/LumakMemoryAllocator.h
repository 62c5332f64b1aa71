#pragma once
// The process-wide (per module) allocator of large pixel buffers. It records every block with its
// size and source, so that a block is given back by its address alone. One mutex guards the
// block map and the singleton: worker threads allocate too. In the builds whose description asks
// for it, requests are served from the host's buffer memory first, but only on the thread that
// handed the suite over: the host's procedures are not called from workers.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "shared/LumakMemoryBlock.h"

class LumakMemoryAllocator {
public:
    LumakMemoryAllocator() = default;
    // Forgets the blocks without giving their memory back.
    virtual ~LumakMemoryAllocator();
    LumakMemoryAllocator(const LumakMemoryAllocator&) = delete;
    LumakMemoryAllocator& operator=(const LumakMemoryAllocator&) = delete;

    // Makes `allocator` (or, when null, a new one) the singleton, owned here from then on, unless
    // there is one already (`allocator` then stays the caller's). 0, or 1002 (logged).
    static int Init(LumakMemoryAllocator* allocator = nullptr);

    // A new block of `size` bytes from the source the request code names; null (logged) on
    // failure. Not cleared. kLumakMemoryAnySource tries the host's buffer memory (where the build
    // uses it), system memory, then a map; kLumakMemoryHost is taken only where the build uses it.
    static void* Alloc(uint64_t size, int source);

    // The host's buffer suite, used from the calling thread only: 0, or 1003 (logged) without a
    // singleton. Null stops host memory.
    static int SetPSBufferSuite(const PSBufferSuite1* suite);

    // Gives back every block of host memory still recorded and forgets the suite: the host is about
    // to take its suites back. 0, or 1003 without a singleton.
    static int ReleaseHostBuffers();

    // 0, 1003 without a singleton, 1005 for an address that is not recorded (both logged), or the
    // failure code of giving mapped memory back (logged; the block is forgotten all the same).
    static int Free(void* address);

    // The recorded size; 0 (logged) without a singleton or for an address that is not recorded.
    static uint64_t GetBufSize(void* address);

    // Logs and gives back every block still recorded, then ends the singleton. 0, or 1003.
    static int Release();

    // Forgets every block without giving its memory back.
    static void Reset();

private:
    using BlockMap = std::map<uintptr_t, std::unique_ptr<LumakMemoryBlock>>;

    static int InitLocked(LumakMemoryAllocator* allocator);
    static std::unique_ptr<LumakMemoryBlock> ObtainBlock(uint64_t size, int source);
    // Until a suite is handed over every thread may ask (and is told there is none); after, only
    // the thread that handed it over.
    bool mayUseHostMemoryOnThisThread() const;
    // The suite when host memory may be used from this thread, else null.
    const PSBufferSuite1* hostSuiteForThisThread() const;
    // 0 when `address` is a recorded block, else the code Free and GetBufSize answer.
    static int CheckRecorded(void* address);
    void forgetBlocks();

    BlockMap blocks_;
    const PSBufferSuite1* suite_ = nullptr;
    std::thread::id suiteThread_;

    static std::mutex sMutex;
    static LumakMemoryAllocator* sAllocator;
};
