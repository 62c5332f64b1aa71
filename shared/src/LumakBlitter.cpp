/*
 * Copies a rectangle of pixels between image tiles, image caches and raw buffers, scaling it when
 * the two rectangles differ in size. The public overloads wrap both stores in Store views, and Run
 * checks rectangles, layouts and rows before it picks a straight row copy, nearest-neighbour or
 * bilinear scaling. The copy loops receive a Job and do not check it again, so they must be
 * reached through Run. Pixel formats are never converted: both stores need the same pixel stride
 * and bytes per channel.
 */
#include "shared/LumakBlitter.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "shared/LumakImageTile.h"
#include "shared/LumakPSImageCache.h"
#include "shared/LumakResultCodes.h"

namespace {

// One store seen by the blitter: how to reach a row, its pixel layout and, when it knows them,
// its width and row count. Rows are fetched once per row, never per pixel.
struct Store {
    // A plain function pointer with an untyped object lets one set of copy loops serve the three
    // store types; the view borrows the object and must not outlive it.
    uint8_t* (*rowOf)(void* store, int row) = nullptr;
    void* object = nullptr;
    int64_t pixelStride = 0;
    int bytesPerChannel = 0;
    int samplesPerPixel = 0;
    int64_t width = -1; // negative: the store does not know its size
    int64_t rows = -1;

    uint8_t* row(int r) const { return rowOf(object, r); }
};

Store ViewOf(LumakImageTile& tile)
{
    Store store;
    store.rowOf = [](void* object, int row) { return static_cast<LumakImageTile*>(object)->bits(row); };
    store.object = &tile;
    store.pixelStride = int64_t(tile.planes) * tile.bytesPerChannel;
    store.bytesPerChannel = tile.bytesPerChannel;
    store.samplesPerPixel = tile.planes;
    store.width = tile.pixelWidth();
    store.rows = tile.rowCount();
    return store;
}

Store ViewOf(LumakPSImageCache& cache)
{
    Store store;
    store.rowOf = [](void* object, int row) {
        return static_cast<LumakPSImageCache*>(object)->GetData(row);
    };
    store.object = &cache;
    store.pixelStride = static_cast<int64_t>(cache.pixelStride);
    store.bytesPerChannel = cache.bytesPerChannel;
    // Extra channels count as samples, so bilinear scaling blends them like the planes.
    store.samplesPerPixel = cache.planes + cache.extraChannels;
    store.width = cache.width;
    store.rows = cache.height;
    return store;
}

Store ViewOf(LumakBlitter::RawImage& raw)
{
    Store store;
    store.rowOf = [](void* object, int row) {
        const auto* image = static_cast<LumakBlitter::RawImage*>(object);
        // Widened before multiplying: row 40000 at 100000 bytes per row lies 4,000,000,000 bytes
        // in, beyond a 32-bit int.
        return image->data + int64_t(row) * image->rowBytes;
    };
    store.object = &raw;
    store.pixelStride = int64_t(raw.planes) * raw.bytesPerChannel;
    store.bytesPerChannel = raw.bytesPerChannel;
    store.samplesPerPixel = raw.planes;
    // Width and rows stay at -1, so for raw images the caller must make sure the rectangles lie
    // inside the buffer.
    return store;
}

// A rectangle of one store, checked to be well formed.
struct Area {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
};

bool AreaInStore(const VRect& rect, const Store& store, Area& area)
{
    // Once the edges are known to be non-negative and in order, the subtractions below cannot
    // overflow. Equal edges pass as an empty area.
    if (rect.top < 0 || rect.left < 0 || rect.bottom < rect.top || rect.right < rect.left)
        return false;
    if (store.width >= 0 && (rect.right > store.width || rect.bottom > store.rows))
        return false;
    area = {rect.top, rect.left, rect.right - rect.left, rect.bottom - rect.top};
    return true;
}

bool RowsAvailable(const Store& store, const Area& area)
{
    // Asks for the rows before the first pixel is written, so a store that returns null for one of
    // them fails the blit with no partial copy.
    for (int i = 0; i < area.height; ++i) {
        if (!store.row(area.top + i))
            return false;
    }
    return true;
}

// The validated work order for the copy loops. Row indexes differ by side: destinationRow takes an
// index counted from the top of its rectangle, sourceRow a row of the store. Columns count from
// the rectangle's left edge on both sides, because the row pointers already include it; with left
// 10 and width 5, lastSourceColumn is 4, not 14.
struct Job {
    Store dst;
    Store src;
    Area to;
    Area from;
    int64_t stride = 0;

