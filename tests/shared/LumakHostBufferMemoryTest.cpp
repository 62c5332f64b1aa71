// The allocator of a build that takes its buffers from the host first: which source serves each
// request, what is logged, and that the host's procedures are called only where they may be.

#include "shared/LumakMemoryAllocator.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/KVFilterBuild.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"
#include "LogExpectations.h"

using ::testing::HasSubstr;
using ::testing::Not;
using kvtest::ErrorEvent;
using kvtest::LogText;

namespace {

// The host's buffer memory with a budget; it records the threads that called it.
struct HostBuffers {
    // Bytes HostNew may still grant. HostDispose does not add to it, so freeing a block never
    // makes room for another.
    uint64_t budget = 0;
    int allocations = 0;
    int disposals = 0;
    std::mutex mutex;
    std::set<std::thread::id> callers;
};
// The suite's procedures take no context argument, so they reach the fixture's HostBuffers through
// this pointer. It is set only between SetUp and TearDown, and a call outside that span would
// dereference null.
HostBuffers* gHost = nullptr;

Ptr HostNew(uint32_t* requested, uint32_t minimum)
{
    std::lock_guard lock(gHost->mutex);
    gHost->callers.insert(std::this_thread::get_id());
    // Only a call that passes a minimum and no requested size is served. The minimum has to fit
    // the budget in full.
    if (requested || minimum > gHost->budget)
        return nullptr;
    gHost->budget -= minimum;
    ++gHost->allocations;
    return static_cast<Ptr>(std::malloc(minimum));
}

void HostDispose(Ptr* buffer)
{
    std::lock_guard lock(gHost->mutex);
    gHost->callers.insert(std::this_thread::get_id());
    ++gHost->disposals;
    std::free(*buffer);
    *buffer = nullptr;
}

// Both report zero even while budget remains, so an allocator that trusted these figures would
// fail the cases the host is expected to serve.
uint32_t HostGetSize(Ptr) { return 0; }
uint32_t HostGetSpace() { return 0; }

constexpr PSBufferSuite1 kSuite{HostNew, HostDispose, HostGetSize, HostGetSpace};

bool gRefuseHeap = false;
void* MaybeHeap(size_t size) { return gRefuseHeap ? nullptr : std::malloc(size); }
bool gRefuseMap = false;
void* MaybeMap(void* address, size_t length, int protection, int flags, int fd, off_t offset)
{
    // The failure value of mmap is MAP_FAILED, not null, so a refusal has to look the same to the
    // caller.
    return gRefuseMap ? MAP_FAILED : ::mmap(address, length, protection, flags, fd, offset);
}

KVFilterBuild HostFirstBuild()
{
    // Copies the build that is current during static initialisation, before a test installs
    // another, and changes only the order of sources.
    KVFilterBuild build = KVFilterBuild::Current();
    build.hostBufferMemoryFirst = true;
    return build;
}
const KVFilterBuild kHostFirst = HostFirstBuild();

constexpr uint64_t kBlockSize = 64 * 1024;

class HostBufferMemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before Install, because TearDown needs the build that was current until then.
        previousBuild_ = &KVFilterBuild::Current();
        KVFilterBuild::Install(kHostFirst);
        previousCalls_ = LumakMemoryBlock::ReplaceSystemCallsForTesting({MaybeHeap, std::free, MaybeMap, ::munmap});
        gRefuseHeap = gRefuseMap = false;
        gHost = &host_;
        // Releasing before Init drops blocks left by earlier tests, and clearing the log last
        // keeps messages about them out of this test's assertions.
        LumakMemoryAllocator::Release();
        LumakMemoryAllocator::Init();
        LumakErrors::ClearErrorLog();
    }
    void TearDown() override
    {
        // Must run while the replaced system calls and gHost are still in place: host blocks still
        // held go back through HostDispose, which dereferences gHost.
        LumakMemoryAllocator::Release();
        LumakMemoryBlock::ReplaceSystemCallsForTesting(previousCalls_);
        KVFilterBuild::Install(*previousBuild_);
        gHost = nullptr;
    }

    // The source the allocator recorded for its one block, by the name Release writes.
    static std::string ReleasedSourceName()
    {
        LumakErrors::ClearErrorLog();
        LumakMemoryAllocator::Release();
        const std::string log = LogText();
        const size_t at = log.find("Source: ");
        // The 8 skips "Source: ", and the name runs to the end of its line. With the match at 10
        // and the newline at 31, the length is 31 - 10 - 8 = 13, which is "System Memory". Without
        // a match the result is empty, which stands for a failed request in the table.
        return at == std::string::npos ? "" : log.substr(at + 8, log.find('\n', at) - at - 8);
    }

    HostBuffers host_;
    const KVFilterBuild* previousBuild_ = nullptr;
    LumakMemoryBlock::SystemCalls previousCalls_{};
};

