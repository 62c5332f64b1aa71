// The zoom blur: every pixel averages samples taken along its line through the centre, from a
// padded copy of the image that reaches every position a sample can fall on.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "LumakBlurImage.h"
#include "engine/LumakImageUtils.h"
#include "engine/LumakParallel.h"
#include "engine/LumakRandom.h"
#include "shared/LumakErrors.h"
#include "shared/LumakPSImageCache.h"
#include "shared/LumakResultCodes.h"

namespace {

constexpr int kBandRows = 256;
// Output blocks given to a thread at a time: small enough that the source pixels their samples
// reach stay in the processor's cache.
constexpr int kBlockRows = 32;
constexpr int kBlockColumns = 256;
// Far beyond any image, and small enough that every offset below stays inside 64 bits.
constexpr double kMaxPaddedExtent = 1 << 30;
// rand() / 2^31 as a single-precision factor.
constexpr float kUnitScale = 4.656613e-10f;

// The area of source positions any sample can reach, relative to the image's origin.
struct PaddedArea {
    int top = 0;
    int left = 0;
    int rows = 0;
    int columns = 0;
};

// Lowest and one past the highest position reachable along one axis of `size` pixels, for the
// centre `centre` and scales s1, s2; false when the span is beyond addressing.
bool ReachableSpan(double centre, int size, double s1, double s2, int& first, int& count)
{
    const double low = std::trunc(std::min(centre - centre * s1, centre - centre * s2));
    const double high = std::trunc(std::max(centre + (size - centre) * s1, centre + (size - centre) * s2)) + 1;
    if (!(std::fabs(low) < kMaxPaddedExtent && std::fabs(high) < kMaxPaddedExtent))
        return false;
    first = int(low);
    count = int(high) - first;
    return count > 0;
}

// The padded copy, in bands of kBandRows rows of `columns` pixels of the blurred channels.
template <typename Sample>
class PaddedCopy {
public:
    PaddedCopy(const LumakBlurImage& image, const PaddedArea& area, void* (*alloc)(unsigned long),
               void (*release)(void*))
        : image_(image), area_(area), alloc_(alloc ? alloc : [](unsigned long size) { return std::malloc(size); }),
          release_(release ? release : std::free), rowSamples_(size_t(area.columns) * size_t(image.channels))
    {
    }
    ~PaddedCopy()
    {
        for (Sample* band : bands_)
            release_(band);
    }
    PaddedCopy(const PaddedCopy&) = delete;
    PaddedCopy& operator=(const PaddedCopy&) = delete;

    // False when a band cannot be had (the bands obtained are given back by the destructor).
    bool Allocate()
    {
        const size_t bandCount = (size_t(area_.rows) + kBandRows - 1) / kBandRows;
        bands_.reserve(bandCount);
        for (size_t b = 0; b < bandCount; ++b) {
            const size_t rows = std::min<size_t>(kBandRows, size_t(area_.rows) - b * kBandRows);
            auto* band = static_cast<Sample*>(alloc_(static_cast<unsigned long>(rows * rowSamples_ * sizeof(Sample))));
            if (!band)
                return false;
            bands_.push_back(band);
        }
        return true;
    }

    // Fills the rows of band `b` from the image, repeating its edge pixels outward.
    void FillBand(int b)
    {
        const int first = b * kBandRows;
        const int end = std::min(first + kBandRows, area_.rows);
        const int channels = image_.channels;
        for (int row = first; row < end; ++row) {
            const Sample* source = image_.Row<Sample>(std::clamp(area_.top + row, 0, image_.height - 1));
            Sample* out = Row(row);
            for (int column = 0; column < area_.columns; ++column) {
                const int x = std::clamp(area_.left + column, 0, image_.width - 1);
                const Sample* pixel = source + size_t(x) * size_t(image_.samplesPerPixel);
                std::copy(pixel, pixel + channels, out + size_t(column) * size_t(channels));
            }
        }
    }

    int BandCount() const { return int(bands_.size()); }

    const Sample* Pixel(int row, int column) const
    {
        return Row(row) + size_t(column) * size_t(image_.channels);
    }

private:
    Sample* Row(int row) const { return bands_[size_t(row / kBandRows)] + size_t(row % kBandRows) * rowSamples_; }

    const LumakBlurImage& image_;
    const PaddedArea area_;
    void* (*const alloc_)(unsigned long);
    void (*const release_)(void*);
    const size_t rowSamples_;
    std::vector<Sample*> bands_;
};

struct Block {
    int top, left, bottom, right;
};

struct ZoomSettings {
    int samples = 0;
    float centreX = 0;
    float centreY = 0;
    float step = 0;
    float offset = 0;
};

template <typename Sample>
class ZoomBlurBlocks {
public:
    ZoomBlurBlocks(const LumakBlurImage& image, const PaddedCopy<Sample>& padded, const PaddedArea& area,
                   const ZoomSettings& settings)
        : image_(image), padded_(padded), area_(area), settings_(settings)
    {
    }

