/*
 * Drives the process-wide block allocator through its static functions: a test asks for a block
 * from a given source, checks its size, then frees it or leaves it for Release to report in the
 * error log. Two fixtures share that allocator and log. The plain one uses the real system calls
 * and starts each test without an allocator; the fault fixture installs fakes that consult
 * gRefuse, so a test can make the heap, the headroom probe, the map or the unmap fail. Release
 * both reports outstanding blocks and ends the allocator, so it comes after the steps whose
 * leftovers a test wants to see.
 */
#include "shared/LumakMemoryAllocator.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"
#include "LogExpectations.h"

using ::testing::HasSubstr;
using ::testing::Not;
using kvtest::CountOf;
using kvtest::ErrorEvent;
using kvtest::LogText;

namespace {

// What the fake system calls refuse; the heap counts its live blocks so that a test sees a block
// given back on a failure path.
struct Refusals {
    // Refuses every heap request, the headroom probe included.
    bool heap = false;
    // Refuses only requests of exactly kHeadroomBytes, so a block of another size is still
    // granted.
    bool probe = false;
    bool map = false;
    bool unmap = false;
};
Refusals gRefuse;
int gLiveHeapBlocks = 0;

void* FakeHeapAlloc(size_t size)
{
    // The probe is recognised by its size alone; a test block of exactly kHeadroomBytes would be
    // taken for one.
    if (gRefuse.heap || (gRefuse.probe && size == LumakMemoryBlock::kHeadroomBytes))
        return nullptr;
    ++gLiveHeapBlocks;
    return std::malloc(size);
}

void FakeHeapFree(void* address)
{
    // FakeHeapAlloc does not count its refusals, so a null handed back must not lower the count
    // either.
    if (address)
        --gLiveHeapBlocks;
    std::free(address);
}

void* FakeMap(void* address, size_t length, int protection, int flags, int fd, off_t offset)
{
    if (gRefuse.map) {
        // The real mmap reports its reason through errno, and
        // AllocationFailsWhenEverySourceRefuses looks for this very code in the log.
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return ::mmap(address, length, protection, flags, fd, offset);
}

// Gives the memory back in any case, so that a refused unmap leaks nothing.
int FakeUnmap(void* address, size_t length)
{
    ::munmap(address, length);
    if (gRefuse.unmap) {
        errno = EINVAL;
        return -1;
    }
    return 0;
}

class ScopedSystemCalls {
public:
    // Installing a set of calls returns the one it replaces, which the destructor puts back;
    // nested scopes therefore have to end in reverse order.
    explicit ScopedSystemCalls(const LumakMemoryBlock::SystemCalls& calls)
        : previous_(LumakMemoryBlock::ReplaceSystemCallsForTesting(calls))
    {
    }
    ~ScopedSystemCalls() { LumakMemoryBlock::ReplaceSystemCallsForTesting(previous_); }
    // A copy would put the previous calls back a second time, possibly while another scope is
    // active.
    ScopedSystemCalls(const ScopedSystemCalls&) = delete;
    ScopedSystemCalls& operator=(const ScopedSystemCalls&) = delete;

private:
    LumakMemoryBlock::SystemCalls previous_;
};

class LumakMemoryAllocatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Release can write about blocks left over from before, so the log is cleared after it and
        // not the other way round.
        LumakMemoryAllocator::Release();
        LumakErrors::ClearErrorLog();
    }
    void TearDown() override { LumakMemoryAllocator::Release(); }
};

class LumakMemoryAllocatorFaultTest : public LumakMemoryAllocatorTest {
protected:
    void SetUp() override
    {
        // A refusal set by an earlier test is still in gRefuse, so it is withdrawn before the base
        // SetUp calls Release.
        gRefuse = {};
        gLiveHeapBlocks = 0;
        LumakMemoryAllocatorTest::SetUp();
    }

    // As a member it is built before SetUp and destroyed after TearDown, so blocks left by a test
    // go back through the same fakes that supplied them.
    ScopedSystemCalls fakes_{{FakeHeapAlloc, FakeHeapFree, FakeMap, FakeUnmap}};
};

// 12388 bytes, deliberately no multiple of 4096: a size rounded up to whole pages would show in
// GetBufSize.
constexpr uint64_t kBlockSize = 3 * 4096 + 100;

struct SourceCase {
    int request;
    const char* recordedName;
};

