/*
 * Hands out memory from the host, the system or a memory map, and records each block under its
 * address so that Free() needs nothing else. A single allocator serves the whole process, set up
 * by Init() or by the first Alloc(). The public calls take sMutex, while InitLocked(),
 * ObtainBlock() and CheckRecorded() rely on the caller holding it. Host memory is tied to the
 * thread that last handed over a suite.
 */
#include "shared/LumakMemoryAllocator.h"

#include <new>

#include "shared/KVFilterBuild.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

std::mutex LumakMemoryAllocator::sMutex;
LumakMemoryAllocator* LumakMemoryAllocator::sAllocator = nullptr;

namespace {

uintptr_t KeyOf(const void* address)
{
    return reinterpret_cast<uintptr_t>(address);
}

// A block whose unmap failed is forgotten all the same: its destructor must not try again.
int GiveBack(LumakMemoryBlock& block)
{
    const int result = block.Free();
    block.Reset();
    return result;
}

} // namespace

LumakMemoryAllocator::~LumakMemoryAllocator()
{
    // Blocks still recorded are forgotten, not given back; Release() returns them before it
    // deletes the allocator.
    forgetBlocks();
}

int LumakMemoryAllocator::Init(LumakMemoryAllocator* allocator)
{
    std::lock_guard lock(sMutex);
    return InitLocked(allocator);
}

int LumakMemoryAllocator::InitLocked(LumakMemoryAllocator* allocator)
{
    // A later call succeeds but ignores its argument. An allocator that is accepted must come from
    // new, because Release() deletes it.
    if (sAllocator)
        return kLumakNoErr;
    sAllocator = allocator ? allocator : new (std::nothrow) LumakMemoryAllocator;
    if (!sAllocator) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
    return kLumakNoErr;
}

void* LumakMemoryAllocator::Alloc(uint64_t size, int source)
{
    std::lock_guard lock(sMutex);
    // Init() would lock sMutex a second time on this thread, which std::mutex does not allow.
    if (InitLocked(nullptr) != kLumakNoErr)
        return nullptr;
    // A direct request for host memory is a bad parameter unless hostBufferMemoryFirst is set.
    const bool hostSource = source == kLumakMemoryHost && KVFilterBuild::Current().hostBufferMemoryFirst;
    if (!hostSource && source != kLumakMemoryMap && source != kLumakMemorySystem && source != kLumakMemoryAnySource) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return nullptr;
    }
    std::unique_ptr<LumakMemoryBlock> block = ObtainBlock(size, source);
    if (!block) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return nullptr;
    }
    // Read before the block is moved into the map, which leaves this pointer null.
    void* address = block->Address();
    try {
        sAllocator->blocks_.emplace(KeyOf(address), std::move(block));
    } catch (const std::bad_alloc&) {
        // The block was not moved from: its destructor gives the memory back.
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return nullptr;
    }
    return address;
}

std::unique_ptr<LumakMemoryBlock> LumakMemoryAllocator::ObtainBlock(uint64_t size, int source)
{
    std::unique_ptr<LumakMemoryBlock> block(new (std::nothrow) LumakMemoryBlock);
    if (!block)
        return nullptr;
    const PSBufferSuite1* suite = sAllocator->hostSuiteForThisThread();
    // An explicit host request has no fallback, unlike kLumakMemoryAnySource, which goes on to
    // system memory and then to a memory map.
    if (source == kLumakMemoryHost)
        return block->AllocFromPS(size, suite) ? std::move(block) : nullptr;
    // Once a suite was handed over, other threads go straight to system memory.
    const bool tryHost = source == kLumakMemoryAnySource && KVFilterBuild::Current().hostBufferMemoryFirst &&
                         sAllocator->mayUseHostMemoryOnThisThread();
    if (tryHost && block->AllocFromPS(size, suite))
        return block;
    const bool trySystem = source != kLumakMemoryMap;
    const bool tryMap = source != kLumakMemorySystem;
    if (trySystem && block->AllocFromSystem(size))
        return block;
    if (tryMap && block->AllocFromMemoryMap(size))
        return block;
    return nullptr;
}

