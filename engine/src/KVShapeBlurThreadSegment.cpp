// The computation of one lens-blur segment by a worker: the blur mask window, the convolution at
// full or half resolution, and at half resolution the way back to full size.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <shared_mutex>

#include "engine/KVMainDialogModel.h"
#include "engine/KVShapeBlurImageTile.h"
#include "engine/KVShapeBlurTexLayer.h"
#include "engine/KVShapeBlurThread.h"
#include "shared/LumakResultCodes.h"

namespace {

constexpr int kSegment = KVShapeBlurImageTile::kSegmentSize;
// A half-resolution segment with its one-pixel border.
constexpr int kHalfSide = kSegment / 2 + 2;
// Mask bytes up to this keep part of the original pixel, in tenths.
constexpr int kSharpBlendSteps = 10;

// A coordinate at processing scale brought to full scale: the quotient narrowed to single
// precision, then rounded half up (also for the negative border rows of the first segment).
int ToFullScale(int value, double scale)
{
    return int(std::floor(double(float(double(value) / scale)) + 0.5));
}

// floor(value / 2), also for negative values.
int FloorHalf(int value)
{
    // Plain division truncates toward zero and would turn -1 into 0, losing the border row; here
    // -1 and -2 both give -1, and 3 gives 1.
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}

bool Grow(std::vector<uint8_t>& buffer, std::size_t size)
{
    // Buffers grow but do not shrink, so a worker reuses them from segment to segment. A failed
    // resize leaves the old buffer usable.
    if (buffer.size() >= size)
        return true;
    try {
        buffer.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Window rows [top, bottom) and columns [left, right) of the level's mask into `out` (rows
// `stride` bytes apart), positions clamped to the level.
void CopyMaskWindow(const KVShapeBlurImageTile& tile, int top, int left, int bottom, int right,
                    uint8_t* out, int stride)
{
    const int width = tile.Width(), height = tile.Height();
    // With a width of 100 and columns -3 to 5, the first byte is repeated three times, five bytes
    // are copied and nothing follows. The level needs at least one row and one column.
    const int innerLeft = std::clamp(left, 0, width), innerRight = std::clamp(right, 0, width);
    for (int y = top; y < bottom; ++y, out += stride) {
        const uint8_t* row = tile.MaskRow(std::clamp(y, 0, height - 1));
        int x = left;
        for (; x < innerLeft; ++x)
            out[x - left] = row[0];
        if (innerRight > innerLeft) {
            std::memcpy(out + (innerLeft - left), row + innerLeft, std::size_t(innerRight - innerLeft));
            x = innerRight;
        }
        for (; x < right; ++x)
            out[x - left] = row[width - 1];
    }
}

// Each half-mask byte the mean of its 2 x 2 full-scale bytes.
void HalveMask(const uint8_t* full, int fullStride, uint8_t* half, int halfStride, int rows, int cols)
{
    for (int y = 0; y < rows; ++y) {
        const uint8_t* a = full + std::size_t(2 * y) * fullStride;
        const uint8_t* b = a + fullStride;
        uint8_t* out = half + std::size_t(y) * halfStride;
        // The shift drops the remainder: 10, 10, 10 and 13 sum to 43 and give 10.
        for (int x = 0; x < cols; ++x)
            out[x] = uint8_t((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1]) >> 2);
    }
}

// The rectangle a segment covers at processing scale (with its border) and at full scale.
struct SegmentGeometry {
    // Bottom and right are exclusive. The full-scale rectangle includes the border but not the
    // blur radius, which is added separately for the mask window.
    int top, left, bottom, right;
    int fullTop, fullLeft, fullBottom, fullRight;
};

// Brings a half-resolution segment back to full size and blends nearly sharp pixels back in.
template <class Sample>
class HalfResolutionSegment {
public:
    HalfResolutionSegment(KVShapeBlurImageTile& tile, const uint8_t* halfBuffer,
                          const SegmentGeometry& g, const uint8_t* fullMask, int maskStride,
                          int fullRadius, int row, int col)
        : tile_(tile), half_(reinterpret_cast<const Sample*>(halfBuffer)), g_(g), mask_(fullMask),
          maskStride_(maskStride), fullRadius_(fullRadius), row_(row), col_(col),
          planes_(tile.planes)
    {
    }

    void Upsample()
    {
        // With two or more planes the first three are written, so such images need at least three;
        // a further plane is left as the tile has it.
        const int channels = planes_ < 2 ? 1 : 3;
        ForEachPixel([&](int y, int x, Sample* pixel) {
            // The four neighbours at full scale, each mapped to its half-scale pixel. For y = 4, x
            // = 4 these are (1, 2), (2, 2), (2, 1) and (2, 2), so the pixel's own sample counts
            // twice. At the segment's edges the neighbours fall on the one-pixel border: y = 0
            // reads row -1.
            const Sample* p1 = At(FloorHalf(y - 1), x / 2);
            const Sample* p2 = At(FloorHalf(y + 1), x / 2);
            const Sample* p3 = At(y / 2, FloorHalf(x - 1));
            const Sample* p4 = At(y / 2, FloorHalf(x + 1));
            for (int c = 0; c < channels; ++c)
                pixel[c] = Sample((unsigned(p1[c]) + p2[c] + p3[c] + p4[c]) >> 2);
        });
    }

    void BlendSharp()
    {
        LumakImageTile& source = *tile_.Source();
        ForEachPixel([&](int y, int x, Sample* pixel) {
            // The mask window starts the blur radius plus two pixels before the segment, since one
            // border pixel at half scale is two at full scale.
            const int m = mask_[std::size_t(y - row_ * kSegment + fullRadius_ + 2) * maskStride_ +
                                (x - col_ * kSegment + fullRadius_ + 2)];
            if (m >= kSharpBlendSteps)
                return;
            const Sample* original = reinterpret_cast<const Sample*>(source.bits(y)) + std::size_t(x) * planes_;
            // Mask byte 3 takes 7 parts of the original and 3 of the blurred pixel: 100 and 200
            // give (700 + 600) / 10 = 130. Byte 0 restores the original.
            for (int c = 0; c < planes_; ++c)
                pixel[c] = Sample((unsigned(original[c]) * unsigned(kSharpBlendSteps - m) +
                                   unsigned(pixel[c]) * unsigned(m)) / kSharpBlendSteps);
        });
    }

private:
    const Sample* At(int hy, int hx) const
    {
        // Rows are always kHalfSide pixels apart, even for a narrower segment at the image's right
        // edge, and must match the row stride passed to ShapeBlur.
        return half_ + (std::size_t(hy - g_.top) * kHalfSide + std::size_t(hx - g_.left)) * planes_;
    }

    template <class Work>
    void ForEachPixel(Work work)
    {
        const int top = row_ * kSegment, left = col_ * kSegment;
        // Segments in the last row or column end at the image's edge.
        const int bottom = std::min(top + kSegment, tile_.Height());
        const int right = std::min(left + kSegment, tile_.Width());
        for (int y = top; y < bottom; ++y) {
            Sample* line = reinterpret_cast<Sample*>(tile_.bits(y));
            for (int x = left; x < right; ++x)
                work(y, x, line + std::size_t(x) * planes_);
        }
    }

    KVShapeBlurImageTile& tile_;
    const Sample* half_;
    const SegmentGeometry& g_;
    const uint8_t* mask_;
    int maskStride_;
    int fullRadius_;
    int row_, col_;
    int planes_;
};

template <class Sample>
void FinishHalfResolution(KVShapeBlurImageTile& tile, const uint8_t* halfBuffer,
                          const SegmentGeometry& g, const uint8_t* fullMask, int maskStride,
                          int fullRadius, int row, int col, const bool* paused)
{
    HalfResolutionSegment<Sample> segment(tile, halfBuffer, g, fullMask, maskStride, fullRadius, row, col);
    segment.Upsample();
    // Skipping the blend on a pause is harmless because ProcessSegment then returns before marking
    // the segment valid.
    if (!__atomic_load_n(paused, __ATOMIC_ACQUIRE))
        segment.BlendSharp();
}

} // namespace

int KVShapeBlurThread::ProcessSegment(int row, int col)
{
    return ProcessSegment(sImageTile.load(), row, col);
}

int KVShapeBlurThread::ProcessSegment(KVShapeBlurImageTile* tile, int row, int col)
{
    // Success here lets FinishSegment drop the record from the queue.
    if (!tile || tile->IsValid(row, col))
        return kLumakNoErr;
    LumakImageTile* full = tile->Source();
    LumakImageTile* half = m_layer && m_layer->HalfResolution() ? tile->HalfSource() : nullptr;
    // This check recurs between the steps because WaitAndClear blocks its caller until the worker
    // is no longer busy.
    if (Paused())
        return kLumakErrAborted;
    if (!full || !m_layer)
        return kLumakErrBadParameter;

    // What the workers read of the model, under the lock the main thread takes to change it.
    const KVMainDialogModel* model = m_layer->Model();
    float boost = 0.0f;
    bool halfResolution = false;
    KVShapeBlurImageTile::TablePtr table;
    {
        std::shared_lock lock(sMutex);
        // The model holds a percentage: 50 becomes 0.5.
        if (model && model->HiliteEnabled)
            boost = float(model->HiliteBoost) * 0.01f;
        // When the half-size buffer cannot be had, the segment is computed at full resolution
        // instead of failing. The table comes afterwards because it has to match the scale finally
        // chosen.
        if (half && tile->GetBlurRadius(model) > 0.0)
            halfResolution = Grow(m_halfBuffer, std::size_t(full->stride) * kHalfSide * kHalfSide);
        table = tile->GetBlurTable(model, halfResolution ? 0.5 : 1.0);
    }
    if (Paused())
        return kLumakErrAborted;
    if (!table)
        return kLumakErrOutOfMemory;

    const double scale = halfResolution ? 0.5 : 1.0;
    const int side = int(kSegment * scale + 0.5);
    const int border = halfResolution ? 1 : 0;
    const int r = table->radius;
    // The convolution's window: the segment, its border and the radius on both sides. At half
    // resolution with r = 5 that is side + 12, and the full-scale window is twice as wide.
    const int halfSide = side + 2 * (border + r);
    const int fullSide = ToFullScale(halfSide, scale);
    const int fullRadius = ToFullScale(r, scale);
    const std::size_t fullBytes = std::size_t(fullSide) * fullSide;
    // One buffer holds both masks, the full-scale window first and the halved one right behind it.
    if (!Grow(m_maskBuffer, fullBytes + (halfResolution ? std::size_t(halfSide) * halfSide : 0)))
        return kLumakErrOutOfMemory;
    if (Paused())
        return kLumakErrAborted;

    LumakImageTile* processing = halfResolution ? half : full;
    const int sourceHeight = processing->rowCount(), sourceWidth = processing->pixelWidth();
    SegmentGeometry g;
    g.top = row * side - border;
    g.left = col * side - border;
    // The image's edge limits the segment before the border is added, so the border can lie one
    // pixel outside the image.
    g.bottom = std::min((row + 1) * side, sourceHeight) + border;
    g.right = std::min((col + 1) * side, sourceWidth) + border;
    g.fullTop = ToFullScale(g.top, scale);
    g.fullLeft = ToFullScale(g.left, scale);
    g.fullBottom = ToFullScale(g.bottom, scale);
    g.fullRight = ToFullScale(g.right, scale);

    const int windowTop = g.fullTop - fullRadius, windowLeft = g.fullLeft - fullRadius;
    const int windowBottom = g.fullBottom + fullRadius, windowRight = g.fullRight + fullRadius;
    {
        std::shared_lock lock(sMutex);
        // A false return is treated as a pause, so the segment stays queued and no failure is
        // counted.
        if (!tile->EnsureMask(*m_layer, windowTop, windowLeft, windowBottom, windowRight, &m_paused))
            return kLumakErrAborted;
    }
    CopyMaskWindow(*tile, windowTop, windowLeft, windowBottom, windowRight, m_maskBuffer.data(), fullSide);
    if (Paused())
        return kLumakErrAborted;

    uint8_t* mask = m_maskBuffer.data();
    if (halfResolution) {
        // BlendSharp still needs the full-scale window later, so the halved mask does not
        // overwrite it.
        mask += fullBytes;
        HalveMask(m_maskBuffer.data(), fullSide, mask, halfSide, (g.bottom - g.top) + 2 * r,
                  (g.right - g.left) + 2 * r);
    }
    // Lack of this buffer is no error; ShapeBlur is then given null.
    const bool haveWorkBuffer =
        Grow(m_workBuffer, LumakImageUtils::GetShapeBlurBufferSize(table.get(), g.right - g.left));
    if (Paused())
        return kLumakErrAborted;

    void* destination;
    unsigned long rowStride;
    // The half-resolution result goes to the worker's own buffer, starting at the border's corner,
    // while the full-resolution one is written straight into the tile. The row stride counts
    // samples, not bytes.
    if (halfResolution) {
        destination = m_halfBuffer.data();
        rowStride = static_cast<unsigned long>(kHalfSide) * processing->planes;
    } else {
        destination = tile->bits(row * kSegment) + std::size_t(col) * kSegment * tile->stride;
        rowStride = static_cast<unsigned long>(tile->rowBytes / tile->bytesPerChannel);
    }
    // These rectangles hold 16-bit coordinates, so the sides of the processing image must stay
    // within 32767.
    const Rect16 sourceRect{0, 0, int16_t(sourceHeight), int16_t(sourceWidth)};
    const Rect16 segmentRect{int16_t(g.top), int16_t(g.left), int16_t(g.bottom), int16_t(g.right)};
    // The mask pointer is moved r rows down and r bytes in, to the byte for the top left pixel of
    // segmentRect; the bytes around it cover the radius.
    const int result = LumakImageUtils::ShapeBlur(
        table.get(), sourceRect, processing, segmentRect, rowStride, destination,
        static_cast<unsigned long>(halfSide), mask + std::size_t(halfSide) * r + r, boost, &m_paused,
        haveWorkBuffer ? m_workBuffer.data() : nullptr);
    // Tested before the result, so that an interrupted blur is reported as aborted and not counted
    // as a failure.
    if (Paused())
        return kLumakErrAborted;
    if (result != kLumakNoErr)
        return result;

    if (halfResolution) {
        if (tile->bytesPerChannel == 2)
            FinishHalfResolution<uint16_t>(*tile, m_halfBuffer.data(), g, m_maskBuffer.data(), fullSide,
                                           fullRadius, row, col, &m_paused);
        else
            FinishHalfResolution<uint8_t>(*tile, m_halfBuffer.data(), g, m_maskBuffer.data(), fullSide,
                                          fullRadius, row, col, &m_paused);
        if (Paused())
            return kLumakErrAborted;
    }
    // Set last: after an early return the tile may hold partly written pixels, and the segment
    // must still count as not computed.
    tile->SetValid(row, col, true);
    return kLumakNoErr;
}