TEST_F(LumakMemoryAllocatorTest, EachSourceServesAWritableBlockOfTheSize)
{
    // The last case expects "System Memory" because the map is a fallback, used when the heap does
    // not serve.
    for (const SourceCase& c : {SourceCase{kLumakMemoryMap, "Memory Map"}, SourceCase{kLumakMemorySystem, "System Memory"},
                                SourceCase{kLumakMemorySystemElseMap, "System Memory"}}) {
        SCOPED_TRACE(c.request);
        void* block = LumakMemoryAllocator::Alloc(kBlockSize, c.request);
        ASSERT_NE(block, nullptr);
        // Writing through to the last byte shows that the whole requested length is usable.
        std::memset(block, 0xA5, kBlockSize);
        EXPECT_EQ(LumakMemoryAllocator::GetBufSize(block), kBlockSize);

        // The block is left outstanding on purpose: Release names the source in its report, and
        // that is how the test learns where the block came from.
        LumakErrors::ClearErrorLog();
        EXPECT_EQ(LumakMemoryAllocator::Release(), kLumakNoErr);
        EXPECT_THAT(LogText(), HasSubstr(std::string("Source: ") + c.recordedName + "\n"));
    }
}

TEST_F(LumakMemoryAllocatorTest, RequestCodesOtherThanMapAndSystemAreRefused)
{
    // kLumakMemoryHost has a name of its own but is refused like the plain numbers around it.
    for (int request : {0, kLumakMemoryHost, 5, 7, -1}) {
        SCOPED_TRACE(request);
        LumakErrors::ClearErrorLog();
        EXPECT_EQ(LumakMemoryAllocator::Alloc(kBlockSize, request), nullptr);
        EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrBadParameter)));
    }
    // Success here means that an allocator exists even though no request was served, and that a
    // refused request left no record.
    EXPECT_EQ(LumakMemoryAllocator::Release(), kLumakNoErr);
    EXPECT_THAT(LogText(), Not(HasSubstr("not released")));
}

TEST_F(LumakMemoryAllocatorTest, FreeAndSizeOfUnknownAddressesFailAndKeepTheMap)
{
    int notABlock = 0;
    // No allocator exists yet, so the answer is kLumakErrUnavailable; once one exists, the same
    // address gives kLumakErrBadParameter below.
    EXPECT_EQ(LumakMemoryAllocator::Free(&notABlock), kLumakErrUnavailable);
    EXPECT_EQ(LumakMemoryAllocator::GetBufSize(&notABlock), 0u);
    EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrUnavailable)));

    void* block = LumakMemoryAllocator::Alloc(kBlockSize, kLumakMemorySystemElseMap);
    ASSERT_NE(block, nullptr);
    LumakErrors::ClearErrorLog();
    EXPECT_EQ(LumakMemoryAllocator::Free(nullptr), kLumakErrBadParameter);
    EXPECT_EQ(LumakMemoryAllocator::Free(&notABlock), kLumakErrBadParameter);
    // A block is known by its start address alone; one byte further in is an unknown address.
    EXPECT_EQ(LumakMemoryAllocator::Free(static_cast<char*>(block) + 1), kLumakErrBadParameter);
    EXPECT_EQ(LumakMemoryAllocator::GetBufSize(nullptr), 0u);
    EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrBadParameter)));

    EXPECT_EQ(LumakMemoryAllocator::GetBufSize(block), kBlockSize);
    EXPECT_EQ(LumakMemoryAllocator::Free(block), kLumakNoErr);
    // The first Free removed the record, so the second finds an unknown address.
    EXPECT_EQ(LumakMemoryAllocator::Free(block), kLumakErrBadParameter);
    EXPECT_EQ(LumakMemoryAllocator::GetBufSize(block), 0u);
}

