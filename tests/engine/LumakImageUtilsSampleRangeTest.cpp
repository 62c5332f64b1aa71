/*
 * Checks the in-place conversion of 16-bit samples between the full range, 0 to 65535, and the
 * host range, 0 to 32768. A table of known values goes down and back up again, and further tests
 * cover values above the host range, other depths and a null tile.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "BlurFixtures.h"
#include "engine/LumakImageUtils.h"
#include "shared/LumakResultCodes.h"
#include "support/TileFixtures.h"

using kvtest::CacheSamples;
using kvtest::MakeCache;
using kvtest::Samples;

namespace {

struct RangeCase {
    uint32_t full;
    uint32_t host;      // ToPS16Bit of full
    uint32_t fullAgain; // ToFull16Bit of host
};

// The values fit x * 32768 / 65535 rounded to nearest on the way down and x * 65535 / 32768 cut
// off on the way back. So 2 becomes 1 and returns as 1: a round trip can lose one.
constexpr RangeCase kCases[] = {
    {0, 0, 0}, {1, 1, 1}, {2, 1, 1}, {3, 2, 3}, {32767, 16384, 32767}, {65534, 32767, 65533}, {65535, 32768, 65535},
};

TEST(LumakImageUtilsSampleRange, EverySampleOfACacheIncludingTransparency)
{
    auto cache = MakeCache({int(std::size(kCases)), 1, 1, 1, 2});
    Samples samples;
    // Each value is stored twice because a pixel holds one colour and one extra sample, and both
    // must be converted.
    for (const RangeCase& c : kCases) {
        samples.push_back(c.full);
        samples.push_back(c.full);
    }
    kvtest::SetCacheSamples(*cache, samples);

    ASSERT_EQ(LumakImageUtils::ToPS16Bit(cache.get()), kLumakNoErr);
    Samples host;
    for (const RangeCase& c : kCases)
        host.insert(host.end(), {c.host, c.host});
    EXPECT_EQ(CacheSamples(*cache), host);

    ASSERT_EQ(LumakImageUtils::ToFull16Bit(cache.get()), kLumakNoErr);
    Samples full;
    for (const RangeCase& c : kCases)
        full.insert(full.end(), {c.fullAgain, c.fullAgain});
    EXPECT_EQ(CacheSamples(*cache), full);
}

TEST(LumakImageUtilsSampleRange, SamplesAboveTheHostRangeSaturate)
{
    auto tile = kvtest::MakeTile(kvtest::SampleRows{{32768, 32769, 65535}}, 1, 2);
    ASSERT_EQ(LumakImageUtils::ToFull16Bit(tile.get()), kLumakNoErr);
    EXPECT_EQ(kvtest::TileSamples(*tile), (kvtest::SampleRows{{65535, 65535, 65535}}));
}

TEST(LumakImageUtilsSampleRange, OtherDepthsAreLeftAlone)
{
    auto cache = MakeCache({4, 3, 3, 0, 1});
    const Samples before = CacheSamples(*cache);
    EXPECT_EQ(LumakImageUtils::ToPS16Bit(cache.get()), kLumakErrBadParameter);
    EXPECT_EQ(LumakImageUtils::ToFull16Bit(cache.get()), kLumakErrBadParameter);
    EXPECT_EQ(CacheSamples(*cache), before);
    EXPECT_EQ(LumakImageUtils::ToPS16Bit(static_cast<LumakImageTile*>(nullptr)), kLumakErrUnavailable);
}

} // namespace