    uint8_t* destinationRow(int i) const { return dst.row(to.top + i) + to.left * stride; }
    const uint8_t* sourceRow(int r) const { return src.row(r) + from.left * stride; }
    int lastSourceRow() const { return from.top + from.height - 1; }
    int lastSourceColumn() const { return from.width - 1; }
};

void FixedBlit(const Job& job)
{
    const size_t length = static_cast<size_t>(job.from.width * job.stride);
    // memmove lets a row slide sideways over itself when source and destination are the same
    // store.
    for (int i = 0; i < job.from.height; ++i)
        std::memmove(job.destinationRow(i), job.sourceRow(job.from.top + i), length);
}

// The accumulators below follow one rule: a position moves on while its fraction is strictly
// above 1.0, and never past the last row or column of the source rectangle.
inline void Advance(double& fraction, int& position, int last)
{
    // The fraction keeps shrinking at the last position too, which holds it at or below 1.0 for
    // use as a weight.
    while (fraction > 1.0) {
        fraction -= 1.0;
        if (position < last)
            ++position;
    }
}

// kStride 0 takes the stride at run time; a fixed one lets each pixel copy become one move.
template <int kStride>
void StretchBlit(const Job& job)
{
    const int64_t stride = kStride ? kStride : job.stride;
    const double xStep = double(job.from.width) / job.to.width;
    const double yStep = double(job.from.height) / job.to.height;
    int row = job.from.top;
    double fy = 0.0;
    for (int i = 0; i < job.to.height; ++i) {
        Advance(fy, row, job.lastSourceRow());
        const uint8_t* source = job.sourceRow(row);
        uint8_t* out = job.destinationRow(i);
        int column = 0;
        double fx = 0.0;
        // Going from 8 columns to 4 gives a step of 2 and picks columns 0, 1, 3 and 5: the
        // fraction 2.0 moves one column and stops at exactly 1.0, and later 3.0 moves two. From 2
        // columns to 4 the step is 0.5 and the picks are 0, 0, 0, 1.
        for (int j = 0; j < job.to.width; ++j, out += stride) {
            Advance(fx, column, job.lastSourceColumn());
            std::memcpy(out, source + column * stride, static_cast<size_t>(stride));
            fx += xStep;
        }
        fy += yStep;
    }
}

void StretchBlitAnyStride(const Job& job)
{
    switch (job.stride) {
    case 1: return StretchBlit<1>(job);
    case 2: return StretchBlit<2>(job);
    case 3: return StretchBlit<3>(job);
    case 4: return StretchBlit<4>(job);
    case 6: return StretchBlit<6>(job);
    case 8: return StretchBlit<8>(job);
    default: return StretchBlit<0>(job);
    }
}

template <class Sample>
Sample LoadSample(const uint8_t* pixel, int sample)
{
    Sample value;
    // memcpy avoids a misaligned or wrongly typed read, since a row is only known to be bytes.
    std::memcpy(&value, pixel + sample * sizeof(Sample), sizeof(Sample));
    return value;
}

// The sum of four weighted pairs rounded, divided by 4 and clamped to the sample's range: when
// enlarging, the starting fractions are negative and the first rows and columns extrapolate.
template <class Sample>
void StoreQuarter(uint8_t* pixel, int sample, double sum)
{
    // Enlarging twofold starts both fractions at -0.25. A block with three zeros and a lower right
    // 100 then sums to -50 and is stored as 0; with 8-bit samples of 255 except for a lower right
    // 0 the sum is 1147.5, rounded to 1148, and its quarter 287 is cut to 255.
    const int64_t rounded = static_cast<int64_t>(sum + 0.5);
    const uint64_t quarter = rounded < 0 ? 0 : uint64_t(rounded) >> 2;
    const auto value = static_cast<Sample>(std::min<uint64_t>(quarter, std::numeric_limits<Sample>::max()));
    std::memcpy(pixel + sample * sizeof(Sample), &value, sizeof(Sample));
}

// The mean of two interpolations: the pair averages of the upper and lower rows mixed by fy, and
// the pair averages of the left and right columns mixed by fx. Halving both ways gives each 2 x 2
// block's sum divided by 4, remainder dropped. kSamples 0 takes the count at run time; a fixed
// one lets the compiler unroll the samples of a pixel.
template <class Sample, int kSamples>
void StretchBilinearBlit(const Job& job)
{
    const int64_t stride = job.stride;
    const int samples = kSamples ? kSamples : job.src.samplesPerPixel;
    const int lastColumn = job.lastSourceColumn();
    const double xStep = double(job.from.width) / job.to.width;
    const double yStep = double(job.from.height) / job.to.height;
    int row = job.from.top;
    // Aligns pixel centres rather than edges: halving starts at 0.5, midway between the first two
    // rows, an unscaled axis at 0, and doubling at -0.25.
    double fy = (yStep - 1.0) * 0.5;
    for (int i = 0; i < job.to.height; ++i) {
        Advance(fy, row, job.lastSourceRow());
        const uint8_t* upper = job.sourceRow(row);
        // At the last row the pair is that row twice, so nothing outside the source rectangle is
        // blended in, even where the store has more rows.
        const uint8_t* lower = job.sourceRow(std::min(row + 1, job.lastSourceRow()));
        uint8_t* out = job.destinationRow(i);
        const double upperWeight = 1.0 - fy;
        const double lowerWeight = fy;
        int column = 0;
        double fx = (xStep - 1.0) * 0.5;
        for (int j = 0; j < job.to.width; ++j, out += stride) {
            Advance(fx, column, lastColumn);
            const int64_t left = column * stride;
            const int64_t right = (column < lastColumn ? column + 1 : column) * stride;
            const double leftWeight = 1.0 - fx;
            const double rightWeight = fx;
            for (int k = 0; k < samples; ++k) {
                const int a = LoadSample<Sample>(upper + left, k);
                const int b = LoadSample<Sample>(upper + right, k);
                const int d = LoadSample<Sample>(lower + left, k);
                const int e = LoadSample<Sample>(lower + right, k);
                // The weights add up to 4, so a flat area of value v sums to 4v and comes back
                // unchanged.
                const double sum = double(a + b) * upperWeight + double(d + e) * lowerWeight +
                                   double(a + d) * leftWeight + double(b + e) * rightWeight;
                StoreQuarter<Sample>(out, k, sum);
            }
            fx += xStep;
        }
        fy += yStep;
    }
}

template <class Sample>
void StretchBilinearAnySamples(const Job& job)
{
    switch (job.src.samplesPerPixel) {
    case 1: return StretchBilinearBlit<Sample, 1>(job);
    case 3: return StretchBilinearBlit<Sample, 3>(job);
    case 4: return StretchBilinearBlit<Sample, 4>(job);
    default: return StretchBilinearBlit<Sample, 0>(job);
    }
}

// Halving both ways puts every fraction at 0.5, where the weighted sum is exactly the 2 x 2
// block's sum: the same result as the general path without its floating-point work.
template <class Sample>
void HalveBilinear(const Job& job)
{
    const int64_t stride = job.stride;
    const int samples = job.src.samplesPerPixel;
    for (int i = 0; i < job.to.height; ++i) {
        const uint8_t* upper = job.sourceRow(job.from.top + 2 * i);
        const uint8_t* lower = job.sourceRow(job.from.top + 2 * i + 1);
        uint8_t* out = job.destinationRow(i);
        for (int j = 0; j < job.to.width; ++j, out += stride, upper += 2 * stride, lower += 2 * stride) {
            for (int k = 0; k < samples; ++k) {
                // Four 16-bit samples add up to at most 262140, well inside an int. For 10, 11, 12
                // and 13 the sum 46 gives 11.
                const int sum = LoadSample<Sample>(upper, k) + LoadSample<Sample>(upper + stride, k) +
                                LoadSample<Sample>(lower, k) + LoadSample<Sample>(lower + stride, k);
                const auto value = static_cast<Sample>(sum >> 2);
                std::memcpy(out + k * sizeof(Sample), &value, sizeof(Sample));
            }
        }
    }
}

template <class Sample>
void StretchBilinear(const Job& job)
{
    // Exact halving in both directions is required; halving the width alone goes through the
    // general path.
    if (job.from.width == 2 * job.to.width && job.from.height == 2 * job.to.height)
        HalveBilinear<Sample>(job);
    else
        StretchBilinearAnySamples<Sample>(job);
}

bool SameSize(const Area& a, const Area& b)
{
    return a.width == b.width && a.height == b.height;
}

int Stretch(BlitMode mode, const Job& job)
{
    switch (mode) {
    case kBlitNearest:
        StretchBlitAnyStride(job);
        return kLumakNoErr;
    case kBlitBilinear:
        if (job.src.bytesPerChannel == 1)
            StretchBilinear<uint8_t>(job);
        else if (job.src.bytesPerChannel == 2)
            StretchBilinear<uint16_t>(job);
        else
            return kLumakErrParam;
        return kLumakNoErr;
    }
    return kLumakErrParam;
}

bool CanStretch(BlitMode mode, const Job& job)
{
    if (job.from.width == 0 || job.from.height == 0)
        return false;
    // Nearest copies whole pixels and ignores the layout inside them. Bilinear writes sample by
    // sample, so the samples must fill the stride or padding bytes would stay unwritten.
    if (mode == kBlitNearest)
        return true;
    const bool sampled = job.src.bytesPerChannel == 1 || job.src.bytesPerChannel == 2;
    return mode == kBlitBilinear && sampled &&
           job.stride == int64_t(job.src.samplesPerPixel) * job.src.bytesPerChannel;
}

int Run(BlitMode mode, const Store& dst, const Store& src, const VRect& destinationRect,
        const VRect& sourceRect)
{
    Job job{dst, src, {}, {}, src.pixelStride};
    if (!AreaInStore(destinationRect, dst, job.to) || !AreaInStore(sourceRect, src, job.from))
        return kLumakErrParam;
    // Nothing to draw is a success, whatever the layouts. Leaving here also keeps zero out of the
    // divisors of the scaling steps.
    if (job.to.width == 0 || job.to.height == 0)
        return kLumakNoErr;
    if (job.stride <= 0 || dst.pixelStride != src.pixelStride ||
        dst.bytesPerChannel != src.bytesPerChannel)
        return kLumakErrParam;
    // At equal size the mode is not looked at, so even an unknown mode copies.
    const bool fixed = SameSize(job.to, job.from);
    if (!fixed && !CanStretch(mode, job))
        return kLumakErrParam;
    if (!RowsAvailable(dst, job.to) || !RowsAvailable(src, job.from))
        return kLumakErrParam;
    if (!fixed)
        return Stretch(mode, job);
    FixedBlit(job);
    return kLumakNoErr;
}

} // namespace

