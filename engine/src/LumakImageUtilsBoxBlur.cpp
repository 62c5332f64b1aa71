// The separable running-sum box blur, worked in place on horizontal bands in parallel.
//
// Each band writes only its own output rows. What it needs of other bands' rows (the rows above
// it that start its vertical window, the rows below it that its last outputs reach) is filtered
// horizontally before any band writes; after that, a band reads from the image only rows of its
// own that it has not yet written.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <numbers>
#include <type_traits>
#include <vector>

#include "LumakBlurImage.h"
#include "engine/LumakImageUtils.h"
#include "engine/LumakParallel.h"
#include "shared/LumakErrors.h"
#include "shared/LumakMemoryAllocator.h"
#include "shared/LumakMemoryBlock.h"
#include "shared/LumakResultCodes.h"

namespace {

// The largest radius whose negative and positive both fit the int16_t kernel edges; its window is
// 65535 samples.
constexpr int kMaxRadius = 32767;

struct GiveBackToAllocator {
    void operator()(void* block) const { LumakMemoryAllocator::Free(block); }
};
// A work buffer of the memory allocator, given back when the holder goes.
using AllocatorBuffer = std::unique_ptr<void, GiveBackToAllocator>;

// Kernel edges are inclusive offsets from the output sample. Since bottom is not negative, the
// newest row a band reads is never above the row it is writing, which is what allows working in
// place.
bool HoldsOrigin(Rect16 kernel)
{
    return kernel.top <= 0 && kernel.bottom >= 0 && kernel.left <= 0 && kernel.right >= 0;
}

// Blurs rows firstRow to endRow - 1. The calls go in order: constructor, UseBuffer with a block of
// BufferBytes, FilterBorrowedRows on every band, then Blur. The band owns neither the block nor
// the image, and both must outlive its work.
template <typename Sample>
class BoxBlurBand {
public:
    BoxBlurBand(const LumakBlurImage& image, Rect16 kernel, int firstRow, int endRow)
        : image_(image), kernel_(kernel), window_(kernel.bottom - kernel.top + 1), firstRow_(firstRow),
          endRow_(endRow), rowSamples_(size_t(image.width) * size_t(image.channels)),
          ownRowCount_(std::min(window_, endRow - firstRow)), ring_(size_t(window_))
    {
        // Start of the vertical window: the rows firstRow + top .. firstRow + bottom - 1.
        if (window_ > 1) {
            // For firstRow 100 and a kernel from -2 to 2 these are rows 98 to 101. A window of one
            // has no such rows, and clamping would wrongly yield row 0 for the first band.
            above_.first = clampRow(firstRow + kernel.top);
            above_.count = clampRow(firstRow + kernel.bottom - 1) - above_.first + 1;
        }
        // Rows of the bands below that the last outputs reach.
        if (kernel.bottom > 0 && endRow < image.height) {
            below_.first = endRow;
            // With endRow 100 and bottom 2, output row 99 reaches row 101, so rows 100 and 101 are
            // borrowed.
            below_.count = clampRow(endRow - 1 + kernel.bottom) - endRow + 1;
        }
    }

    size_t BufferBytes() const
    {
        const size_t rows = size_t(above_.count) + size_t(below_.count) + size_t(ownRowCount_);
        return rowSamples_ * (sizeof(Sum) + rows * sizeof(Sample));
    }

    void UseBuffer(void* buffer)
    {
        // The sums come first, where the block's alignment serves the wider type; the above, below
        // and own rows follow. The order and sizes must agree with BufferBytes.
        sums_ = static_cast<Sum*>(buffer);
        Sample* rows = reinterpret_cast<Sample*>(sums_ + rowSamples_);
        above_.rows = rows;
        below_.rows = above_.rows + size_t(above_.count) * rowSamples_;
        ownRows_ = below_.rows + size_t(below_.count) * rowSamples_;
    }

