// The fixed-point zoom blur between two pixel buffers: every output sample averages samples taken
// along the line from the centre to its pixel, at scales from a 16.16 table.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "engine/LumakImageUtils.h"
#include "engine/LumakParallel.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {

// The table holds steps + 1 scales, so a pixel sums at most 65536 samples; with 16-bit samples
// that total stays below 2^32, well inside the int64_t accumulator.
constexpr int kMaxSteps = 65535;
constexpr int kMaxPixelStride = 65535;
// Keeps every scale below 2^30, so that scale × offset stays far inside 64 bits.
constexpr double kMinDivisor = 0x1p-14;

int Fail(int code)
{
    LUMAK_LOG_ERROR(code);
    return code;
}

// Both pointers address the pixel at the left and top of their own rectangle, not coordinate (0,
// 0). pixelStride counts samples, while the row strides count bytes.
struct ZoomBuffers {
    int channels = 0;
    int pixelStride = 0;
    PIPoint16 center{};
    Rect16 srcRect{};
    unsigned long srcRowBytes = 0;
    const uint8_t* src = nullptr;
    Rect16 dstRect{};
    unsigned long dstRowBytes = 0;
    uint8_t* dst = nullptr;
};

// t[0] = 65536, t[k] = round(65536 / (k × amount / steps + 1)); false when a divisor falls below
// kMinDivisor (or is not a number).
bool MakeScaleTable(int steps, float amount, std::vector<int64_t>& table)
{
    table.assign(size_t(steps) + 1, 65536);
    for (int k = 1; k <= steps; ++k) {
        // With amount 1 and 2 steps the divisors are 1.5 and 2, giving scales 43691 and 32768,
        // which pull samples towards the centre. A negative amount gives scales above 65536 and
        // reaches outwards; at -1 the last divisor is 0 and the table is refused.
        const double divisor = double(k) * double(amount) / steps + 1.0;
        if (!(divisor >= kMinDivisor))
            return false;
        table[size_t(k)] = std::llround(65536.0 / divisor);
    }
    return true;
}

// Holds no mutable state, so one instance serves all jobs of BlurRows; whatever Blur modifies
// besides the output lies in the caller's Scratch.
template <typename Sample>
class ZoomRows {
public:
    ZoomRows(const ZoomBuffers& buffers, const std::vector<int64_t>& table) : buffers_(buffers), table_(table) {}

    // Where the samples of one output pixel come from, one per scale.
    struct Scratch {
        std::vector<const Sample*> sourceRows;
        std::vector<size_t> sourceColumns;
    };

    Scratch MakeScratch() const
    {
        return {std::vector<const Sample*>(table_.size()), std::vector<size_t>(table_.size())};
    }

    // Fills destination rows [top, bottom), given in the coordinates of dstRect. The scratch must
    // come from MakeScratch of the same object, since its vectors are indexed by scale without a
    // size check.
    void Blur(int top, int bottom, Scratch& scratch) const
    {
        const ZoomBuffers& b = buffers_;
        const size_t count = table_.size();
        std::vector<const Sample*>& sourceRows = scratch.sourceRows;
        std::vector<size_t>& sourceColumns = scratch.sourceColumns;
        for (int y = top; y < bottom; ++y) {
            for (size_t k = 0; k < count; ++k) {
                // The source row depends on y and the scale alone, so it is looked up once per
                // output row; entry k here pairs with entry k of sourceColumns to form one sample
                // point.
                const int sy = along(b.center.v, y, table_[k], b.srcRect.top, b.srcRect.bottom);
                sourceRows[k] = reinterpret_cast<const Sample*>(b.src + size_t(sy - b.srcRect.top) * b.srcRowBytes);
            }
            Sample* out = reinterpret_cast<Sample*>(b.dst + size_t(y - b.dstRect.top) * b.dstRowBytes);
            for (int x = b.dstRect.left; x < b.dstRect.right; ++x) {
                for (size_t k = 0; k < count; ++k) {
                    const int sx = along(b.center.h, x, table_[k], b.srcRect.left, b.srcRect.right);
                    sourceColumns[k] = size_t(sx - b.srcRect.left) * size_t(b.pixelStride);
                }
                for (int c = 0; c < b.channels; ++c) {
                    int64_t sum = 0;
                    for (size_t k = 0; k < count; ++k)
                        sum += sourceRows[k][sourceColumns[k] + size_t(c)];
                    // Adding half the count rounds to nearest: a sum of 5 over 3 samples gives (5
                    // + 1) / 3 = 2. An average cannot exceed the largest sample, so the narrowing
                    // cast loses nothing.
                    out[c] = Sample((sum + int64_t(count / 2)) / int64_t(count));
                }
                // Samples between channels and pixelStride are skipped, and keep what the
                // destination held.
                out += b.pixelStride;
            }
        }
    }

private:
    // The source coordinate of scale t along one axis, clamped to [first, end).
    static int along(int centre, int position, int64_t t, int first, int end)
    {
        // The shift rounds down, also for negative offsets: at scale 32768 and centre 10, position
        // 13 maps to 11 and position 7 to 8.
        const int64_t scaled = centre + ((t * (position - centre)) >> 16);
        // Points outside the source repeat its edge pixels. The clamp needs at least one pixel per
        // axis, which is why ZoomBlur refuses an empty source.
        return int(std::clamp<int64_t>(scaled, first, end - 1));
    }

