/*
 * Corrects a rendered tile of an image with transparency, turning colours drawn as if the image
 * were opaque into unpremultiplied colour with a combined alpha. A scan of the cache's fourth
 * channel tells whether an area needs this. If so, the grain and the vignette drawn alone over
 * black and over white give their coverage per pixel, which is combined with the cache's alpha.
 * The result overwrites the rendered tile; the cache is only read.
 */
#include "dialog/KVRenderCoverage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "shared/LumakImageTile.h"
#include "shared/LumakPSImageCache.h"

namespace {

constexpr int kColourPlanes = 3;
constexpr double kTop8 = 255.0;
// A wide read-back is in the host's 0..32768.
constexpr double kTop16 = 32768.0;

// Samples of one pixel as fractions of the full range.
class Samples {
public:
    explicit Samples(int bytesPerChannel) : wide_(bytesPerChannel == 2), top_(wide_ ? kTop16 : kTop8) {}

    double Get(const uint8_t* pixel, int channel) const
    {
        if (!wide_)
            return pixel[channel] / top_;
        uint16_t sample = 0;
        std::memcpy(&sample, pixel + 2 * channel, 2);
        return sample / top_;
    }
    void Put(uint8_t* pixel, int channel, double value) const
    {
        // Clamping first keeps the casts below in range: at most 255 or 32768, and each fits its
        // type.
        const double scaled = std::round(std::clamp(value, 0.0, 1.0) * top_);
        if (!wide_) {
            pixel[channel] = uint8_t(scaled);
            return;
        }
        const auto sample = uint16_t(scaled);
        std::memcpy(pixel + 2 * channel, &sample, 2);
    }

private:
    // Must stay declared before top_, whose initializer reads it.
    bool wide_;
    double top_;
};

const uint8_t* CachePixel(const LumakPSImageCache& cache, int x, int y)
{
    return cache.GetData(y) + size_t(x) * cache.pixelStride;
}

} // namespace

namespace KVRenderCoverage {

bool AnyTransparent(const LumakPSImageCache& cache, VRect area)
{
    // Without an extra channel a pixel has no fourth sample to read, so the area counts as opaque.
    if (cache.extraChannels == 0)
        return false;
    const Samples samples(cache.bytesPerChannel);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (samples.Get(CachePixel(cache, x, y), kColourPlanes) < 1.0)
                return true;
    return false;
}

void KeepCoverage(LumakImageTile& tile, LumakImageTile& overBlack, LumakImageTile& overWhite,
                  const LumakPSImageCache& cache, VRect area)
{
    const Samples samples(cache.bytesPerChannel);
    const size_t pixelBytes = size_t(tile.planes) * size_t(cache.bytesPerChannel);
    for (int y = area.top; y < area.bottom; ++y) {
        const int row = y - area.top;
        uint8_t* rendered = tile.bits(row);
        const uint8_t* black = overBlack.bits(row);
        const uint8_t* white = overWhite.bits(row);
        for (int x = area.left; x < area.right; ++x, rendered += pixelBytes, black += pixelBytes, white += pixelBytes) {
            const double alpha = samples.Get(CachePixel(cache, x, y), kColourPlanes);
            // Over white the grain and the vignette let through 1 - their coverage.
            double through = 0;
            for (int c = 0; c < kColourPlanes; ++c)
                through += samples.Get(white, c) - samples.Get(black, c);
            const double cover = std::clamp(1.0 - through / kColourPlanes, 0.0, 1.0);
            // Cover 0.5 and alpha 0.5 give 0.5 + 0.5 * 0.5 = 0.75. A rendered 0.5 with nothing
            // added over black then premultiplies to 0.25 and is stored as 0.25 / 0.75, about
            // 0.33. Where cover and alpha are both 0, the colour becomes 0 without a division.
            const double written = cover + alpha * (1.0 - cover);
            // The render holds them over the image as if opaque: over black, what they add alone.
            for (int c = 0; c < kColourPlanes; ++c) {
                const double added = samples.Get(black, c);
                const double premultiplied = added + alpha * (samples.Get(rendered, c) - added);
                samples.Put(rendered, c, written > 0 ? premultiplied / written : 0.0);
            }
            samples.Put(rendered, kColourPlanes, written);
        }
    }
}

} // namespace KVRenderCoverage
