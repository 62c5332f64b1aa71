// Image caches handed between modules by address: each module works on a cache another made with
// its own copy of the support library, accepts only addresses of live caches, and counts only
// the caches it made itself.

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/Bundle.h"
#include "shared/LumakPSImageCache.h"

namespace {

using plat::Bundle;

// The test functions of an image-cache probe module.
struct CacheProbe {
    explicit CacheProbe(const char* path)
    {
        std::string error;
        bundle = Bundle::Open(path, &error);
        if (!bundle || !bundle->loadExecutable(&error)) {
            ADD_FAILURE() << path << ": " << error;
            return;
        }
        lookup(make, "ImageCacheProbeMake");
        lookup(fill, "ImageCacheProbeFill");
        lookup(sum, "ImageCacheProbeSum");
        lookup(retain, "ImageCacheProbeRetain");
        lookup(release, "ImageCacheProbeRelease");
        lookup(totalSize, "ImageCacheProbeTotalSize");
    }

    template <typename Function>
    void lookup(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(bundle->functionPointer(name));
        if (!function)
            ADD_FAILURE() << name << " is not exported";
    }

    std::shared_ptr<Bundle> bundle;
    uint64_t (*make)(int32_t, int32_t) = nullptr;
    int32_t (*fill)(uint64_t, uint8_t) = nullptr;
    int64_t (*sum)(uint64_t) = nullptr;
    int32_t (*retain)(uint64_t) = nullptr;
    int32_t (*release)(uint64_t) = nullptr;
    uint64_t (*totalSize)() = nullptr;
};

class ImageCacheModulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(HasFailure());
        programTotal = LumakPSImageCache::GetTotalCacheSize();
    }

    CacheProbe a{KV_IMAGE_CACHE_PROBE_A};
    CacheProbe b{KV_IMAGE_CACHE_PROBE_B};
    uint64_t programTotal = 0;

    // 300 × 260 RGB with a mask: two bands.
    static constexpr int32_t kWidth = 300;
    static constexpr int32_t kHeight = 260;
    static constexpr uint64_t kBytes = kWidth * kHeight * 4;
};

TEST_F(ImageCacheModulesTest, ACacheMadeInOneModuleIsFilledThroughItsAddressByAnother)
{
    const uint64_t address = a.make(kWidth, kHeight);
    ASSERT_NE(address, 0u);
    EXPECT_EQ(a.totalSize(), kBytes);
    EXPECT_EQ(b.totalSize(), 0u);
    EXPECT_EQ(LumakPSImageCache::GetTotalCacheSize(), programTotal);

    ASSERT_EQ(b.fill(address, 7), 0);
    EXPECT_EQ(a.sum(address), static_cast<int64_t>(7 * kBytes));

    // The program is a module too: it reads the same layout.
    const LumakPSImageCache* cache = LumakPSImageCache::FromAddress(address);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetData(kHeight - 1)[3 * kWidth - 1], 7);
    EXPECT_EQ(cache->GetMask(kHeight - 1)[kWidth - 1], 7);

    ASSERT_EQ(a.release(address), 0);
    EXPECT_EQ(a.totalSize(), 0u);
    EXPECT_EQ(b.fill(address, 9), -1);
    EXPECT_EQ(LumakPSImageCache::FromAddress(address), nullptr);
}

TEST_F(ImageCacheModulesTest, ForgedAddressesAreRefused)
{
    const uint64_t address = a.make(kWidth, kHeight);
    ASSERT_NE(address, 0u);
    int notACache = 0;
    for (uint64_t forged : {uint64_t{0}, address + 8, address - 1, reinterpret_cast<uint64_t>(&notACache),
                            uint64_t{0xFFFFFFFFFFFFFFF0}}) {
        EXPECT_EQ(b.fill(forged, 1), -1) << forged;
        EXPECT_EQ(b.sum(forged), -1) << forged;
        EXPECT_EQ(b.retain(forged), -1) << forged;
        EXPECT_EQ(b.release(forged), -1) << forged;
    }
    EXPECT_EQ(a.release(address), 0);
}

TEST_F(ImageCacheModulesTest, ACacheReleasedLastByAnotherModuleLeavesItsMakerConsistent)
{
    const uint64_t address = a.make(kWidth, kHeight);
    ASSERT_NE(address, 0u);
    ASSERT_EQ(b.retain(address), 0);
    ASSERT_EQ(a.release(address), 0);
    EXPECT_EQ(b.sum(address), a.sum(address)) << "the cache must survive its maker's release";
    EXPECT_EQ(a.totalSize(), kBytes);

    // The other module destroys it: its maker no longer counts it, and never reads it again.
    ASSERT_EQ(b.release(address), 0);
    EXPECT_EQ(LumakPSImageCache::FromAddress(address), nullptr);
    EXPECT_EQ(a.totalSize(), 0u);
    EXPECT_EQ(b.totalSize(), 0u);

    // A new cache, possibly at the same address, is counted once by its maker only.
    const uint64_t next = a.make(kWidth, 1);
    ASSERT_NE(next, 0u);
    EXPECT_EQ(a.totalSize(), kWidth * 4u);
    EXPECT_EQ(b.totalSize(), 0u);
    EXPECT_EQ(a.release(next), 0);
}

} // namespace
