/*
 * Exercises resizable memory blocks that callers reach through a fixed handle and a locked
 * address. A handle is created, locked to get at its bytes, resized and disposed, while global
 * counters track how many handles and bytes are live. Calls on null or disposed handles must
 * return a harmless answer instead of touching memory.
 */
#include "platform/Handle.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

using namespace plat;

// Disposes the handle at the end of a test, also when an assertion ends it early.
struct OwnedHandle {
    explicit OwnedHandle(int64_t size) : handle(NewHandle(size)) {}
    ~OwnedHandle() { DisposeHandle(handle); }
    PIHandleRecord* handle;
};

TEST(HandleTest, NewHandlesAreZeroedLockableAndCounted)
{
    // The counters cover the whole process, so the test compares with their starting values
    // instead of zero.
    const size_t before = LiveHandleCount();
    const int64_t bytesBefore = LiveHandleBytes();
    for (int64_t size : {int64_t{0}, int64_t{1}, int64_t{4096}}) {
        OwnedHandle owned(size);
        ASSERT_NE(owned.handle, nullptr) << size;
        EXPECT_EQ(HandleSize(owned.handle), size);
        EXPECT_EQ(LiveHandleCount(), before + 1);
        EXPECT_EQ(LiveHandleBytes(), bytesBefore + size);
        auto* bytes = static_cast<unsigned char*>(LockHandle(owned.handle));
        ASSERT_NE(bytes, nullptr) << "an empty handle still locks to an address";
        EXPECT_TRUE(IsHandleLocked(owned.handle));
        for (int64_t i = 0; i < size; ++i)
            ASSERT_EQ(bytes[i], 0) << i;
        UnlockHandle(owned.handle);
        EXPECT_FALSE(IsHandleLocked(owned.handle));
    }
    EXPECT_EQ(LiveHandleCount(), before);
    EXPECT_EQ(LiveHandleBytes(), bytesBefore);
}

TEST(HandleTest, SizesOutsideTheInterfaceRangeAreRefused)
{
    // One value just outside each end of the range and the two extremes of the type, where
    // careless size arithmetic would overflow.
    for (int64_t size : {int64_t{-1}, INT64_MIN, kMaxHandleSize + 1, INT64_MAX})
        EXPECT_EQ(NewHandle(size), nullptr) << size;

    OwnedHandle owned(8);
    for (int64_t size : {int64_t{-1}, kMaxHandleSize + 1}) {
        EXPECT_FALSE(SetHandleSize(owned.handle, size)) << size;
        EXPECT_EQ(HandleSize(owned.handle), 8);
    }
}

TEST(HandleTest, ResizingKeepsTheContentsAndTheHandleValueAndZeroesTheGrowth)
{
    OwnedHandle owned(4);
    // Callers keep the handle itself, so it must stay the same even if the bytes move.
    PIHandleRecord* const value = owned.handle;
    std::memcpy(LockHandle(owned.handle), "abcd", 4);
    UnlockHandle(owned.handle);

    ASSERT_TRUE(SetHandleSize(owned.handle, 1 << 20));
    // The address is fetched again after the resize, since the earlier one may no longer be valid.
    auto* bytes = static_cast<unsigned char*>(LockHandle(owned.handle));
    EXPECT_EQ(std::memcmp(bytes, "abcd", 4), 0);
    EXPECT_EQ(bytes[4], 0);
    EXPECT_EQ(bytes[(1 << 20) - 1], 0);

    // Shrinking to 2 keeps "ab"; growing to 6 must add four zeros rather than bring back "cd".
    ASSERT_TRUE(SetHandleSize(owned.handle, 2));
    ASSERT_TRUE(SetHandleSize(owned.handle, 6));
    bytes = static_cast<unsigned char*>(LockHandle(owned.handle));
    EXPECT_EQ(std::memcmp(bytes, "ab\0\0\0\0", 6), 0) << "bytes cut off come back as zeros";
    EXPECT_EQ(owned.handle, value);
}

TEST(HandleTest, NullAndDisposedHandlesAreRecognisedAndLeftAlone)
{
    PIHandleRecord* stale = NewHandle(16);
    ASSERT_TRUE(IsLiveHandle(stale));
    DisposeHandle(stale);

    // No handle is created after the disposal, so the stale address cannot have been given to a
    // new live one.
    for (PIHandleRecord* handle : {static_cast<PIHandleRecord*>(nullptr), stale}) {
        EXPECT_FALSE(IsLiveHandle(handle));
        EXPECT_EQ(HandleSize(handle), 0);
        EXPECT_EQ(LockHandle(handle), nullptr);
        EXPECT_FALSE(SetHandleSize(handle, 4));
        UnlockHandle(handle);
        DisposeHandle(handle);
    }
}

} // namespace
