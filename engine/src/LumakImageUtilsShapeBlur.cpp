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
// How far, in steps of the output, sums carried along in single precision may be off.
constexpr float kFloatStepTolerance = 0.5f;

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
        limitFloatSteps();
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
            const int rows = rowsSharingOneSlidingKernel(y);
            if (rows > 1) {
                const unsigned char m = maskByte(y, dstRect_.left);
                if (!(rows == 4 ? slideRows<4>(y, m) : slideRows<2>(y, m)))
                    return kLumakErrUnavailable;
                for (const int last = y + rows - 1; y < last; ++y)
                    if (!slideDown(y))
                        return kLumakErrUnavailable;
            } else if (const int result = blurRow(y, abort); result != kLumakNoErr) {
                return result;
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
    int blurRow(int y, const bool* abort)
    {
        for (int x = dstRect_.left; x < dstRect_.right;) {
            if (Aborted(abort))
                return kLumakErrAborted;
            const int pixels = sameMaskLength(y, x);
            if (!blurRun(y, x, pixels))
                return kLumakErrUnavailable;
            x += pixels;
        }
        return kLumakNoErr;
    }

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

    // Sums carried along in single precision are off by at most a bound that grows with every
    // step; how far it may grow before a pixel could be one level off. The output is the power
    // 1 / power_ of the ratio of a plane's sum to the mask's, clamped to [0, 1]: for power_ >= 1
    // that power is concave and zero at zero, so a ratio off by e moves it by at most e^(1 /
    // power_) anywhere, dark pixels included. Below 1 the steps stay in double precision.
    void limitFloatSteps()
    {
        const float largestPowered = powered(std::numeric_limits<Sample>::max());
        largestCell_ = 255.0 * std::max(1.0f, largestPowered);
        // A ratio (S + e) / (S0 + e0) with |e|, |e0| <= B is off by at most
        // B (1 + S / S0) / (S0 - B), and S / S0, a weighted mean of powered samples, is at most
        // the largest of them.
        ratioSpread_ = 1.0 + largestPowered;
        if (power_ >= 1.0f)
            ratioLimit_ = std::pow(double(kFloatStepTolerance) / kScale, double(power_));
    }

    // The bound on the error of one single-precision step with a difference kernel: the
    // rounding of its weights and of the sums, relative to the sum of the magnitudes of its
    // terms, each of them at most the weight's magnitude times the largest cell.
    double floatStepError(int sumRoundings, double magnitude) const
    {
        const double roundings = sumRoundings + 1;
        const double unit = std::numeric_limits<float>::epsilon() / 2;
        const double gamma = roundings * unit / (1 - roundings * unit);
        return gamma * magnitude * largestCell_;
    }

    // Whether sums whose mask plane is maskSum, each off by at most `error`, give every output
    // sample within kFloatStepTolerance.
    bool withinLimit(double maskSum, double error) const
    {
        return error * ratioSpread_ <= ratioLimit_ * (maskSum - error);
    }

    double floatStepError(unsigned char m) const
    {
        const auto right = ShapeBlurTable::kRight;
        return floatStepError(LumakDspLib::DotCells4Roundings(table_.SlideCount(m, right)),
                              table_.SlideMagnitude(m, right));
    }

    // Sums of `steps` neighbours, each from the one before (the first from `sums`), by the
    // differences of single-precision steps (those of pixel q at differences[q × stride]),
    // while the carried error stays within the limit. Returns how many were taken; their sums
    // are in `next`.
    int takeFloatSteps(const float* differences, int stride, int steps, const double sums[kPlanes],
                       double stepError, double& error, double* next) const
    {
        const double* previous = sums;
        for (int q = 0; q < steps; ++q) {
            for (int i = 0; i < kPlanes; ++i)
                next[kPlanes * q + i] = previous[i] + double(differences[stride * q + i]);
            if (!withinLimit(next[kPlanes * q], error + stepError))
                return q;
            error += stepError;
            previous = next + kPlanes * q;
        }
        return steps;
    }

    // Sums of `steps` neighbours as takeFloatSteps, from double-precision steps: exact to far
    // below one step of the output however far the sums carried along fall below the first
    // pixel's.
    void stepInDouble(unsigned char m, const float* window, int steps, const double sums[kPlanes],
                      double* next) const
    {
        const auto right = ShapeBlurTable::kRight;
        double differences[kPlanes * LumakDspLib::kMaxSpanPixels];
        LumakDspLib::dotCells4d(table_.SlideOffsets(m, right), table_.SlideWeights(m, right),
                                table_.SlideCount(m, right), window, std::size_t(table_.columnStride),
                                steps, differences);
        const double* previous = sums;
        for (int q = 0; q < steps; ++q) {
            for (int i = 0; i < kPlanes; ++i)
                next[kPlanes * q + i] = previous[i] + differences[kPlanes * q + i];
            previous = next + kPlanes * q;
        }
    }

    // Pixels `first` .. pixels - 1 of a run of kernel m that starts at x, in row y + below (whose
    // window lies `below` rows under the window's current position), each from the one before,
    // whose sums are `sums` and off by at most `error`: in single precision while `inFloat` and
    // the bound allow, in double precision from the first pixel they would not.
    bool stepAlong(int y, int below, int x, int first, int pixels, unsigned char m,
                   double sums[kPlanes], double error, bool inFloat)
    {
        const auto right = ShapeBlurTable::kRight;
        const double stepError = floatStepError(m);
        for (int p = first; p < pixels;) {
            int steps = std::min(pixels - p, LumakDspLib::kMaxSpanPixels);
            const float* window = windowAt(x + p - 1) + kPlanes * below;
            double next[kPlanes * LumakDspLib::kMaxSpanPixels];
            if (inFloat) {
                float differences[kPlanes * LumakDspLib::kMaxSpanPixels];
                LumakDspLib::dotCells4(table_.SlideOffsets(m, right), table_.SlideFloatWeights(m, right),
                                       table_.SlideCount(m, right), window,
                                       std::size_t(table_.columnStride), steps, differences);
                const int taken = takeFloatSteps(differences, kPlanes, steps, sums, stepError, error, next);
                inFloat = taken == steps;
                steps = taken;
            } else {
                stepInDouble(m, window, steps, sums, next);
            }
            if (!writePixels(y + below, x + p, steps, next, sums))
                return false;
            p += steps;
        }
        return true;
    }

    // Writes `count` pixels from x on and keeps the last one's sums in `last`.
    bool writePixels(int y, int x, int count, const double* sums, double last[kPlanes])
    {
        for (int q = 0; q < count; ++q)
            if (!writePixel(y, x + q, sums + kPlanes * q))
                return false;
        if (count > 0)
            std::copy(sums + kPlanes * (count - 1), sums + kPlanes * count, last);
        return true;
    }

    void wholeKernelSums(int x, unsigned char m, double sums[kPlanes]) const
    {
        LumakDspLib::dotSpans4d(table_.Kernel(m), windowAt(x), std::size_t(table_.columnStride), 1,
                                table_.SupportSpans(m), table_.SupportSpanCount(m), sums);
    }

    // The sums of the strip's first pixel in row y: carried down from the row above where they
    // could be, else the whole kernel. Kept for the row below.
    void firstPixelSums(int y, unsigned char m, double sums[kPlanes])
    {
        if (firstSumsRow_ == y && firstSumsKernel_ == m)
            std::copy(firstSums_, firstSums_ + kPlanes, sums);
        else
            wholeKernelSums(dstRect_.left, m, sums);
        std::copy(sums, sums + kPlanes, firstSums_);
        firstSumsRow_ = y;
        firstSumsKernel_ = m;
    }

    // The whole kernel at the first pixel (or the sums carried down from the row above), then
    // each neighbour from the one before it.
    bool slideRun(int y, int x, int pixels, unsigned char m)
    {
        double sums[kPlanes];
        if (x == dstRect_.left)
            firstPixelSums(y, m, sums);
        else
            wholeKernelSums(x, m, sums);
        if (!writePixel(y, x, sums))
            return false;
        return stepAlong(y, 0, x, 1, pixels, m, sums, 0.0, withinLimit(sums[0], floatStepError(m)));
    }

    // How many rows from y on (4, 2 or 1) are each one run of one mask byte that steps both
    // along the rows and down, and can be stepped along together: four need the window columns
    // to hold 3 cells more than a kernel column.
    int rowsSharingOneSlidingKernel(int y) const
    {
        const unsigned char m = maskByte(y, dstRect_.left);
        if (m == 0 || width_ < kShortestSlide || !table_.Slides(m, ShapeBlurTable::kRight)
            || !table_.Slides(m, ShapeBlurTable::kDown))
            return 1;
        const int most = table_.columnStride >= table_.size + 3 ? 4 : 2;
        int rows = 0;
        while (rows < most && y + rows < dstRect_.bottom && maskByte(y + rows, dstRect_.left) == m
               && sameMaskLength(y + rows, dstRect_.left) == width_)
            ++rows;
        return rows >= 4 ? 4 : rows >= 2 ? 2 : 1;
    }

    // `Rows` rows from y on step along together: the cell of a row lies next to that of the row
    // above in its window column, so one load feeds several. Each row leaves the group for its
    // own steps once its float bound is used up.
    template <int Rows>
    bool slideRows(int y, unsigned char m)
    {
        static_assert(Rows == 2 || Rows == 4);
        constexpr auto dotCellsRows = Rows == 2 ? LumakDspLib::dotCells4TwoRows : LumakDspLib::dotCells4FourRows;
        const auto right = ShapeBlurTable::kRight;
        const int count = table_.SlideCount(m, right);
        const int roundings = Rows == 2 ? LumakDspLib::DotCells4Roundings(count)
                                        : LumakDspLib::DotCells4FourRowsRoundings(count);
        const double stepError = floatStepError(roundings, table_.SlideMagnitude(m, right));
        const int x = dstRect_.left;
        double sums[Rows][kPlanes];
        double error[Rows] = {};
        bool inFloat[Rows];
        firstPixelSums(y, m, sums[0]);
        for (int below = 0; below < Rows; ++below) {
            if (below > 0) {
                carryFirstSumsDown(y + below - 1, below - 1);
                std::copy(firstSums_, firstSums_ + kPlanes, sums[below]);
            }
            if (!writePixel(y + below, x, sums[below]))
                return false;
            inFloat[below] = withinLimit(sums[below][0], stepError);
        }
        int p = 1;
        while (p < width_ && std::all_of(inFloat, inFloat + Rows, [](bool b) { return b; })) {
            const int steps = std::min(width_ - p, LumakDspLib::kMaxSpanPixels);
            float differences[Rows * kPlanes * LumakDspLib::kMaxSpanPixels];
            dotCellsRows(table_.SlideOffsets(m, right), table_.SlideFloatWeights(m, right), count,
                         windowAt(x + p - 1), std::size_t(table_.columnStride), steps, differences);
            double next[Rows][kPlanes * LumakDspLib::kMaxSpanPixels];
            int taken = steps;
            for (int below = 0; below < Rows; ++below) {
                const int rowTaken = takeFloatSteps(differences + kPlanes * below, Rows * kPlanes, steps,
                                                    sums[below], stepError, error[below], next[below]);
                inFloat[below] = rowTaken == steps;
                taken = std::min(taken, rowTaken);
            }
            for (int below = 0; below < Rows; ++below)
                if (!writePixels(y + below, x + p, taken, next[below], sums[below]))
                    return false;
            p += taken;
        }
        for (int below = 0; below < Rows; ++below)
            if (!stepAlong(y, below, x, p, width_, m, sums[below], error[below], inFloat[below]))
                return false;
        return true;
    }

    // The sums of the first pixel of row y, when it started a stepped run, become those of the
    // first pixel of row y + 1; row y's cells lie `below` rows under the window's position.
    void carryFirstSumsDown(int y, int below = 0)
    {
        const auto down = ShapeBlurTable::kDown;
        if (firstSumsRow_ != y || !table_.Slides(firstSumsKernel_, down))
            return;
        double differences[kPlanes];
        LumakDspLib::dotCells4d(table_.SlideOffsets(firstSumsKernel_, down),
                                table_.SlideWeights(firstSumsKernel_, down),
                                table_.SlideCount(firstSumsKernel_, down),
                                windowAt(dstRect_.left) + kPlanes * below,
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
            const float ratio = sums[i] / sums[0];
            // A power of 1 leaves the ratio as it is; the call would cost a twentieth of the blur.
            float v = inversePower_ == 1.0f ? ratio : std::pow(ratio, inversePower_);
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
    // See limitFloatSteps; a ratio limit of 0 keeps every step in double precision.
    double largestCell_ = 255.0;
    double ratioSpread_ = 2.0;
    double ratioLimit_ = 0.0;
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
