#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/LumakImageUtils.h"
#include "shared/LumakErrors.h"
#include "shared/LumakImageTile.h"
#include "shared/LumakResultCodes.h"

using ShapeBlurTable = LumakImageUtils::ShapeBlurTable;

namespace {

// Each window cell holds the mask, then the three weighted samples, side by side.
constexpr int kPlanes = 4;
constexpr int kKernelCount = 256;
constexpr float kLowestBoost = -0.99f;
// Cells of room after the window: it slides down by moving its start one cell per row, and
// only moves its contents back once this room is used up (a 256-row segment never).
constexpr std::size_t kWindowSlack = 256;
// Neighbours sharing a kernel from this many on start with the whole kernel once and step
// along with its difference kernel; shorter runs are summed pixel by pixel.
constexpr int kShortestSlide = 8;
// The destination is blurred in strips this wide, each with a window of its own: the cells one
// row of a strip reads then stay in the processor's cache for the next row, which reads them
// again one row further down. A wider window would be fetched from memory anew for every row.
constexpr int kStripWidth = 64;

// Columns of the window: the destination's plus r on either side.
std::size_t WindowColumns(const ShapeBlurTable& table, int width)
{
    return std::size_t(width) + 2 * std::size_t(table.radius);
}

std::size_t WindowCells(const ShapeBlurTable& table, int width)
{
    return WindowColumns(table, width) * table.columnStride;
}

std::size_t WindowFloats(const ShapeBlurTable& table, int width)
{
    return kPlanes * (WindowCells(table, width) + kWindowSlack);
}

// Running sums down every window column, four planes interleaved: entry t of a column is the
// sum of its cells before row t, t = 0 .. column stride. They slide down with the window the
// same way, each new row adding one entry per column.
std::size_t PrefixEntries(const ShapeBlurTable& table, int width)
{
    return WindowColumns(table, width) * (std::size_t(table.columnStride) + 1) + kWindowSlack;
}

bool Aborted(const bool* abort)
{
    // The flag is set by another thread.
    return abort && __atomic_load_n(abort, __ATOMIC_RELAXED);
}

// One call of ShapeBlur over a source with samples of type Sample.
template <class Sample>
class ShapeBlurPass {
public:
    static constexpr float kScale = sizeof(Sample) == 1 ? 255.0f : 32768.0f;

    ShapeBlurPass(const ShapeBlurTable& table, Rect16 srcRect, LumakImageTile& src, Rect16 dstRect,
                  unsigned long dstRowStride, Sample* dst, unsigned long maskRowBytes,
                  const unsigned char* mask, float boost, float* window)
        : table_(table), srcRect_(srcRect), src_(src), dstRect_(dstRect),
          dstRowStride_(dstRowStride), dst_(dst), maskRowBytes_(std::ptrdiff_t(maskRowBytes)),
          mask_(mask), power_(1.0f + boost), inversePower_(1.0f / power_), window_(window)
    {
        srcHeight_ = srcRect.bottom - srcRect.top;
        srcWidth_ = srcRect.right - srcRect.left;
        width_ = dstRect.right - dstRect.left;
        windowCells_ = WindowCells(table, width_);
        prefixEntries_ = PrefixEntries(table, width_) - kWindowSlack;
        // Without a mask every run is the whole strip, and none needs the plateau runs.
        const bool allStepped = !mask_ && width_ >= kShortestSlide
            && table.Slides(kKernelCount - 1, ShapeBlurTable::kRight);
        sumsColumns_ = table.HasRuns() && !allStepped;
        prefix_ = reinterpret_cast<double*>(window_ + WindowFloats(table, width_));
        mapColumns();
        if constexpr (sizeof(Sample) == 1) {
            for (int i = 0; i < 256; ++i)
                powered8_[i] = std::pow(float(i) / kScale, power_);
        }
    }