TEST_F(LumakMemoryAllocatorTest, ReleaseReportsOutstandingBlocksInAddressOrderThenStartsAfresh)
{
    void* first = LumakMemoryAllocator::Alloc(1000, kLumakMemorySystem);
    void* second = LumakMemoryAllocator::Alloc(5000, kLumakMemoryMap);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::vector<std::pair<void*, std::string>> blocks = {{first, "1000 bytes, Source: System Memory"},
                                                         {second, "5000 bytes, Source: Memory Map"}};
    // Heap and map addresses have no fixed order between them, so the expected report is sorted by
    // address, the first member of each pair.
    std::sort(blocks.begin(), blocks.end());
    std::string expected;
    for (const auto& [address, rest] : blocks) {
        char low[16];
        // The report shows the low 32 bits as eight hex digits: 0x7f1234567890 appears as
        // 34567890.
        std::snprintf(low, sizeof low, "%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(address) & 0xFFFFFFFFu));
        expected += "LumakMemoryAllocator::Release> Memory block not released! Address: 0x" + std::string(low)
            + ", Size: " + rest + "\n";
    }

    EXPECT_EQ(LumakMemoryAllocator::Release(), kLumakNoErr);
    EXPECT_EQ(LogText(), expected);

    // Release ended the allocator, so even an address it once knew is answered with
    // kLumakErrUnavailable.
    EXPECT_EQ(LumakMemoryAllocator::Free(first), kLumakErrUnavailable);
    // Alloc creates a new allocator when there is none, and it starts with no blocks.
    void* fresh = LumakMemoryAllocator::Alloc(64, kLumakMemorySystemElseMap);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(LumakMemoryAllocator::Free(fresh), kLumakNoErr);
    EXPECT_EQ(LumakMemoryAllocator::Release(), kLumakNoErr);
    EXPECT_EQ(LumakMemoryAllocator::Release(), kLumakErrUnavailable);
}

TEST_F(LumakMemoryAllocatorTest, InitAdoptsTheGivenAllocatorOnlyWhenThereIsNone)
{
    struct WatchedAllocator : LumakMemoryAllocator {
        explicit WatchedAllocator(bool& destroyed) : destroyed_(destroyed) {}
        ~WatchedAllocator() override { destroyed_ = true; }
        bool& destroyed_;
    };
    bool adoptedDestroyed = false;
    bool refusedDestroyed = false;
    // An adopted allocator is destroyed by Release, so it must come from new; the refused one
    // stays with the caller and can live on the stack.
    auto* adopted = new WatchedAllocator(adoptedDestroyed);
    WatchedAllocator refused(refusedDestroyed);

    EXPECT_EQ(LumakMemoryAllocator::Init(adopted), kLumakNoErr);
    // A second Init still answers kLumakNoErr, so the return value does not tell whether the
    // argument was adopted.
    EXPECT_EQ(LumakMemoryAllocator::Init(&refused), kLumakNoErr);
    EXPECT_EQ(LumakMemoryAllocator::Release(), kLumakNoErr);
    EXPECT_TRUE(adoptedDestroyed);
    // This runs before refused leaves scope, so a set flag could come only from the allocator
    // code.
    EXPECT_FALSE(refusedDestroyed);
}

TEST_F(LumakMemoryAllocatorTest, ResetForgetsBlocksWithoutGivingThemBack)
{
    void* heapBlock = LumakMemoryAllocator::Alloc(kBlockSize, kLumakMemorySystem);
    void* mapped = LumakMemoryAllocator::Alloc(kBlockSize, kLumakMemoryMap);
    ASSERT_NE(heapBlock, nullptr);
    ASSERT_NE(mapped, nullptr);

    // After Reset the caller alone can give the blocks back, which is why the test writes to both
    // and then frees and unmaps them itself.
    LumakMemoryAllocator::Reset();
    EXPECT_EQ(LumakMemoryAllocator::GetBufSize(heapBlock), 0u);
    std::memset(heapBlock, 1, kBlockSize);
    std::memset(mapped, 1, kBlockSize);
    std::free(heapBlock);
    ::munmap(mapped, kBlockSize);

    LumakErrors::ClearErrorLog();
    EXPECT_EQ(LumakMemoryAllocator::Release(), kLumakNoErr);
    EXPECT_THAT(LogText(), Not(HasSubstr("not released")));
}

TEST_F(LumakMemoryAllocatorTest, ThreadsAllocatingAndFreeingAtOnceKeepTheirBlocksApart)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 25;
    constexpr int kBlocksPerRound = 4;
    // One counter per thread, so no two threads write the same element and no lock is needed.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // SetUp left no allocator, so the threads also compete over its creation in their first
        // Alloc.
        threads.emplace_back([t, &failures] {
            for (int round = 0; round < kRounds; ++round) {
                std::vector<std::pair<unsigned char*, uint64_t>> held;
                for (int b = 0; b < kBlocksPerRound; ++b) {
                    // Sizes run from 256 (t, round and b all 0) to 256 + 97 × 202 = 19850, so
                    // neighbouring blocks differ in length.
                    const uint64_t size = 256 + 97 * static_cast<uint64_t>(t * kRounds + round + b);
                    auto* block = static_cast<unsigned char*>(LumakMemoryAllocator::Alloc(size, kLumakMemorySystemElseMap));
                    if (!block) {
                        ++failures[t];
                        continue;
                    }
                    // Each thread writes its own value, 1 to 8, so a block shared with another
                    // thread shows up as not intact.
                    std::memset(block, t + 1, size);
                    held.emplace_back(block, size);
                }
                for (const auto& [block, size] : held) {
                    const bool intact = std::all_of(block, block + size, [t](unsigned char v) { return v == t + 1; });
                    // The chain stops at the first failure: a damaged block counts once and is not
                    // freed.
                    if (!intact || LumakMemoryAllocator::GetBufSize(block) != size
                        || LumakMemoryAllocator::Free(block) != kLumakNoErr)
                        ++failures[t];
                }
            }
        });
    }
    // The joins must come before the counters are read and before Release removes the allocator.
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_THAT(failures, ::testing::Each(0));
    EXPECT_EQ(LumakMemoryAllocator::Release(), kLumakNoErr);
    EXPECT_EQ(LogText(), "");
}