    // Output pixels of one block. The jitter of a sample depends only on its pixel and number,
    // so any split into blocks gives the same image.
    void Blur(const Block& block) const
    {
        const int channels = image_.channels;
        const int samples = settings_.samples;
        const double scale = 1.0 / samples;
        std::array<double, LumakPSImageCache::kMaxPlanes> sums;
        LumakRandom random;
        for (int y = block.top; y < block.bottom; ++y) {
            random.Seed(1, (uint64_t(y) * uint64_t(image_.width) + uint64_t(block.left)) * uint64_t(samples));
            Sample* out = image_.Row<Sample>(y) + size_t(block.left) * size_t(image_.samplesPerPixel);
            const float dy = float(y) - settings_.centreY;
            for (int x = block.left; x < block.right; ++x) {
                std::fill_n(sums.begin(), channels, 0.5);
                const float dx = float(x) - settings_.centreX;
                for (int k = 0; k < samples; ++k) {
                    const float t = (float(k) + float(random.Next()) * kUnitScale) * settings_.step - settings_.offset;
                    const Sample* pixel = padded_.Pixel(paddedIndex(dy * t + settings_.centreY - float(area_.top), area_.rows),
                                                        paddedIndex(dx * t + settings_.centreX - float(area_.left), area_.columns));
                    for (int c = 0; c < channels; ++c)
                        sums[size_t(c)] += pixel[c];
                }
                for (int c = 0; c < channels; ++c)
                    out[c] = Sample(int32_t(sums[size_t(c)] * scale));
                out += image_.samplesPerPixel;
            }
        }
    }

private:
    // The position truncated to an index of the copy; single-precision rounding at the ends of
    // the reach never leaves it.
    static int paddedIndex(float position, int count)
    {
        return std::clamp(int(std::clamp(position, 0.0f, float(count - 1))), 0, count - 1);
    }

    const LumakBlurImage& image_;
    const PaddedCopy<Sample>& padded_;
    const PaddedArea& area_;
    const ZoomSettings& settings_;
};

template <typename Sample>
int BlurFromPaddedCopy(const LumakBlurImage& image, const PaddedArea& area, const ZoomSettings& settings,
                       void* (*alloc)(unsigned long), void (*release)(void*))
{
    PaddedCopy<Sample> padded(image, area, alloc, release);
    if (!padded.Allocate()) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
    LumakParallel::For(padded.BandCount(), [&](int b) { padded.FillBand(b); });
    const ZoomBlurBlocks<Sample> blocks(image, padded, area, settings);
    const int blockRows = (image.height + kBlockRows - 1) / kBlockRows;
    const int blockColumns = (image.width + kBlockColumns - 1) / kBlockColumns;
    LumakParallel::For(blockRows * blockColumns, [&](int job) {
        const int top = job / blockColumns * kBlockRows;
        const int left = job % blockColumns * kBlockColumns;
        blocks.Blur({top, left, std::min(top + kBlockRows, image.height), std::min(left + kBlockColumns, image.width)});
    });
    return kLumakNoErr;
}

bool ValidZoom(double amount, int samples, double cx, double cy)
{
    return amount > 0 && std::isfinite(amount) && samples >= 2 && std::isfinite(cx) && std::isfinite(cy);
}

} // namespace

int LumakImageUtils::RadialBlur(double amount, int samples, double cx, double cy, LumakPSImageCache* cache,
                                void* (*alloc)(unsigned long), void (*release)(void*))
{
    LumakBlurImage image;
    if (const int taken = image.Take(cache); taken != kLumakNoErr)
        return taken;
    if (image.bytesPerChannel != 1 && image.bytesPerChannel != 2)
        return kLumakErrBadParameter;
    if (!ValidZoom(amount, samples, cx, cy)) {
        LUMAK_LOG_ERROR(kLumakErrParam);
        return kLumakErrParam;
    }
    if (image.width == 0 || image.height == 0 || image.channels == 0)
        return kLumakNoErr;

    ZoomSettings settings;
    settings.samples = samples;
    settings.centreX = float(cx) * float(image.width);
    settings.centreY = float(cy) * float(image.height);
    settings.step = float(2.0 * amount / samples);
    settings.offset = float(amount - 1.0);
    const double s1 = 1.0 - amount;
    const double s2 = 1.0 + amount;
    PaddedArea area;
    if (!ReachableSpan(settings.centreY, image.height, s1, s2, area.top, area.rows) ||
        !ReachableSpan(settings.centreX, image.width, s1, s2, area.left, area.columns)) {
        LUMAK_LOG_ERROR(kLumakErrParam);
        return kLumakErrParam;
    }
    try {
        return image.bytesPerChannel == 1 ? BlurFromPaddedCopy<uint8_t>(image, area, settings, alloc, release)
                                          : BlurFromPaddedCopy<uint16_t>(image, area, settings, alloc, release);
    } catch (const std::bad_alloc&) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
}