    // Before any band writes: the rows this band needs that it does not produce itself.
    void FilterBorrowedRows()
    {
        for (const RowSpan* span : {&above_, &below_}) {
            for (int i = 0; i < span->count; ++i)
                filterRow(span->first + i, span->rows + size_t(i) * rowSamples_);
        }
    }

    void Blur()
    {
        std::fill(sums_, sums_ + rowSamples_, Sum(0));
        for (int j = 0; j + 1 < window_; ++j) {
            // Near the image's top several entries point to the same row: a kernel from -1 to 1 at
            // row 0 starts with row 0 twice.
            ring_[size_t(j)] = above_.row(clampRow(firstRow_ + kernel_.top + j), rowSamples_);
            addRow(ring_[size_t(j)]);
        }
        const double factor = 1.0 / window_;
        for (int k = 0; firstRow_ + k < endRow_; ++k) {
            const int row = firstRow_ + k;
            // Past the image's end the last row is repeated. It is still unwritten then, as it is
            // the last output of the last band.
            const int source = std::min(row + kernel_.bottom, image_.height - 1);
            const Sample* fresh;
            if (source < endRow_) {
                // A slot is reused only after window_ steps, when its old row has already left the
                // sums. A band shorter than the window has a slot for each of its rows.
                Sample* own = ownRows_ + size_t(k % ownRowCount_) * rowSamples_;
                filterRow(source, own);
                fresh = own;
            } else {
                fresh = below_.row(source, rowSamples_);
            }
            // The new row must be stored before the oldest is looked up, because with a window of
            // one both are the same entry. With a window of 3, step 0 stores in entry 2 and drops
            // entry 0; step 1 stores in entry 0 and drops entry 1.
            ring_[size_t((k + window_ - 1) % window_)] = fresh;
            emitRow(fresh, ring_[size_t(k % window_)], image_.Row<Sample>(row), factor);
        }
    }

private:
    // Fits every sum of a window of at most 65535 samples of up to 65535.
    using Sum = std::conditional_t<sizeof(Sample) == 1, int32_t, uint32_t>;

    struct RowSpan {
        int first = 0;
        int count = 0;
        Sample* rows = nullptr;
        const Sample* row(int row, size_t rowSamples) const { return rows + size_t(row - first) * rowSamples; }
    };

    int clampRow(int row) const { return std::clamp(row, 0, image_.height - 1); }

    void filterRow(int row, Sample* destination) const
    {
        // The output is packed by channel, without the extra samples the image may hold in each
        // pixel.
        const Sample* source = image_.Row<Sample>(row);
        for (int channel = 0; channel < image_.channels; ++channel) {
            LumakImageUtils::BoxBlurX<Sample>(kernel_.left, kernel_.right, image_.width, image_.samplesPerPixel,
                                              image_.channels, source + channel, destination + channel);
        }
    }

    void addRow(const Sample* row)
    {
        for (size_t i = 0; i < rowSamples_; ++i)
            sums_[i] += row[i];
    }

    static Sample Rounded(Sum sum, double factor) { return Sample(int32_t(double(sum) * factor + 0.5)); }

    // On entry the sums hold window_ - 1 rows. Adding the fresh row completes the window for this
    // output, and subtracting the oldest prepares the next call.
    void emitRow(const Sample* fresh, const Sample* old, Sample* out, double factor)
    {
        Sum* sums = sums_;
        if (image_.samplesPerPixel == image_.channels) {
            for (size_t i = 0; i < rowSamples_; ++i) {
                sums[i] += fresh[i];
                out[i] = Rounded(sums[i], factor);
                sums[i] -= old[i];
            }
            return;
        }
        // Only the blurred channels are written: with 4 samples per pixel and 3 channels, the
        // fourth sample keeps its value. The sums and filtered rows are packed, so only `out`
        // steps by samplesPerPixel.
        const int channels = image_.channels;
        for (int x = 0; x < image_.width; ++x) {
            for (int c = 0; c < channels; ++c) {
                sums[c] += fresh[c];
                out[c] = Rounded(sums[c], factor);
                sums[c] -= old[c];
            }
            sums += channels;
            fresh += channels;
            old += channels;
            out += image_.samplesPerPixel;
        }
    }