    int run(const bool* abort)
    {
        const int r = table_.radius;
        for (int entry = 0; entry < table_.columnStride; ++entry) {
            if (Aborted(abort))
                return kLumakErrAborted;
            if (!loadRow(dstRect_.top - r + entry, entry))
                return kLumakErrUnavailable;
        }
        for (int y = dstRect_.top; y < dstRect_.bottom; ++y) {
            if (Aborted(abort))
                return kLumakErrAborted;
            for (int x = dstRect_.left; x < dstRect_.right;) {
                if (Aborted(abort))
                    return kLumakErrAborted;
                const int pixels = sameMaskLength(y, x);
                if (!blurRun(y, x, pixels))
                    return kLumakErrUnavailable;
                x += pixels;
            }
            if (y + 1 < dstRect_.bottom) {
                carryFirstSumsDown(y);
                if (!slideDown(y))
                    return kLumakErrUnavailable;
            }
        }
        return kLumakNoErr;
    }

private:
    static int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

    // Source and mask columns of every window column, clamped once for the whole call.
    void mapColumns()
    {
        const int r = table_.radius;
        const int columns = int(WindowColumns(table_, width_));
        sourceOffsets_.resize(std::size_t(columns));
        maskColumns_.resize(std::size_t(columns));
        for (int j = 0; j < columns; ++j) {
            const int column = Clamp(dstRect_.left - r + j, 0, srcWidth_ - 1);
            sourceOffsets_[j] = std::size_t(srcRect_.left + column) * src_.stride;
            // The mask is only readable r pixels around the destination.
            maskColumns_[j] = Clamp(column, dstRect_.left - r, dstRect_.right + r - 1) - dstRect_.left;
        }
    }

    const Sample* sourceRow(int row)
    {
        const uint8_t* bits = src_.bits(srcRect_.top + Clamp(row, 0, srcHeight_ - 1));
        return reinterpret_cast<const Sample*>(bits);
    }

    const unsigned char* maskRow(int row) const
    {
        const int r = table_.radius;
        const int clamped = Clamp(Clamp(row, 0, srcHeight_ - 1), dstRect_.top - r, dstRect_.bottom + r - 1);
        return mask_ + (clamped - dstRect_.top) * maskRowBytes_;
    }

    float powered(Sample sample) const
    {
        if constexpr (sizeof(Sample) == 1)
            return powered8_[sample];
        else
            return std::pow(float(sample) / kScale, power_);
    }

    // Fills entry `entry` of every window column with source row `row`.
    bool loadRow(int row, int entry)
    {
        const auto* rowBytes = reinterpret_cast<const uint8_t*>(sourceRow(row));
        if (!rowBytes) {
            LUMAK_LOG_ERROR(kLumakErrUnavailable);
            return false;
        }
        const unsigned char* masks = mask_ ? maskRow(row) : nullptr;
        float* first = window_ + kPlanes * (base_ + entry);
        const int columns = int(sourceOffsets_.size());
        for (int j = 0; j < columns; ++j) {
            const float m = masks ? float(masks[maskColumns_[j]]) : 255.0f;
            const auto* pixel = reinterpret_cast<const Sample*>(rowBytes + sourceOffsets_[j]);
            float* cell = first + kPlanes * std::size_t(j) * table_.columnStride;
            cell[0] = m;
            for (int i = 1; i < kPlanes; ++i)
                cell[i] = m == 0.0f ? 0.0f : m * powered(pixel[i - 1]);
            if (sumsColumns_)
                sumCell(j, entry, cell);
        }
        return true;
    }

    // Every column moves down by one row: the window's start moves one float on (its contents
    // moving back to the start once the slack is used up) and the new last row is loaded.
    bool slideDown(int y)
    {
        if (base_ == kWindowSlack) {
            std::memmove(window_, window_ + kPlanes * base_, kPlanes * windowCells_ * sizeof(float));
            if (sumsColumns_)
                std::memmove(prefix_, prefix_ + kPlanes * base_, kPlanes * prefixEntries_ * sizeof(double));
            base_ = 0;
        }
        ++base_;
        return loadRow(y + table_.columnStride - table_.radius, table_.columnStride - 1);
    }

