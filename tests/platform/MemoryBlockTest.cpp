/*
 * Checks that blocks from NewBlock are aligned, remember their size and can be cleared, and that
 * bad sizes and pointers are caught.
 */
#include "platform/MemoryBlock.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

namespace {

using plat::BlockSize;
using plat::DisposeBlock;
using plat::NewBlock;

TEST(MemoryBlockTest, BlocksKeepTheirSizeAreAlignedAndClearedOnRequest)
{
    for (size_t size : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{4097}, size_t{1} << 20}) {
        // The uncleared pass runs first and fills its block with 0xAB, so memory reused by the
        // second pass would show a missing clear.
        for (bool clear : {false, true}) {
            auto* block = static_cast<unsigned char*>(NewBlock(size, clear));
            ASSERT_NE(block, nullptr) << size;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
            EXPECT_EQ(BlockSize(block), size);
            if (clear) {
                for (size_t i = 0; i < size; ++i)
                    ASSERT_EQ(block[i], 0) << "byte " << i << " of " << size;
            }
            std::memset(block, 0xAB, size);
            DisposeBlock(block);
        }
    }
}

TEST(MemoryBlockTest, SizesThatOverflowTheHeaderGiveNull)
{
    constexpr size_t kMax = std::numeric_limits<size_t>::max();
    // Adding 16 to kMax - 15 wraps to exactly 0, which would look like a tiny request.
    for (size_t size : {kMax, kMax - 15})
        EXPECT_EQ(NewBlock(size), nullptr) << size;
}

TEST(MemoryBlockTest, NullIsIgnored)
{
    EXPECT_EQ(BlockSize(nullptr), 0u);
    DisposeBlock(nullptr);
}

TEST(MemoryBlockDeathTest, FreeingWhatIsNoBlockStopsTheProcess)
{
    alignas(16) unsigned char forged[64] = {};
    // Stands in for the bytes before a real block; forged + 16 is still aligned to 16.
    std::memset(forged, 0x5A, 16);
    EXPECT_DEATH(DisposeBlock(forged + 16), "damaged header");
}

} // namespace