    const LumakBlurImage& image_;
    const Rect16 kernel_;
    const int window_;
    const int firstRow_;
    const int endRow_;
    const size_t rowSamples_;
    const int ownRowCount_;
    std::vector<const Sample*> ring_;
    RowSpan above_;
    RowSpan below_;
    Sum* sums_ = nullptr;
    Sample* ownRows_ = nullptr;
};

// Bands no thinner than the kernel, so that the rows filtered twice stay a small share.
int BandCount(const LumakBlurImage& image, int window)
{
    // A window taller than the image gives 0, which is raised to a single band.
    return std::clamp(image.height / window, 1, LumakParallel::ThreadCount());
}

template <typename Sample>
int BoxBlurBands(const LumakBlurImage& image, Rect16 kernel)
{
    const int window = kernel.bottom - kernel.top + 1;
    const int bandCount = BandCount(image, window);
    std::vector<BoxBlurBand<Sample>> bands;
    std::vector<AllocatorBuffer> buffers;
    // With the space reserved, emplace_back cannot throw while it holds a block that no
    // AllocatorBuffer owns yet.
    bands.reserve(size_t(bandCount));
    buffers.reserve(size_t(bandCount));
    for (int b = 0; b < bandCount; ++b) {
        // The end of one band is the start of the next, so no row is lost: 10 rows in 3 bands
        // split at 3 and 6. The 64-bit product avoids overflow.
        const int first = int(int64_t(image.height) * b / bandCount);
        const int end = int(int64_t(image.height) * (b + 1) / bandCount);
        BoxBlurBand<Sample>& band = bands.emplace_back(image, kernel, first, end);
        AllocatorBuffer& buffer =
            buffers.emplace_back(LumakMemoryAllocator::Alloc(band.BufferBytes(), kLumakMemorySystemElseMap));
        // All buffers are obtained before any row is written, so running out of memory here leaves
        // the image unchanged.
        if (!buffer) {
            LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
            return kLumakErrOutOfMemory;
        }
        band.UseBuffer(buffer.get());
    }
    // These must stay two loops: a band that began to blur early would overwrite rows its
    // neighbours have yet to filter.
    LumakParallel::For(bandCount, [&](int b) { bands[size_t(b)].FilterBorrowedRows(); });
    LumakParallel::For(bandCount, [&](int b) { bands[size_t(b)].Blur(); });
    return kLumakNoErr;
}

int BoxBlurImage(const LumakBlurImage& image, Rect16 kernel)
{
    if (image.bytesPerChannel != 1 && image.bytesPerChannel != 2)
        return kLumakErrParam;
    if (!HoldsOrigin(kernel)) {
        LUMAK_LOG_ERROR(kLumakErrParam);
        return kLumakErrParam;
    }
    // An empty image counts as done; clampRow needs at least one row.
    if (image.width == 0 || image.height == 0 || image.channels == 0)
        return kLumakNoErr;
    try {
        return image.bytesPerChannel == 1 ? BoxBlurBands<uint8_t>(image, kernel) : BoxBlurBands<uint16_t>(image, kernel);
    } catch (const std::bad_alloc&) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
}

template <typename Image>
int BoxBlurKernel(Rect16 kernel, Image* image)
{
    LumakBlurImage blurImage;
    const int taken = blurImage.Take(image);
    return taken != kLumakNoErr ? taken : BoxBlurImage(blurImage, kernel);
}

template <typename Image>
int BoxBlurRadius(int radius, Image* image)
{
    if (radius < 0 || radius > kMaxRadius) {
        LUMAK_LOG_ERROR(kLumakErrParam);
        return kLumakErrParam;
    }
    // Radius 2 gives edges -2 and 2, a window of 5; radius 0 gives a window of 1, which leaves the
    // samples as they are.
    const auto r = int16_t(radius);
    return LumakImageUtils::BoxBlur(Rect16{int16_t(-r), int16_t(-r), r, r}, image);
}

} // namespace