    unsigned char maskByte(int y, int x) const
    {
        return mask_ ? mask_[(y - dstRect_.top) * maskRowBytes_ + (x - dstRect_.left)] : 255;
    }

    Sample* output(int y, int x) const
    {
        return dst_ + std::size_t(y - dstRect_.top) * dstRowStride_
            + std::size_t(x - dstRect_.left) * src_.planes;
    }

    const float* windowAt(int x) const
    {
        return window_ + kPlanes * (base_ + std::size_t(x - dstRect_.left) * table_.columnStride);
    }

    // The running sums of window column j, entry `entry` on.
    double* columnSums(std::size_t j, int entry) const
    {
        return prefix_ + kPlanes * (j * (std::size_t(table_.columnStride) + 1) + base_ + entry);
    }

    // Extends the running sums of window column j by its cell at `entry`.
    void sumCell(std::size_t j, int entry, const float* cell)
    {
        double* sums = columnSums(j, entry);
        if (entry == 0)
            std::fill(sums, sums + kPlanes, 0.0);
        for (int i = 0; i < kPlanes; ++i)
            sums[kPlanes + i] = sums[i] + cell[i];
    }

    // Adds the plateau runs of kernel m for the pixel whose window starts at column `column`.
    void addRuns(int m, std::size_t column, float* pixelSums) const
    {
        double runSums[kPlanes] = {};
        const auto* runs = table_.Runs(m);
        for (int n = 0; n < table_.RunCount(m); ++n) {
            const double* sums = columnSums(column + runs[n].column, 0);
            const double* end = sums + std::size_t(runs[n].end) * kPlanes;
            const double* begin = sums + std::size_t(runs[n].begin) * kPlanes;
            for (int i = 0; i < kPlanes; ++i)
                runSums[i] += end[i] - begin[i];
        }
        const double plateau = table_.Plateau(m);
        for (int i = 0; i < kPlanes; ++i)
            pixelSums[i] = float(pixelSums[i] + plateau * runSums[i]);
    }

    // Neighbours with the same mask byte share one kernel.
    int sameMaskLength(int y, int x) const
    {
        const unsigned char m = maskByte(y, x);
        int pixels = 1;
        while (x + pixels < dstRect_.right && maskByte(y, x + pixels) == m)
            ++pixels;
        return pixels;
    }

    bool blurRun(int y, int x, int pixels)
    {
        const unsigned char m = maskByte(y, x);
        if (m > 0 && pixels >= kShortestSlide && table_.Slides(m, ShapeBlurTable::kRight))
            return slideRun(y, x, pixels, m);
        for (int p = 0; p < pixels; p += LumakDspLib::kMaxSpanPixels)
            if (!blurPixels(y, x + p, std::min(pixels - p, LumakDspLib::kMaxSpanPixels)))
                return false;
        return true;
    }

    // Up to kMaxSpanPixels neighbours share one pass over the kernel.
    bool blurPixels(int y, int x, int pixels)
    {
        const unsigned char m = maskByte(y, x);
        float sums[kPlanes * LumakDspLib::kMaxSpanPixels] = {};
        if (m > 0) {
            LumakDspLib::dotSpans4(table_.Kernel(m), windowAt(x), table_.columnStride, pixels,
                                   table_.Spans(m), table_.SpanCount(m), sums);
            for (int p = 0; table_.RunCount(m) > 0 && p < pixels; ++p)
                addRuns(m, std::size_t(x + p - dstRect_.left), sums + kPlanes * p);
        }
        for (int p = 0; p < pixels; ++p)
            if (!writePixel(y, x + p, sums + kPlanes * p))
                return false;
        return true;
    }

