/*
 * Checks a zoom blur on raw pixel buffers, where source and destination have their own rectangles
 * and row sizes. The reference averages samples taken at several scales around a centre using
 * 16.16 fixed-point positions, and the result must match it bit for bit. Buffers are filled with
 * repeatable pseudo-random data, padding included, so writes outside the blurred samples are
 * noticed too. The remaining tests cover a zero amount, an empty destination and refused
 * arguments.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BlurFixtures.h"
#include "engine/LumakImageUtils.h"
#include "shared/LumakResultCodes.h"

using kvtest::ScopedThreadLimit;

namespace {

// Pixels of one rectangle, each `pixelStride` samples of `bytes` bytes, rows `rowBytes` apart
// (a few bytes more than the pixels need).
struct PixelBuffer {
    Rect16 rect;
    int pixelStride;
    int bytes;
    unsigned long rowBytes;
    std::vector<uint16_t> storage; // 16-bit words keep 2-byte samples aligned

    // The initialisers depend on the declaration order, since the size of storage is computed from
    // rowBytes. A rectangle 30 wide and 24 high with 4 one-byte samples has rows of 30 * 4 + 6 =
    // 126 bytes, 3024 in total, held in 1512 words. The + 1 rounds an odd byte count up.
    PixelBuffer(Rect16 r, int stride, int bytesPerChannel, uint32_t seed)
        : rect(r), pixelStride(stride), bytes(bytesPerChannel),
          rowBytes((unsigned long)(r.right - r.left) * stride * bytesPerChannel + 6),
          storage((rowBytes * (unsigned long)(r.bottom - r.top) + 1) / 2)
    {
        // The same seed gives the same contents, and different seeds let source and destination
        // differ before the call.
        for (uint16_t& word : storage) {
            seed = seed * 1103515245u + 12345u;
            word = uint16_t(seed >> 12);
        }
    }
    uint8_t* Data() { return reinterpret_cast<uint8_t*>(storage.data()); }

    // Sample c of the pixel at (x, y) in the rectangle's coordinates.
    uint32_t Get(int x, int y, int c)
    {
        const uint8_t* p = Data() + size_t(y - rect.top) * rowBytes +
                           (size_t(x - rect.left) * size_t(pixelStride) + size_t(c)) * size_t(bytes);
        uint16_t wide;
        // Two bytes are copied even for 1-byte samples. The padding after each row keeps that
        // inside the storage for the last sample too.
        std::memcpy(&wide, p, 2);
        return bytes == 2 ? wide : *p;
    }
    // Every sample of the rectangle, row by row, without the padding at the rows' ends.
    std::vector<uint32_t> Pixels()
    {
        std::vector<uint32_t> samples;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                for (int c = 0; c < pixelStride; ++c)
                    samples.push_back(Get(x, y, c));
        return samples;
    }
    void Set(int x, int y, int c, uint32_t v)
    {
        uint8_t* p = Data() + size_t(y - rect.top) * rowBytes +
                     (size_t(x - rect.left) * size_t(pixelStride) + size_t(c)) * size_t(bytes);
        const auto wide = uint16_t(v);
        if (bytes == 2)
            std::memcpy(p, &wide, 2);
        else
            *p = uint8_t(v);
    }
};

struct ZoomCase {
    const char* name;
    int channels;
    int pixelStride;
    int bytes;
    int steps;
    float amount;
    PIPoint16 center;
    Rect16 src;
    Rect16 dst;
    int threads;
};

// Integer division in C++ cuts towards zero, so negative values need their own branch to round
// down: -1 gives -1 and -65536 also gives -1.
int64_t FloorDiv65536(int64_t v)
{
    return v >= 0 ? v / 65536 : -((-v + 65535) / 65536);
}

// The mean of the steps + 1 samples at centre + floor(t[k] × offset / 65536), rounded, each
// position clamped to the source; samples past `channels` stay as they were.
void ReferenceZoomBlur(const ZoomCase& z, PixelBuffer& src, PixelBuffer& dst)
{
    // Scales are stored times 65536, and the first is the pixel itself. With one step and amount
    // 0.8 the second is 65536 / 1.8, rounded to 36409. A negative amount gives scales above 65536,
    // which reach outward.
    std::vector<int64_t> t{65536};
    for (int k = 1; k <= z.steps; ++k)
        t.push_back(std::llround(65536.0 / (double(k) * double(z.amount) / z.steps + 1.0)));
    const int64_t n = z.steps + 1;
    for (int y = z.dst.top; y < z.dst.bottom; ++y) {
        for (int x = z.dst.left; x < z.dst.right; ++x) {
            for (int c = 0; c < z.channels; ++c) {
                int64_t sum = 0;
                for (const int64_t scale : t) {
                    // With scale 36409, an offset of 3 from the centre becomes 1.67 and is floored
                    // to 1, while -3 becomes -2.
                    const int64_t sx = z.center.h + FloorDiv65536(scale * (x - z.center.h));
                    const int64_t sy = z.center.v + FloorDiv65536(scale * (y - z.center.v));
                    sum += src.Get(int(std::clamp<int64_t>(sx, z.src.left, z.src.right - 1)),
                                   int(std::clamp<int64_t>(sy, z.src.top, z.src.bottom - 1)), c);
                }
                // Adding half of n before the division rounds to nearest: with n = 5 a sum of 12
                // gives 2 and 13 gives 3.
                dst.Set(x, y, c, uint32_t((sum + n / 2) / n));
            }
        }
    }
}

int Zoom(const ZoomCase& z, PixelBuffer& src, PixelBuffer& dst)
{
    return LumakImageUtils::ZoomBlur(z.channels, z.pixelStride, z.bytes, z.steps, z.amount, z.center, z.src,
                                     src.rowBytes, src.Data(), z.dst, dst.rowBytes, dst.Data());
}

class ZoomBlurMatchesReference : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomBlurMatchesReference, ExactlyForEverySplitIntoJobs)
{
    const ZoomCase& z = GetParam();
    ScopedThreadLimit threads(z.threads);
    PixelBuffer src(z.src, z.pixelStride, z.bytes, 7);
    PixelBuffer dst(z.dst, z.pixelStride, z.bytes, 99);
    // Starts as a copy of the destination before the blur, so comparing the whole storage also
    // proves that row padding and samples past `channels` were left alone.
    PixelBuffer expected = dst;
    ReferenceZoomBlur(z, src, expected);

    ASSERT_EQ(Zoom(z, src, dst), kLumakNoErr);
    EXPECT_EQ(dst.storage, expected.storage);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZoomBlurMatchesReference,
    ::testing::Values(
        // The fourth sample of each pixel is not blurred.
        ZoomCase{"Rgb8InFourSamples", 3, 4, 1, 4, 0.3f, {10, 12}, {0, 0, 24, 30}, {0, 0, 24, 30}, 3},
        // The centre far outside, the destination reaching past the source.
        ZoomCase{"CentreOutside16", 1, 2, 2, 7, 1.5f, {-20, 50}, {5, 3, 40, 33}, {0, 0, 45, 40}, 4},
        // Scales above 1 reach beyond the pixel, past the source's edges.
        ZoomCase{"NegativeAmount", 2, 2, 1, 3, -0.4f, {16, 16}, {0, 0, 32, 32}, {-2, -3, 34, 35}, 5},
        ZoomCase{"OneStepOneRow", 3, 3, 2, 1, 0.8f, {0, 5}, {0, 0, 1, 20}, {0, 0, 1, 20}, 8},
        ZoomCase{"ManySteps", 1, 1, 1, 40, 0.25f, {7, 9}, {0, 0, 15, 19}, {0, 0, 15, 19}, 2}),
    [](const ::testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.name); });

// With amount 0 each scale is 65536, so the 6 samples of a pixel are the same one and their mean
// is its value. Pixels are compared instead of storage because the two buffers have different
// padding.
TEST(LumakImageUtilsZoomBlur, AmountZeroCopiesThePixels)
{
    const ZoomCase z{"", 3, 3, 2, 5, 0.0f, {9, 9}, {0, 0, 20, 20}, {0, 0, 20, 20}, 2};
    PixelBuffer src(z.src, 3, 2, 5);
    PixelBuffer dst(z.dst, 3, 2, 6);
    ASSERT_EQ(Zoom(z, src, dst), kLumakNoErr);
    EXPECT_EQ(dst.Pixels(), src.Pixels());
}

TEST(LumakImageUtilsZoomBlur, RefusedArgumentsLeaveTheDestinationUnchanged)
{
    const ZoomCase good{"", 3, 4, 2, 4, 0.3f, {10, 10}, {0, 0, 20, 20}, {0, 0, 20, 20}, 2};
    PixelBuffer src(good.src, 4, 2, 1);
    PixelBuffer dst(good.dst, 4, 2, 2);
    const std::vector<uint16_t> before = dst.storage;
    auto call = [&](ZoomCase z, unsigned long srcRowBytes, const void* srcData) {
        return LumakImageUtils::ZoomBlur(z.channels, z.pixelStride, z.bytes, z.steps, z.amount, z.center, z.src,
                                         srcRowBytes, srcData, z.dst, dst.rowBytes, dst.Data());
    };
    // Changes one field of the valid case per call, so a refusal can be put down to that field.
    auto with = [&](auto change) {
        ZoomCase z = good;
        change(z);
        return call(z, src.rowBytes, src.Data());
    };
    EXPECT_EQ(with([](ZoomCase& z) { z.bytes = 3; }), kLumakErrBadParameter);
    EXPECT_EQ(with([](ZoomCase& z) { z.channels = 0; }), kLumakErrBadParameter);
    EXPECT_EQ(with([](ZoomCase& z) { z.pixelStride = 2; }), kLumakErrBadParameter);
    EXPECT_EQ(with([](ZoomCase& z) { z.steps = 0; }), kLumakErrBadParameter);
    EXPECT_EQ(with([](ZoomCase& z) { z.steps = 65536; }), kLumakErrBadParameter);
    EXPECT_EQ(with([](ZoomCase& z) { z.amount = std::numeric_limits<float>::quiet_NaN(); }), kLumakErrBadParameter);
    // At -1 the last step would divide by -1 + 1 = 0.
    EXPECT_EQ(with([](ZoomCase& z) { z.amount = -1.0f; }), kLumakErrBadParameter);
    // An empty source, and next one whose right edge lies left of its left edge, has no pixel to
    // clamp a position to.
    EXPECT_EQ(with([](ZoomCase& z) { z.src = {0, 0, 20, 0}; }), kLumakErrBadParameter);
    EXPECT_EQ(with([](ZoomCase& z) { z.src = {0, 10, 20, 5}; }), kLumakErrBadParameter);
    EXPECT_EQ(with([](ZoomCase& z) { z.src = {0, 0, 20, 30}; }), kLumakErrBadParameter); // rows too short
    EXPECT_EQ(call(good, src.rowBytes, nullptr), kLumakErrBadParameter);
    EXPECT_EQ(call(good, src.rowBytes - 1, src.Data()), kLumakErrBadParameter); // odd for 16 bits
    EXPECT_EQ(call(good, src.rowBytes, src.Data() + 1), kLumakErrBadParameter);
    EXPECT_EQ(dst.storage, before);
    // An empty destination is not an error: top equals bottom, so the call succeeds and has
    // nothing to write.
    EXPECT_EQ(with([](ZoomCase& z) { z.dst = {5, 5, 5, 9}; }), kLumakNoErr);
    EXPECT_EQ(dst.storage, before);
}

} // namespace
