/*
 * Calls the host's buffer and handle procedure tables through their function pointers, as a
 * plug-in would, and checks the answers against the suites' own counters of live buffers, bytes
 * and handles. The tests allocate, lock, resize and free blocks, with refused sizes and null or
 * stale arguments in between. The counters and the suite budget are static and outlast a single
 * test, so blocks are freed and the budget is lifted before a test ends.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "host/BufferSuite.h"
#include "host/HandleSuite.h"
#include "platform/Handle.h"
#include "pluginapi/PIResultCodes.h"

namespace {

const BufferProcs& kBuffers = BufferSuite::sProcs;
const HandleProcs& kHandles = HandleSuite::sProcs;

// Both suites grant at most 1073741824 - 65536 = 1073676288 bytes; one byte more is already
// refused.
constexpr int32_t kLargestRequest = 0x40000000 - 65536;

TEST(BufferSuiteTest, TheTableIsVersion2WithFiveProcedures)
{
    EXPECT_EQ(kBuffers.bufferProcsVersion, 2);
    EXPECT_EQ(kBuffers.numBufferProcs, 5);
    EXPECT_EQ(kBuffers.spaceProc(), 0x40000000);
}

TEST(BufferSuiteTest, TheLimitLeavesTheReserveFreeAndRefusalsLeaveNoBuffer)
{
    BufferID buffer = nullptr;
    ASSERT_EQ(kBuffers.allocateProc(kLargestRequest, &buffer), noErr);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(BufferSuite::LiveBytes(), kLargestRequest);
    kBuffers.freeProc(buffer);

    for (int32_t size : {kLargestRequest + 1, int32_t{-1}, INT32_MIN, INT32_MAX}) {
        // The output starts out non-null, so the null check below proves that a refusal overwrites
        // it.
        BufferID refused = reinterpret_cast<BufferID>(&buffer);
        EXPECT_EQ(kBuffers.allocateProc(size, &refused), memFullErr) << size;
        EXPECT_EQ(refused, nullptr) << size;
    }
    EXPECT_EQ(BufferSuite::LiveCount(), 0u);
    EXPECT_EQ(kBuffers.allocateProc(16, nullptr), paramErr);
}

TEST(BufferSuiteTest, LocksNestAndExtraUnlocksDoNotCarryOver)
{
    BufferID buffer = nullptr;
    ASSERT_EQ(kBuffers.allocateProc(64, &buffer), noErr);
    EXPECT_EQ(BufferSuite::LiveCount(), 1u);
    EXPECT_EQ(BufferSuite::LiveBytes(), 64);

    Ptr first = kBuffers.lockProc(buffer, true);
    ASSERT_NE(first, nullptr);
    std::memset(first, 0x5A, 64);
    // A nested lock has to answer the same address, since the outer holder is still using its
    // pointer.
    EXPECT_EQ(kBuffers.lockProc(buffer, false), first);
    kBuffers.unlockProc(buffer);
    EXPECT_TRUE(plat::IsHandleLocked(buffer->handle)) << "one lock is still held";
    kBuffers.unlockProc(buffer);
    EXPECT_FALSE(plat::IsHandleLocked(buffer->handle));

    kBuffers.unlockProc(buffer); // one more than there were locks
    // The count stops at 0. At -1, the next lock would only bring it back to 0, and that lock and
    // its unlock would no longer pair up.
    EXPECT_EQ(buffer->lockCount, 0);
    Ptr again = kBuffers.lockProc(buffer, false);
    EXPECT_EQ(again[63], 0x5A);
    kBuffers.unlockProc(buffer);
    EXPECT_FALSE(plat::IsHandleLocked(buffer->handle)) << "a single lock ends with a single unlock";

    kBuffers.freeProc(buffer);
    EXPECT_EQ(BufferSuite::LiveCount(), 0u);
    EXPECT_EQ(BufferSuite::LiveBytes(), 0);
}

TEST(BufferSuiteTest, NullStaleAndForeignBuffersAreIgnored)
{
    BufferID stale = nullptr;
    ASSERT_EQ(kBuffers.allocateProc(8, &stale), noErr);
    kBuffers.freeProc(stale);
    PIBufferRecord forged;

    // Null, a buffer already freed, and a record that allocateProc never handed out: lock answers
    // null for all three, and the forged record's lockCount shows that nothing was written to it.
    for (BufferID buffer : {static_cast<BufferID>(nullptr), stale, &forged}) {
        EXPECT_EQ(kBuffers.lockProc(buffer, false), nullptr);
        kBuffers.unlockProc(buffer);
        kBuffers.freeProc(buffer);
    }
    EXPECT_EQ(forged.lockCount, 0);
}

TEST(BufferSuiteTest, TheSuitesBlocksStayWithinABudgetWhenOneIsSet)
{
    const PSBufferSuite1& suite = BufferSuite::sSuite;
    BufferSuite::SetSuiteBudget(3000);
    Ptr first = suite.New(nullptr, 2000);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(suite.New(nullptr, 1001), nullptr) << "the host's memory is exhausted";
    // With 2000 of 3000 bytes taken, 5000 cannot be met but the minimum of 1000 can, so New writes
    // the granted size back into `asked`.
    uint32_t asked = 5000;
    Ptr second = suite.New(&asked, 1000);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(asked, 1000u) << "the minimum still fits";
    suite.Dispose(&first);
    suite.Dispose(&second);
    EXPECT_EQ(BufferSuite::SuiteBlockBytes(), 0);
    // Without this reset the 3000-byte budget would stay in force for later tests in the same
    // process; the 1 MiB block shows that it is gone.
    BufferSuite::SetSuiteBudget(std::nullopt);
    Ptr large = suite.New(nullptr, 1 << 20);
    EXPECT_NE(large, nullptr);
    suite.Dispose(&large);
}

TEST(HandleSuiteTest, TheTableIsVersion1WithSevenProcedures)
{
    EXPECT_EQ(kHandles.handleProcsVersion, 1);
    EXPECT_EQ(kHandles.numHandleProcs, 7);
}

TEST(HandleSuiteTest, NewHandlesLeaveTheReserveFreeAndRefuseNegativeSizes)
{
    const size_t before = plat::LiveHandleCount();
    Handle largest = kHandles.newProc(kLargestRequest);
    ASSERT_NE(largest, nullptr);
    EXPECT_EQ(kHandles.getSizeProc(largest), kLargestRequest);
    kHandles.disposeProc(largest);

    for (int32_t size : {kLargestRequest + 1, int32_t{-1}, INT32_MIN})
        EXPECT_EQ(kHandles.newProc(size), nullptr) << size;
    EXPECT_EQ(plat::LiveHandleCount(), before);
}

TEST(HandleSuiteTest, ResizingLockingAndNullHandles)
{
    Handle handle = kHandles.newProc(3);
    ASSERT_NE(handle, nullptr);
    std::memcpy(kHandles.lockProc(handle, false), "abc", 3);
    kHandles.unlockProc(handle);

    EXPECT_EQ(kHandles.setSizeProc(handle, 4096), noErr);
    EXPECT_EQ(kHandles.getSizeProc(handle), 4096);
    // The address is fetched again after the resize, because growing a handle may move its block.
    EXPECT_EQ(std::memcmp(kHandles.lockProc(handle, true), "abc", 3), 0);
    kHandles.unlockProc(handle);
    EXPECT_EQ(kHandles.setSizeProc(handle, -1), memFullErr);
    EXPECT_EQ(kHandles.getSizeProc(handle), 4096);
    kHandles.disposeProc(handle);

    // A null handle is tolerated throughout: resizing reports success, the size is 0 and the lock
    // is null. The last three calls have no result to check and only need to return.
    EXPECT_EQ(kHandles.setSizeProc(nullptr, 16), noErr);
    EXPECT_EQ(kHandles.getSizeProc(nullptr), 0);
    EXPECT_EQ(kHandles.lockProc(nullptr, false), nullptr);
    kHandles.unlockProc(nullptr);
    kHandles.disposeProc(nullptr);
    kHandles.recoverSpaceProc(1 << 20);
}

} // namespace