template <class Dst, class Src>
int LumakBlitter::blit(BlitMode mode, Dst* destination, Src* source, const VRect& destinationRect,
                       const VRect& sourceRect)
{
    if (!destination || !source)
        return kLumakErrParam;
    return Run(mode, ViewOf(*destination), ViewOf(*source), destinationRect, sourceRect);
}

// The template's body is visible only here, so these four pairings are the ones other sources can
// link against.
template int LumakBlitter::blit(BlitMode, LumakPSImageCache*, LumakImageTile*, const VRect&,
                                const VRect&);
template int LumakBlitter::blit(BlitMode, LumakImageTile*, LumakPSImageCache*, const VRect&,
                                const VRect&);
template int LumakBlitter::blit(BlitMode, LumakImageTile*, LumakImageTile*, const VRect&,
                                const VRect&);
template int LumakBlitter::blit(BlitMode, LumakBlitter::RawImage*, LumakBlitter::RawImage*,
                                const VRect&, const VRect&);

int LumakBlitter::blit(BlitMode mode, void* destinationData, const void* sourceData,
                       const VRect& destinationRect, const VRect& sourceRect,
                       int32_t destinationRowBytes, int32_t sourceRowBytes,
                       int32_t bytesPerChannel, int32_t planes)
{
    if (!destinationData || !sourceData)
        return kLumakErrParam;
    RawImage destination{static_cast<uint8_t*>(destinationData), destinationRowBytes,
                         bytesPerChannel, planes};
    // The source is only read; the shared row access hands out writable rows.
    RawImage source{const_cast<uint8_t*>(static_cast<const uint8_t*>(sourceData)), sourceRowBytes,
                    bytesPerChannel, planes};
    return blit(mode, &destination, &source, destinationRect, sourceRect);
}