    // The whole kernel at the first pixel (or the sums carried down from the row above), then
    // each neighbour from the one before it. Double precision throughout, so that the sums
    // carried along stay exact to far below one step of the output even where they fall much
    // below the first pixel's.
    bool slideRun(int y, int x, int pixels, unsigned char m)
    {
        const std::size_t pixelStep = std::size_t(table_.columnStride);
        double sums[kPlanes];
        if (x == dstRect_.left && firstSumsRow_ == y && firstSumsKernel_ == m)
            std::copy(firstSums_, firstSums_ + kPlanes, sums);
        else
            LumakDspLib::dotSpans4d(table_.Kernel(m), windowAt(x), pixelStep, 1,
                                    table_.SupportSpans(m), table_.SupportSpanCount(m), sums);
        if (x == dstRect_.left) {
            std::copy(sums, sums + kPlanes, firstSums_);
            firstSumsRow_ = y;
            firstSumsKernel_ = m;
        }
        if (!writePixel(y, x, sums))
            return false;
        for (int p = 1; p < pixels; p += LumakDspLib::kMaxSpanPixels) {
            const int steps = std::min(pixels - p, LumakDspLib::kMaxSpanPixels);
            double differences[kPlanes * LumakDspLib::kMaxSpanPixels];
            LumakDspLib::dotCells4d(table_.SlideOffsets(m, ShapeBlurTable::kRight),
                                    table_.SlideWeights(m, ShapeBlurTable::kRight),
                                    table_.SlideCount(m, ShapeBlurTable::kRight), windowAt(x + p - 1),
                                    pixelStep, steps, differences);
            for (int q = 0; q < steps; ++q) {
                for (int i = 0; i < kPlanes; ++i)
                    sums[i] += differences[kPlanes * q + i];
                if (!writePixel(y, x + p + q, sums))
                    return false;
            }
        }
        return true;
    }

    // The sums of the first pixel of row y, when it started a stepped run, become those of the
    // first pixel of row y + 1, while the window still holds row y's cells.
    void carryFirstSumsDown(int y)
    {
        const auto down = ShapeBlurTable::kDown;
        if (firstSumsRow_ != y || !table_.Slides(firstSumsKernel_, down))
            return;
        double differences[kPlanes];
        LumakDspLib::dotCells4d(table_.SlideOffsets(firstSumsKernel_, down),
                                table_.SlideWeights(firstSumsKernel_, down),
                                table_.SlideCount(firstSumsKernel_, down), windowAt(dstRect_.left),
                                std::size_t(table_.columnStride), 1, differences);
        for (int i = 0; i < kPlanes; ++i)
            firstSums_[i] += differences[i];
        firstSumsRow_ = y + 1;
    }

    bool writePixel(int y, int x, const double sums[kPlanes])
    {
        float rounded[kPlanes];
        std::copy(sums, sums + kPlanes, rounded);
        return writePixel(y, x, rounded);
    }

    // A pixel none of whose neighbours is weighted keeps its source.
    bool writePixel(int y, int x, const float sums[kPlanes])
    {
        if (sums[0] > 0) {
            writeBlurred(output(y, x), sums);
            return true;
        }
        return copySource(y, x);
    }

    void writeBlurred(Sample* out, const float sums[kPlanes]) const
    {
        for (int i = 1; i < kPlanes; ++i) {
            float v = std::pow(sums[i] / sums[0], inversePower_);
            if (!(v > 0.0f)) // also a NaN: never converted to an integer
                v = 0.0f;
            v = std::min(v, 1.0f);
            out[i - 1] = Sample(double(v * kScale) + 0.5);
        }
    }

    bool copySource(int y, int x)
    {
        const auto* row = reinterpret_cast<const uint8_t*>(sourceRow(y));
        if (!row) {
            LUMAK_LOG_ERROR(kLumakErrUnavailable);
            return false;
        }
        const int column = Clamp(x, 0, srcWidth_ - 1);
        const auto* pixel = reinterpret_cast<const Sample*>(row + std::size_t(srcRect_.left + column) * src_.stride);
        std::copy(pixel, pixel + 3, output(y, x));
        return true;
    }