    const ZoomBuffers& buffers_;
    const std::vector<int64_t>& table_;
};

template <typename Sample>
void BlurRows(const ZoomBuffers& buffers, const std::vector<int64_t>& table)
{
    const ZoomRows<Sample> rows(buffers, table);
    const int top = buffers.dstRect.top;
    const int height = buffers.dstRect.bottom - top;
    const int jobCount = std::min(height, LumakParallel::ThreadCount());
    std::vector<typename ZoomRows<Sample>::Scratch> scratch;
    // Allocated before the jobs start, so running out of memory throws here, where ZoomBlur's
    // handler catches it; Blur itself allocates nothing.
    for (int job = 0; job < jobCount; ++job)
        scratch.push_back(rows.MakeScratch());
    LumakParallel::For(jobCount, [&](int job) {
        // Each band ends where the next begins: 10 rows over 4 jobs split at 0, 2, 5, 7 and 10.
        rows.Blur(top + int(int64_t(height) * job / jobCount), top + int(int64_t(height) * (job + 1) / jobCount),
                  scratch[size_t(job)]);
    });
}

bool Inverted(Rect16 r)
{
    return r.right < r.left || r.bottom < r.top;
}

bool Empty(Rect16 r)
{
    return r.right == r.left || r.bottom == r.top;
}

// Needs a rectangle that is not inverted, as a negative width would turn into a huge unsigned
// value; the condition in ZoomBlur therefore tests Inverted first.
bool RowsHold(Rect16 r, unsigned long rowBytes, int pixelStride, int bytesPerChannel)
{
    return uint64_t(r.right - r.left) * uint64_t(pixelStride) * uint64_t(bytesPerChannel) <= rowBytes;
}

// The OR tests address and row stride together, which works because the sizes are 1 and 2. An even
// stride keeps every row start aligned for 16-bit access.
bool Aligned(const void* p, unsigned long rowBytes, int bytesPerChannel)
{
    return (reinterpret_cast<uintptr_t>(p) | rowBytes) % unsigned(bytesPerChannel) == 0;
}

} // namespace

int LumakImageUtils::ZoomBlur(int channels, int pixelStride, int bytesPerChannel, int steps, float amount,
                              PIPoint16 center, Rect16 srcRect, unsigned long srcRowBytes, const void* src,
                              Rect16 dstRect, unsigned long dstRowBytes, void* dst)
{
    // Comes first because Aligned divides by this value.
    if (bytesPerChannel != 1 && bytesPerChannel != 2)
        return Fail(kLumakErrBadParameter);
    if (!src || !dst || channels < 1 || pixelStride < channels || pixelStride > kMaxPixelStride || steps < 1 ||
        steps > kMaxSteps || !std::isfinite(amount) || Inverted(srcRect) || Inverted(dstRect) ||
        !Aligned(src, srcRowBytes, bytesPerChannel) || !Aligned(dst, dstRowBytes, bytesPerChannel) ||
        !RowsHold(srcRect, srcRowBytes, pixelStride, bytesPerChannel) ||
        !RowsHold(dstRect, dstRowBytes, pixelStride, bytesPerChannel))
        return Fail(kLumakErrBadParameter);
    // Nothing to write counts as success, even with an empty source, but only after the arguments
    // have passed the checks above.
    if (Empty(dstRect))
        return kLumakNoErr;
    if (Empty(srcRect))
        return Fail(kLumakErrBadParameter);
    std::vector<int64_t> table;
    try {
        if (!MakeScaleTable(steps, amount, table))
            return Fail(kLumakErrBadParameter);
        const ZoomBuffers buffers{channels,    pixelStride,
                                  center,      srcRect,
                                  srcRowBytes, static_cast<const uint8_t*>(src),
                                  dstRect,     dstRowBytes,
                                  static_cast<uint8_t*>(dst)};
        if (bytesPerChannel == 1)
            BlurRows<uint8_t>(buffers, table);
        else
            BlurRows<uint16_t>(buffers, table);
    } catch (const std::bad_alloc&) {
        return Fail(kLumakErrOutOfMemory);
    }
    return kLumakNoErr;
}