// Builds 40 rows: five source numbers for each of the eight combinations of suite, budget and
// working heap. Each row is one allocation, judged by its pointer, its log and the source that
// Release names.
TEST_F(HostBufferMemoryTest, EachRequestIsServedByItsSourcesInTheirOrder)
{
    struct Row {
        int source;
        bool suite;
        bool budget;
        bool system;
        const char* served; // "" when the request fails
        // Codes that must appear in the log. An empty list means that nothing at all may be
        // logged.
        std::vector<int> logged;
    };
    const char* host = "Photoshop Memory";
    const char* system = "System Memory";
    const char* map = "Memory Map";
    const int none = kLumakErrBadParameter;
    const int full = kLumakErrOutOfMemory;
    std::vector<Row> rows;
    for (bool suite : {false, true})
        for (bool budget : {false, true})
            for (bool systemGiven : {false, true}) {
                const bool hostServes = suite && budget;
                // A missing suite and a suite that refuses are told apart: the first is a bad
                // parameter, the second is out of memory.
                const int hostCode = suite ? full : none;
                // Source 1 has no fallback, so a failure logs the host's own code and then the
                // out-of-memory code of the whole request.
                rows.push_back({1, suite, budget, systemGiven, hostServes ? host : "",
                                hostServes ? std::vector<int>{} : std::vector<int>{hostCode, full}});
                rows.push_back({2, suite, budget, systemGiven, map, {}});
                rows.push_back({3, suite, budget, systemGiven, systemGiven ? system : "",
                                systemGiven ? std::vector<int>{} : std::vector<int>{full}});
                // Source 4 tries the host, then the heap, then the map. The host's refusal is
                // logged even though a later source serves the request.
                rows.push_back({4, suite, budget, systemGiven,
                                hostServes ? host : systemGiven ? system : map,
                                hostServes ? std::vector<int>{} : std::vector<int>{hostCode}});
                // A source number outside the known ones fails as a bad parameter, whatever memory
                // is available.
                rows.push_back({7, suite, budget, systemGiven, "", {none}});
            }
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "source " << row.source << " suite " << row.suite << " budget "
                                          << row.budget << " system " << row.system);
        // Needed for each row, since ReleasedSourceName released the allocator at the end of the
        // row before.
        LumakMemoryAllocator::Init();
        LumakMemoryAllocator::SetPSBufferSuite(row.suite ? &kSuite : nullptr);
        // One byte separates the two budgets. The host must serve at 65536 and refuse at 65535,
        // which pins the minimum passed to it at exactly 65536 bytes.
        host_.budget = row.budget ? kBlockSize : kBlockSize - 1;
        gRefuseHeap = !row.system;
        LumakErrors::ClearErrorLog();
        void* block = LumakMemoryAllocator::Alloc(kBlockSize, row.source);
        const std::string log = LogText();
        EXPECT_EQ(block != nullptr, *row.served != '\0');
        for (int code : row.logged)
            EXPECT_THAT(log, HasSubstr(ErrorEvent(code)));
        if (row.logged.empty()) {
            EXPECT_EQ(log, "");
        }
        // Writing the whole length shows that the block is usable to its last byte, whichever
        // source gave it.
        if (block)
            std::memset(block, 0x5A, kBlockSize);
        EXPECT_EQ(ReleasedSourceName(), row.served);
    }
}