    const ShapeBlurTable& table_;
    Rect16 srcRect_;
    LumakImageTile& src_;
    Rect16 dstRect_;
    std::size_t dstRowStride_;
    Sample* dst_;
    std::ptrdiff_t maskRowBytes_;
    const unsigned char* mask_;
    float power_;
    float inversePower_;
    float* window_;
    double* prefix_ = nullptr;
    std::size_t base_ = 0;
    // The sums of the strip's first pixel in row firstSumsRow_, with kernel firstSumsKernel_.
    double firstSums_[kPlanes] = {};
    int firstSumsRow_ = std::numeric_limits<int>::min();
    int firstSumsKernel_ = 0;
    int srcHeight_ = 0;
    int srcWidth_ = 0;
    int width_ = 0;
    std::size_t windowCells_ = 0;
    std::size_t prefixEntries_ = 0;
    bool sumsColumns_ = false;
    std::vector<std::size_t> sourceOffsets_;
    std::vector<int> maskColumns_;
    std::array<float, 256> powered8_{};
};

bool SourceRectFits(Rect16 srcRect, LumakImageTile& src)
{
    return srcRect.top >= 0 && srcRect.left >= 0 && srcRect.top < srcRect.bottom
        && srcRect.left < srcRect.right && srcRect.bottom <= src.rowCount()
        && srcRect.right <= src.pixelWidth();
}

float LimitedBoost(float boost)
{
    if (std::isnan(boost))
        return 0.0f;
    // At -1 or below the exponent 1 + boost would be 0 or negative.
    return std::max(boost, kLowestBoost);
}

template <class Sample>
int RunPass(const ShapeBlurTable& table, Rect16 srcRect, LumakImageTile& src, Rect16 dstRect,
            unsigned long dstRowStride, void* dst, unsigned long maskRowBytes,
            const unsigned char* mask, float boost, const bool* abort, float* window)
{
    try {
        for (int left = dstRect.left; left < dstRect.right; left += kStripWidth) {
            Rect16 strip = dstRect;
            strip.left = int16_t(left);
            strip.right = int16_t(std::min(left + kStripWidth, int(dstRect.right)));
            const std::size_t offset = std::size_t(left - dstRect.left);
            ShapeBlurPass<Sample> pass(table, srcRect, src, strip, dstRowStride,
                                       static_cast<Sample*>(dst) + offset * src.planes, maskRowBytes,
                                       mask ? mask + offset : nullptr, boost, window);
            const int result = pass.run(abort);
            if (result != kLumakNoErr)
                return result;
        }
        return kLumakNoErr;
    } catch (const std::bad_alloc&) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
}

} // namespace

unsigned long LumakImageUtils::GetShapeBlurBufferSize(const ShapeBlurTable* table, int width)
{
    if (!table || width < 0)
        return 0;
    return (WindowFloats(*table, width) + 4) * sizeof(float)
        + kPlanes * PrefixEntries(*table, width) * sizeof(double);
}

int LumakImageUtils::ShapeBlur(const ShapeBlurTable* table, Rect16 srcRect, LumakImageTile* src,
                               Rect16 dstRect, unsigned long dstRowStride, void* dst,
                               unsigned long maskRowBytes, unsigned char* mask, float boost,
                               const bool* abort, void* buffer)
{
    if (!table || !table->data || table->count < kKernelCount || !src || !dst
        || !SourceRectFits(srcRect, *src) || src->planes < 3
        || (src->bytesPerChannel != 1 && src->bytesPerChannel != 2)) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    if (dstRect.bottom <= dstRect.top || dstRect.right <= dstRect.left)
        return kLumakNoErr;
    void* owned = nullptr;
    if (!buffer) {
        owned = std::malloc(GetShapeBlurBufferSize(table, dstRect.right - dstRect.left));
        if (!owned) {
            LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
            return kLumakErrOutOfMemory;
        }
        buffer = owned;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(buffer);
    auto* window = reinterpret_cast<float*>((address + 15) & ~std::uintptr_t(15));
    boost = LimitedBoost(boost);
    const int result = src->bytesPerChannel == 1
        ? RunPass<uint8_t>(*table, srcRect, *src, dstRect, dstRowStride, dst, maskRowBytes, mask,
                           boost, abort, window)
        : RunPass<uint16_t>(*table, srcRect, *src, dstRect, dstRowStride, dst, maskRowBytes, mask,
                            boost, abort, window);
    std::free(owned);
    return result;
}