// Needs lo <= 0 <= hi, and `dst` must not overlap `src`, because samples behind the output are
// read again when they leave the window. For 10, 20, 30, 40 with lo -1 and hi 1, the first sum is
// 10 + 10 + 20 = 40, giving 13; the next adds 30 and drops 10, giving 60 / 3 = 20.
template <typename Sample>
void LumakImageUtils::BoxBlurX(int lo, int hi, int count, int srcStride, int dstStride, const Sample* src,
                               Sample* dst)
{
    if (count <= 0)
        return;
    const int last = count - 1;
    auto at = [&](int i) { return int64_t(src[size_t(std::clamp(i, 0, last)) * size_t(srcStride)]); };
    // The window of output 0: the first sample 1 - lo times, then positions 1..hi.
    int64_t sum = at(0) * (1 - lo);
    const int inside = std::min(hi, last);
    for (int p = 1; p <= inside; ++p)
        sum += at(p);
    // Window positions past the line's end repeat the last sample: with 4 samples and hi 5, it is
    // added 2 more times.
    sum += at(last) * (hi - inside);
    const double factor = 1.0 / (hi - lo + 1);
    for (int i = 0; i < count; ++i) {
        dst[size_t(i) * size_t(dstStride)] = Sample(int32_t(double(sum) * factor + 0.5));
        sum += at(i + hi + 1) - at(i + lo);
    }
}

// The template body is visible only here, so both sample types are instantiated for callers
// elsewhere.
template void LumakImageUtils::BoxBlurX<uint8_t>(int, int, int, int, int, const uint8_t*, uint8_t*);
template void LumakImageUtils::BoxBlurX<uint16_t>(int, int, int, int, int, const uint16_t*, uint16_t*);

int LumakImageUtils::BoxBlur(int radius, LumakPSImageCache* cache)
{
    return BoxBlurRadius(radius, cache);
}

int LumakImageUtils::BoxBlur(int radius, LumakImageTile* tile)
{
    return BoxBlurRadius(radius, tile);
}

int LumakImageUtils::BoxBlur(Rect16 kernel, LumakPSImageCache* cache)
{
    return BoxBlurKernel(kernel, cache);
}

int LumakImageUtils::BoxBlur(Rect16 kernel, LumakImageTile* tile)
{
    return BoxBlurKernel(kernel, tile);
}

// Blurs with a box whose sides are the horizontal and vertical parts of the distance, `angle`
// being in degrees. Signs are dropped, so 45 and -45 give the same box.
int LumakImageUtils::MotionBlur(int angle, int distance, LumakPSImageCache* cache)
{
    const float radians = float(angle) * (std::numbers::pi_v<float> / 180.0f);
    const float spanX = std::fabs(std::trunc(std::cos(radians) * float(distance)));
    const float spanY = std::fabs(std::trunc(std::sin(radians) * float(distance)));
    // Checked while still float, before the narrowing to int16_t below.
    if (!(spanX <= float(kMaxRadius) && spanY <= float(kMaxRadius))) {
        LUMAK_LOG_ERROR(kLumakErrParam);
        return kLumakErrParam;
    }
    const int dx = int(spanX);
    const int dy = int(spanY);
    // An odd span puts its extra sample on the right or bottom: angle 0 and distance 5 give
    // columns -2 to 3 and the single row 0.
    const Rect16 kernel{int16_t(-(dy / 2)), int16_t(-(dx / 2)), int16_t(dy - dy / 2), int16_t(dx - dx / 2)};
    return BoxBlur(kernel, cache);
}
