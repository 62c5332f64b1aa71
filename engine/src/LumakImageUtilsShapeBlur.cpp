#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/LumakImageUtils.h"
#include "shared/LumakErrors.h"
#include "shared/LumakImageTile.h"
#include "shared/LumakResultCodes.h"

using ShapeBlurTable = LumakImageUtils::ShapeBlurTable;

namespace {

constexpr int kPlanes = 4; // the mask, then the three weighted samples
constexpr int kKernelCount = 256;
constexpr float kLowestBoost = -0.99f;
// Floats of room after each plane: the window slides down by moving its start one float per
// row, and only moves its contents back once this room is used up (a 256-row segment never).
constexpr std::size_t kWindowSlack = 256;

// Columns of the window: the destination's plus r on either side.
std::size_t WindowColumns(const ShapeBlurTable& table, int width)
{
    return std::size_t(width) + 2 * std::size_t(table.radius);
}

std::size_t PlaneFloats(const ShapeBlurTable& table, int width)
{
    return WindowColumns(table, width) * table.columnStride;
}

std::size_t PlaneStride(const ShapeBlurTable& table, int width)
{
    return PlaneFloats(table, width) + kWindowSlack;
}

// Running sums down every window column, four planes interleaved: entry t of a column is the
// sum of its first t cells, t = 0 .. column stride.
std::size_t PrefixDoubles(const ShapeBlurTable& table, int width)
{
    return WindowColumns(table, width) * (std::size_t(table.columnStride) + 1) * kPlanes;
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
        planeFloats_ = PlaneFloats(table, width_);
        planeStride_ = PlaneStride(table, width_);
        prefix_ = reinterpret_cast<double*>(window_ + kPlanes * planeStride_);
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
        sumColumns();
        for (int y = dstRect_.top; y < dstRect_.bottom; ++y) {
            if (Aborted(abort))
                return kLumakErrAborted;
            for (int x = dstRect_.left; x < dstRect_.right;) {
                if (Aborted(abort))
                    return kLumakErrAborted;
                const int pixels = sameMaskRun(y, x);
                if (!blurPixels(y, x, pixels))
                    return kLumakErrUnavailable;
                x += pixels;
            }
            if (y + 1 < dstRect_.bottom) {
                if (!slideDown(y))
                    return kLumakErrUnavailable;
                sumColumns();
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
        float* plane0 = window_ + base_ + entry;
        const int columns = int(sourceOffsets_.size());
        for (int j = 0; j < columns; ++j) {
            const float m = masks ? float(masks[maskColumns_[j]]) : 255.0f;
            const auto* pixel = reinterpret_cast<const Sample*>(rowBytes + sourceOffsets_[j]);
            float* cell = plane0 + std::size_t(j) * table_.columnStride;
            cell[0] = m;
            for (int i = 1; i < kPlanes; ++i)
                cell[i * planeStride_] = m == 0.0f ? 0.0f : m * powered(pixel[i - 1]);
        }
        return true;
    }

    // Every column moves down by one row: the window's start moves one float on (its contents
    // moving back to the start once the slack is used up) and the new last row is loaded.
    bool slideDown(int y)
    {
        if (base_ == kWindowSlack) {
            for (int i = 0; i < kPlanes; ++i) {
                float* plane = window_ + i * planeStride_;
                std::memmove(plane, plane + base_, planeFloats_ * sizeof(float));
            }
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

    // The running sums of every window column, when the kernels have plateau runs to use them.
    void sumColumns()
    {
        if (!table_.HasRuns())
            return;
        const int columnStride = table_.columnStride;
        const std::size_t columns = sourceOffsets_.size();
        double* sums = prefix_;
        for (std::size_t j = 0; j < columns; ++j) {
            const float* cells = window_ + base_ + j * columnStride;
            double running[kPlanes] = {};
            for (int i = 0; i < kPlanes; ++i)
                *sums++ = 0.0;
            for (int t = 0; t < columnStride; ++t)
                for (int i = 0; i < kPlanes; ++i) {
                    running[i] += cells[i * planeStride_ + t];
                    *sums++ = running[i];
                }
        }
    }

    // Adds the plateau runs of kernel m for the pixel whose window starts at column `column`.
    void addRuns(int m, std::size_t column, float* pixelSums) const
    {
        const std::size_t entries = std::size_t(table_.columnStride) + 1;
        double runSums[kPlanes] = {};
        const auto* runs = table_.Runs(m);
        for (int n = 0; n < table_.RunCount(m); ++n) {
            const double* sums = prefix_ + (column + runs[n].column) * entries * kPlanes;
            const double* end = sums + std::size_t(runs[n].end) * kPlanes;
            const double* begin = sums + std::size_t(runs[n].begin) * kPlanes;
            for (int i = 0; i < kPlanes; ++i)
                runSums[i] += end[i] - begin[i];
        }
        const double plateau = table_.Plateau(m);
        for (int i = 0; i < kPlanes; ++i)
            pixelSums[i] = float(pixelSums[i] + plateau * runSums[i]);
    }

    // Neighbours with the same mask byte share one pass over the kernel.
    int sameMaskRun(int y, int x) const
    {
        const unsigned char m = maskByte(y, x);
        int pixels = 1;
        while (pixels < LumakDspLib::kMaxSpanPixels && x + pixels < dstRect_.right
               && maskByte(y, x + pixels) == m)
            ++pixels;
        return pixels;
    }

    bool blurPixels(int y, int x, int pixels)
    {
        const unsigned char m = maskByte(y, x);
        float sums[kPlanes * LumakDspLib::kMaxSpanPixels] = {};
        if (m > 0) {
            const float* window = window_ + base_ + std::size_t(x - dstRect_.left) * table_.columnStride;
            LumakDspLib::dotSpans4(table_.Kernel(m), window, planeStride_, table_.columnStride, pixels,
                                   table_.Spans(m), table_.SpanCount(m), sums);
            for (int p = 0; table_.RunCount(m) > 0 && p < pixels; ++p)
                addRuns(m, std::size_t(x + p - dstRect_.left), sums + kPlanes * p);
        }
        for (int p = 0; p < pixels; ++p) {
            const float* pixelSums = sums + kPlanes * p;
            if (pixelSums[0] > 0)
                writeBlurred(output(y, x + p), pixelSums);
            else if (!copySource(y, x + p))
                return false;
        }
        return true;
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
    int srcHeight_ = 0;
    int srcWidth_ = 0;
    int width_ = 0;
    std::size_t planeFloats_ = 0;
    std::size_t planeStride_ = 0;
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
        ShapeBlurPass<Sample> pass(table, srcRect, src, dstRect, dstRowStride,
                                   static_cast<Sample*>(dst), maskRowBytes, mask, boost, window);
        return pass.run(abort);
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
    return (kPlanes * PlaneStride(*table, width) + 4) * sizeof(float)
        + PrefixDoubles(*table, width) * sizeof(double);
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
