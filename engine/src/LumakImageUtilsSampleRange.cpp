// Conversions between the full 16-bit range and the host's 0..32768.

#include <algorithm>
#include <cstdint>

#include "LumakBlurImage.h"
#include "engine/LumakImageUtils.h"
#include "shared/LumakResultCodes.h"

namespace {

// Rescales 16-bit samples in place, row by row, with one shared loop that takes either image type
// and a conversion function. Nothing records which range the samples are in, so converting twice
// the same way rescales them twice.
template <typename Image, typename Convert>
int Convert16BitSamples(Image* image, Convert convert)
{
    LumakBlurImage samples;
    if (const int taken = samples.Take(image); taken != kLumakNoErr)
        return taken;
    if (samples.bytesPerChannel != 2)
        return kLumakErrBadParameter;
    // Counts every sample of a pixel, not just the blurred channels, so any extra ones are
    // rescaled too.
    const size_t perRow = size_t(samples.width) * size_t(samples.samplesPerPixel);
    for (int row = 0; row < samples.height; ++row) {
        uint16_t* line = samples.Row<uint16_t>(row);
        for (size_t i = 0; i < perRow; ++i)
            line[i] = convert(line[i]);
    }
    return kLumakNoErr;
}

uint16_t ToHostRange(uint16_t v)
{
    // Halves rounding up: 65535 gives 32768, 1 gives 1 and 0 stays 0.
    return uint16_t((uint32_t(v) + 1) >> 1);
}

// Samples above the host's 32768 saturate instead of wrapping around.
uint16_t ToFullRange(uint16_t v)
{
    // The largest product, 65535 * 65535, still fits in 32 bits. The shift truncates, so a host
    // value v from 1 to 32768 becomes 2v - 1, which ToHostRange turns back into exactly v.
    return uint16_t(std::min<uint32_t>((uint32_t(v) * 65535u) >> 15, 65535u));
}

} // namespace

int LumakImageUtils::ToPS16Bit(LumakPSImageCache* cache)
{
    return Convert16BitSamples(cache, ToHostRange);
}

int LumakImageUtils::ToPS16Bit(LumakImageTile* tile)
{
    return Convert16BitSamples(tile, ToHostRange);
}

int LumakImageUtils::ToFull16Bit(LumakPSImageCache* cache)
{
    return Convert16BitSamples(cache, ToFullRange);
}

int LumakImageUtils::ToFull16Bit(LumakImageTile* tile)
{
    return Convert16BitSamples(tile, ToFullRange);
}
