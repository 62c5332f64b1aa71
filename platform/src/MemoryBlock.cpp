#include "platform/MemoryBlock.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace plat {
namespace {

// Sits right in front of the address handed out; its size keeps that address 16-byte aligned.
struct alignas(16) BlockHeader {
    size_t size;
    uint64_t magic;
};
static_assert(sizeof(BlockHeader) == 16);

constexpr uint64_t kLiveMagic = 0x4B56424C4F434B31; // "KVBLOCK1"
constexpr uint64_t kFreedMagic = 0x4B56465245454431; // "KVFREED1"
constexpr size_t kAlignment = 16;

[[noreturn]] void AbortOnCorruptBlock(const void* block, uint64_t magic)
{
    std::fprintf(stderr,
                 "memory block %p has a damaged header (%s): memory is corrupt, stopping\n", block,
                 magic == kFreedMagic ? "already freed" : "not a block or overwritten");
    std::abort();
}

// Freeing or sizing a pointer that is no block of ours would corrupt the heap further, so a bad
// header stops the process instead of going on silently.
BlockHeader* HeaderOf(const void* block)
{
    auto* header = reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(block)) -
                                                  sizeof(BlockHeader));
    if (header->magic != kLiveMagic)
        AbortOnCorruptBlock(block, header->magic);
    return header;
}

} // namespace

void* NewBlock(size_t size, bool clear)
{
    if (size > std::numeric_limits<size_t>::max() - sizeof(BlockHeader))
        return nullptr;
    void* memory = nullptr;
    if (posix_memalign(&memory, kAlignment, sizeof(BlockHeader) + size) != 0)
        return nullptr;
    auto* header = static_cast<BlockHeader*>(memory);
    header->size = size;
    header->magic = kLiveMagic;
    void* block = header + 1;
    if (clear)
        std::memset(block, 0, size);
    return block;
}

void DisposeBlock(void* block)
{
    if (!block)
        return;
    BlockHeader* header = HeaderOf(block);
    header->magic = kFreedMagic;
    std::free(header);
}

size_t BlockSize(const void* block)
{
    return block ? HeaderOf(block)->size : 0;
}

} // namespace plat