TEST_F(HostBufferMemoryTest, HostBlocksGoBackThroughTheSuiteAndNeverAfterItsRelease)
{
    host_.budget = 4 * kBlockSize;
    LumakMemoryAllocator::SetPSBufferSuite(&kSuite);
    void* freed = LumakMemoryAllocator::Alloc(kBlockSize, kLumakMemoryAnySource);
    void* kept = LumakMemoryAllocator::Alloc(kBlockSize, kLumakMemoryHost);
    // Two blocks of the budget are left by now, so five blocks exceed it and the request falls
    // through to another source.
    void* system = LumakMemoryAllocator::Alloc(5 * kBlockSize, kLumakMemoryAnySource);
    ASSERT_TRUE(freed && kept && system);
    EXPECT_EQ(host_.allocations, 2);
    EXPECT_EQ(LumakMemoryAllocator::Free(freed), kLumakNoErr);
    EXPECT_EQ(host_.disposals, 1);

    // The host takes its suites back: the host block still held goes back first, the others stay.
    EXPECT_EQ(LumakMemoryAllocator::ReleaseHostBuffers(), kLumakNoErr);
    EXPECT_EQ(host_.disposals, 2);
    // The block already went back with the suite, so the allocator no longer knows it. A second
    // disposal would free it twice.
    EXPECT_EQ(LumakMemoryAllocator::Free(kept), kLumakErrBadParameter);
    EXPECT_EQ(LumakMemoryAllocator::GetBufSize(system), 5 * kBlockSize);
    LumakErrors::ClearErrorLog();
    // With the suite gone, any-source requests still succeed from the other sources, but the
    // missing host is logged.
    void* after = LumakMemoryAllocator::Alloc(kBlockSize, kLumakMemoryAnySource);
    EXPECT_NE(after, nullptr);
    EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrBadParameter)));
    EXPECT_EQ(host_.allocations, 2);

    // A block without its suite is left alone.
    LumakMemoryBlock orphan;
    EXPECT_EQ(orphan.FreeFromPS(), kLumakErrBadParameter);
}

// The host's minimum is 32 bits wide. Cut to that width, 4 GiB would become 0 and 4 GiB + 1 would
// become 1, and the unlimited budget would grant both, so the size has to be checked before the
// call.
TEST_F(HostBufferMemoryTest, FourGibibytesNeverReachTheHost)
{
    host_.budget = UINT64_MAX;
    LumakMemoryAllocator::SetPSBufferSuite(&kSuite);
    constexpr uint64_t kFourGiB = uint64_t{1} << 32;
    EXPECT_EQ(LumakMemoryAllocator::Alloc(kFourGiB, kLumakMemoryHost), nullptr);
    EXPECT_THAT(LogText(), HasSubstr(ErrorEvent(kLumakErrOutOfMemory)));
    // With heap and map refusing as well, the any-source request fails without reserving 4 GiB for
    // real.
    gRefuseHeap = gRefuseMap = true;
    EXPECT_EQ(LumakMemoryAllocator::Alloc(kFourGiB + 1, kLumakMemoryAnySource), nullptr);
    EXPECT_TRUE(host_.callers.empty());
}

// Nine threads make 50 rounds each, 450 allocations in all, yet only the 50 of the test's own
// thread may reach the host. The workers' requests must still succeed from other sources, and
// their frees must not call the host either.
TEST_F(HostBufferMemoryTest, WorkersNeverCallTheHost)
{
    host_.budget = UINT64_MAX;
    LumakMemoryAllocator::SetPSBufferSuite(&kSuite);
    auto churn = [] {
        for (int i = 0; i < 50; ++i) {
            void* block = LumakMemoryAllocator::Alloc(4096, kLumakMemoryAnySource);
            ASSERT_NE(block, nullptr);
            static_cast<char*>(block)[0] = 1;
            EXPECT_EQ(LumakMemoryAllocator::Free(block), kLumakNoErr);
        }
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i)
        workers.emplace_back(churn);
    churn();
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(host_.callers, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(host_.allocations, 50);
    EXPECT_EQ(host_.disposals, 50);
}

// The suite is set and the budget unlimited, so the build's setting alone keeps the host out, even
// when the host is requested by name.
TEST_F(HostBufferMemoryTest, TheEditPluginsBuildNeverAsksTheHost)
{
    KVFilterBuild::Install(*previousBuild_);
    host_.budget = UINT64_MAX;
    LumakMemoryAllocator::SetPSBufferSuite(&kSuite);
    EXPECT_EQ(LumakMemoryAllocator::Alloc(kBlockSize, kLumakMemoryHost), nullptr);
    void* block = LumakMemoryAllocator::Alloc(kBlockSize, kLumakMemoryAnySource);
    EXPECT_NE(block, nullptr);
    EXPECT_TRUE(host_.callers.empty());
    EXPECT_EQ(ReleasedSourceName(), "System Memory");
}

} // namespace