TEST_F(LumakMemoryAllocatorFaultTest, SystemMemoryIsRefusedWithoutHeadroom)
{
    gRefuse.probe = true;
    EXPECT_EQ(LumakMemoryAllocator::Alloc(kBlockSize, kLumakMemorySystem), nullptr);
    // Nothing from the heap may stay allocated when the request is refused for lack of headroom.
    EXPECT_EQ(gLiveHeapBlocks, 0);
    EXPECT_THAT(LogText(), HasSubstr("LumakMemoryBlock::AllocFromSystem> Allocation would not leave enough headroom!\n"
                                     + ErrorEvent(kLumakErrOutOfMemory)));

    LumakErrors::ClearErrorLog();
    EXPECT_EQ(LumakMemoryAllocator::Release(), kLumakNoErr);
    EXPECT_EQ(LogText(), "");
}

TEST_F(LumakMemoryAllocatorFaultTest, SystemElseMapFallsBackToAMap)
{
    // The first case refuses the heap block itself, the second only the headroom; both have to end
    // in a map.
    for (Refusals refusal : {Refusals{.heap = true}, Refusals{.probe = true}}) {
        gRefuse = refusal;
        void* block = LumakMemoryAllocator::Alloc(kBlockSize, kLumakMemorySystemElseMap);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0x5A, kBlockSize);
        EXPECT_EQ(LumakMemoryAllocator::GetBufSize(block), kBlockSize);
        // Zero while the block is still in use: it is not from the heap, and no heap block was
        // kept from the first attempt.
        EXPECT_EQ(gLiveHeapBlocks, 0);

        LumakErrors::ClearErrorLog();
        EXPECT_EQ(LumakMemoryAllocator::Release(), kLumakNoErr);
        EXPECT_THAT(LogText(), HasSubstr("Source: Memory Map\n"));
    }
}

TEST_F(LumakMemoryAllocatorFaultTest, AllocationFailsWhenEverySourceRefuses)
{
    gRefuse = {.heap = true, .map = true};
    EXPECT_EQ(LumakMemoryAllocator::Alloc(kBlockSize, kLumakMemorySystemElseMap), nullptr);
    EXPECT_EQ(LumakMemoryAllocator::Alloc(kBlockSize, kLumakMemoryMap), nullptr);
    EXPECT_EQ(LumakMemoryAllocator::Alloc(kBlockSize, kLumakMemorySystem), nullptr);
    const std::string log = LogText();
    // ENOMEM is the errno set by FakeMap; kLumakErrOutOfMemory comes from the heap path.
    EXPECT_THAT(log, HasSubstr(ErrorEvent(ENOMEM)));
    EXPECT_THAT(log, HasSubstr(ErrorEvent(kLumakErrOutOfMemory)));

    LumakErrors::ClearErrorLog();
    EXPECT_EQ(LumakMemoryAllocator::Release(), kLumakNoErr);
    EXPECT_EQ(LogText(), "");
}

TEST_F(LumakMemoryAllocatorFaultTest, AFailedUnmapIsReportedAndTheBlockForgotten)
{
    void* block = LumakMemoryAllocator::Alloc(kBlockSize, kLumakMemoryMap);
    ASSERT_NE(block, nullptr);
    // Set after Alloc, so only giving the block back fails.
    gRefuse.unmap = true;

    EXPECT_EQ(LumakMemoryAllocator::Free(block), -1);
    EXPECT_EQ(CountOf(LogText(), ErrorEvent(-1)), 1u);
    // The record is dropped even though the unmap failed, so a retry finds an unknown address.
    EXPECT_EQ(LumakMemoryAllocator::Free(block), kLumakErrBadParameter);
}

} // namespace