bool LumakMemoryAllocator::mayUseHostMemoryOnThisThread() const
{
    // A default id belongs to no thread, so until one is recorded every thread passes.
    return suiteThread_ == std::thread::id() || suiteThread_ == std::this_thread::get_id();
}

const PSBufferSuite1* LumakMemoryAllocator::hostSuiteForThisThread() const
{
    return mayUseHostMemoryOnThisThread() ? suite_ : nullptr;
}

int LumakMemoryAllocator::SetPSBufferSuite(const PSBufferSuite1* suite)
{
    std::lock_guard lock(sMutex);
    if (!sAllocator) {
        LUMAK_LOG_ERROR(kLumakErrUnavailable);
        return kLumakErrUnavailable;
    }
    sAllocator->suite_ = suite;
    // Recorded even for a null suite, so the calling thread becomes the only one that may use host
    // memory.
    sAllocator->suiteThread_ = std::this_thread::get_id();
    return kLumakNoErr;
}

int LumakMemoryAllocator::ReleaseHostBuffers()
{
    std::lock_guard lock(sMutex);
    if (!sAllocator)
        return kLumakErrUnavailable;
    BlockMap& blocks = sAllocator->blocks_;
    for (auto entry = blocks.begin(); entry != blocks.end();) {
        if (entry->second->Source() == kLumakMemoryHost) {
            GiveBack(*entry->second);
            // erase() returns the entry that follows, so this branch must not advance the iterator
            // itself.
            entry = blocks.erase(entry);
        } else {
            ++entry;
        }
    }
    // suiteThread_ stays set, so other threads keep passing over host memory.
    sAllocator->suite_ = nullptr;
    return kLumakNoErr;
}

int LumakMemoryAllocator::CheckRecorded(void* address)
{
    if (!sAllocator)
        return kLumakErrUnavailable;
    // Only the exact address returned by Alloc() is known; a pointer into the middle of a block is
    // refused.
    if (!address || !sAllocator->blocks_.contains(KeyOf(address)))
        return kLumakErrBadParameter;
    return kLumakNoErr;
}

int LumakMemoryAllocator::Free(void* address)
{
    std::lock_guard lock(sMutex);
    if (const int error = CheckRecorded(address)) {
        LUMAK_LOG_ERROR(error);
        return error;
    }
    // The entry leaves the map before its memory is given back. Even if that fails, a second
    // Free() of the address finds nothing recorded.
    return GiveBack(*sAllocator->blocks_.extract(KeyOf(address)).mapped());
}

uint64_t LumakMemoryAllocator::GetBufSize(void* address)
{
    std::lock_guard lock(sMutex);
    if (const int error = CheckRecorded(address)) {
        LUMAK_LOG_ERROR(error);
        return 0;
    }
    return sAllocator->blocks_.at(KeyOf(address))->Size();
}

int LumakMemoryAllocator::Release()
{
    std::lock_guard lock(sMutex);
    if (!sAllocator) {
        LUMAK_LOG_ERROR(kLumakErrUnavailable);
        return kLumakErrUnavailable;
    }
    for (auto& [key, block] : sAllocator->blocks_) {
        // Only the low 32 bits of address and size are logged, so a block of 4 GiB plus 16 bytes
        // shows as 16.
        LumakErrors::LogEntry(
            "LumakMemoryAllocator::Release> Memory block not released! Address: 0x%08x, Size: %d bytes, Source: %s\n",
            static_cast<unsigned>(key & 0xFFFFFFFFu), static_cast<int>(static_cast<uint32_t>(block->Size())),
            LumakMemoryBlock::SourceName(block->Source()));
        GiveBack(*block);
    }
    delete sAllocator;
    sAllocator = nullptr;
    return kLumakNoErr;
}

// Unlike Release(), this gives no memory back and keeps the allocator. Addresses handed out
// earlier can no longer be passed to Free().
void LumakMemoryAllocator::Reset()
{
    std::lock_guard lock(sMutex);
    if (sAllocator) {
        sAllocator->forgetBlocks();
        sAllocator->suite_ = nullptr;
    }
}

void LumakMemoryAllocator::forgetBlocks()
{
    // Each block is reset first so that its destructor, run by clear(), does not give the memory
    // back.
    for (auto& entry : blocks_)
        entry.second->Reset();
    blocks_.clear();
}
