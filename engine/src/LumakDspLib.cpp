/*
 * Computes weighted sums of float cells, four samples to a cell, for one to three pixels at a
 * time, plus a plain dot product. Callers enter through the unsuffixed functions; each picks the
 * AVX2/FMA or the SSE2 version on its first call and keeps the choice in a local static. The SSE2
 * versions turn the pixel count into a template argument, so that the inner loops can unroll. The
 * spans variants walk runs of adjacent cells, the cells variants a list of offsets, both in groups
 * of four without a remainder loop. Sums are overwritten, not added to.
 */
#include "engine/LumakDspLib.h"

#include <emmintrin.h>

namespace LumakDspLib {
namespace {

// Folds the vector twice: 1, 2, 3, 4 becomes 1 + 3 and 2 + 4 in the low lanes, and 4 + 6 then
// gives 10.
float horizontalSum(__m128 v)
{
    const __m128 high = _mm_movehl_ps(v, v);
    const __m128 pairs = _mm_add_ps(v, high);
    return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_shuffle_ps(pairs, pairs, 1)));
}

using DotFunction = float (*)(const float*, const float*, int);
template <class Weight, class Sum>
using DotSpansFunction = void (*)(const Weight*, const float*, std::size_t, int, const Span*, int,
                                  Sum*);

DotFunction chooseDot() { return hasAvx2Fma() ? dotAvx2Fma : dotSse2; }
DotSpansFunction<float, float> chooseDotSpans()
{
    return hasAvx2Fma() ? dotSpans4Avx2Fma : dotSpans4Sse2;
}
DotSpansFunction<float, double> chooseDotSpans4d()
{
    return hasAvx2Fma() ? dotSpans4dAvx2Fma : dotSpans4dSse2;
}
using DotCellsFunction = void (*)(const int32_t*, const double*, int, const float*, std::size_t, int,
                                  double*);
DotCellsFunction chooseDotCells4d() { return hasAvx2Fma() ? dotCells4dAvx2Fma : dotCells4dSse2; }
using DotCellsFloatFunction = void (*)(const int32_t*, const float*, int, const float*, std::size_t,
                                       int, float*);
DotCellsFloatFunction chooseDotCells4() { return hasAvx2Fma() ? dotCells4Avx2Fma : dotCells4Sse2; }
DotCellsFloatFunction chooseDotCells4TwoRows()
{
    return hasAvx2Fma() ? dotCells4TwoRowsAvx2Fma : dotCells4TwoRowsSse2;
}
DotCellsFloatFunction chooseDotCells4FourRows()
{
    return hasAvx2Fma() ? dotCells4FourRowsAvx2Fma : dotCells4FourRowsSse2;
}

} // namespace

// Both flags are required because the functions this guards are built for FMA as well as AVX2; a
// processor lacking either would stop on an illegal instruction. The static asks once, and its
// initialisation is thread-safe.
bool hasAvx2Fma()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

// The two versions add in a different order, and FMA rounds once where a multiply and an add round
// twice, so the last bits of the result can differ between machines.
float dot(const float* a, const float* b, int n)
{
    static const DotFunction function = chooseDot();
    return function(a, b, n);
}

// Puts the sum of weights[t] * cells[4 * (p * pixelStep + t) + i] over all spans into sums[4 * p +
// i]. The same t indexes weights and cells, so weights are not packed span by span. With pixelStep
// 2, pixel 1 and t 3 the cell is 5, at floats 20 to 23.
void dotSpans4(const float* weights, const float* cells, std::size_t pixelStep, int pixels,
               const Span* spans, int spanCount, float* sums)
{
    static const DotSpansFunction<float, float> function = chooseDotSpans();
    function(weights, cells, pixelStep, pixels, spans, spanCount, sums);
}

// Takes the same inputs as dotSpans4 but accumulates in double. A product of two floats fits a
// double exactly, so only the additions round.
void dotSpans4d(const float* weights, const float* cells, std::size_t pixelStep, int pixels,
                const Span* spans, int spanCount, double* sums)
{
    static const DotSpansFunction<float, double> function = chooseDotSpans4d();
    function(weights, cells, pixelStep, pixels, spans, spanCount, sums);
}

// Here weights[n] goes with the cell at offsets[n], so weights follow the order of the list and
// not the position of the cell.
void dotCells4d(const int32_t* offsets, const double* weights, int count, const float* cells,
                std::size_t pixelStep, int pixels, double* sums)
{
    static const DotCellsFunction function = chooseDotCells4d();
    function(offsets, weights, count, cells, pixelStep, pixels, sums);
}

void dotCells4(const int32_t* offsets, const float* weights, int count, const float* cells,
               std::size_t pixelStep, int pixels, float* sums)
{
    static const DotCellsFloatFunction function = chooseDotCells4();
    function(offsets, weights, count, cells, pixelStep, pixels, sums);
}

// A cell of the second row lies 4 floats after the same cell of the first, so offsets and
// pixelStep must count the cells of both rows. Each pixel yields 8 sums, the first row's four
// before the second's.
void dotCells4TwoRows(const int32_t* offsets, const float* weights, int count, const float* cells,
                      std::size_t pixelStep, int pixels, float* sums)
{
    static const DotCellsFloatFunction function = chooseDotCells4TwoRows();
    function(offsets, weights, count, cells, pixelStep, pixels, sums);
}

// Interleaved like the two-row form, but with 16 floats per cell position and 16 sums per pixel.
void dotCells4FourRows(const int32_t* offsets, const float* weights, int count, const float* cells,
                       std::size_t pixelStep, int pixels, float* sums)
{
    static const DotCellsFloatFunction function = chooseDotCells4FourRows();
    function(offsets, weights, count, cells, pixelStep, pixels, sums);
}

// For n = 23 the first loop takes 16 elements, the second 4 and the scalar loop the last 3. With n
// of 0 or less the result is 0. The loads are unaligned, so a and b need no 16-byte alignment.
float dotSse2(const float* a, const float* b, int n)
{
    __m128 acc0 = _mm_setzero_ps(), acc1 = _mm_setzero_ps();
    __m128 acc2 = _mm_setzero_ps(), acc3 = _mm_setzero_ps();
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        acc0 = _mm_add_ps(acc0, _mm_mul_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
        acc1 = _mm_add_ps(acc1, _mm_mul_ps(_mm_loadu_ps(a + i + 4), _mm_loadu_ps(b + i + 4)));
        acc2 = _mm_add_ps(acc2, _mm_mul_ps(_mm_loadu_ps(a + i + 8), _mm_loadu_ps(b + i + 8)));
        acc3 = _mm_add_ps(acc3, _mm_mul_ps(_mm_loadu_ps(a + i + 12), _mm_loadu_ps(b + i + 12)));
    }
    for (; i + 4 <= n; i += 4)
        acc0 = _mm_add_ps(acc0, _mm_mul_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
    // The merge has to follow the 4-wide loop, which still adds to acc0.
    float sum = horizontalSum(_mm_add_ps(_mm_add_ps(acc0, acc1), _mm_add_ps(acc2, acc3)));
    for (; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

namespace {

// Four accumulators per pixel, one per cell of a group of 4, keep enough additions in flight.
template <int Pixels>
void dotSpans4Sse2For(const float* weights, const float* cells, std::size_t pixelStep,
                      const Span* spans, int spanCount, float* sums)
{
    __m128 acc[Pixels][4];
    #pragma GCC unroll 4
    for (auto& pixel : acc)
        #pragma GCC unroll 4
        for (auto& chain : pixel)
            chain = _mm_setzero_ps();
    for (int s = 0; s < spanCount; ++s) {
        const int end = spans[s].offset + spans[s].length;
        // A step handles four cells whatever is left of the span: a length of 6 reads 8 weights
        // and 8 cells. Lengths must therefore be multiples of 4, or the extra weights must be zero
        // and the extra cells readable.
        for (int t = spans[s].offset; t < end; t += 4) {
            #pragma GCC unroll 4
            for (int u = 0; u < 4; ++u) {
                // One weight applies to all four samples of a cell and to that cell in every
                // pixel, so it is spread once, outside the pixel loop.
                const __m128 w = _mm_set1_ps(weights[t + u]);
                #pragma GCC unroll 4
                for (int p = 0; p < Pixels; ++p) {
                    const __m128 v = _mm_loadu_ps(cells + 4 * (p * pixelStep + t + u));
                    acc[p][u] = _mm_add_ps(acc[p][u], _mm_mul_ps(w, v));
                }
            }
        }
    }
    #pragma GCC unroll 4
    for (int p = 0; p < Pixels; ++p)
        _mm_storeu_ps(sums + 4 * p, _mm_add_ps(_mm_add_ps(acc[p][0], acc[p][1]),
                                               _mm_add_ps(acc[p][2], acc[p][3])));
}

// Each cell's four sums are two pairs; each cell of a group of 4 has its own accumulators.
struct Sums4d {
    // An SSE2 register holds two doubles: low keeps samples 0 and 1, high samples 2 and 3.
    __m128d low[4], high[4];

    Sums4d()
    {
        #pragma GCC unroll 4
        for (int u = 0; u < 4; ++u)
            low[u] = high[u] = _mm_setzero_pd();
    }
    void add(int u, double weight, const float* cell)
    {
        const __m128d w = _mm_set1_pd(weight);
        const __m128 v = _mm_loadu_ps(cell);
        low[u] = _mm_add_pd(low[u], _mm_mul_pd(w, _mm_cvtps_pd(v)));
        // The conversion reads only the two lower floats, so samples 2 and 3 are moved down first.
        high[u] = _mm_add_pd(high[u], _mm_mul_pd(w, _mm_cvtps_pd(_mm_movehl_ps(v, v))));
    }
    void store(double* sums) const
    {
        _mm_storeu_pd(sums, _mm_add_pd(_mm_add_pd(low[0], low[1]), _mm_add_pd(low[2], low[3])));
        _mm_storeu_pd(sums + 2, _mm_add_pd(_mm_add_pd(high[0], high[1]), _mm_add_pd(high[2], high[3])));
    }
};

template <int Pixels>
void dotSpans4dSse2For(const float* weights, const float* cells, std::size_t pixelStep,
                       const Span* spans, int spanCount, double* sums)
{
    Sums4d acc[Pixels];
    for (int s = 0; s < spanCount; ++s) {
        const int end = spans[s].offset + spans[s].length;
        for (int t = spans[s].offset; t < end; t += 4)
            #pragma GCC unroll 4
            for (int u = 0; u < 4; ++u)
                #pragma GCC unroll 4
                for (int p = 0; p < Pixels; ++p)
                    acc[p].add(u, weights[t + u], cells + 4 * (p * pixelStep + t + u));
    }
    #pragma GCC unroll 4
    for (int p = 0; p < Pixels; ++p)
        acc[p].store(sums + 4 * p);
}

template <int Pixels>
void dotCells4dSse2For(const int32_t* offsets, const double* weights, int count,
                       const float* cells, std::size_t pixelStep, double* sums)
{
    Sums4d acc[Pixels];
    // The list is taken four entries at a time: a count of 6 would read entries 6 and 7 too. Such
    // a list needs padding with weight zero and an offset that can be read.
    for (int n = 0; n < count; n += 4)
        #pragma GCC unroll 4
        for (int u = 0; u < 4; ++u)
            #pragma GCC unroll 4
            for (int p = 0; p < Pixels; ++p)
                acc[p].add(u, weights[n + u], cells + 4 * (p * pixelStep + offsets[n + u]));
    #pragma GCC unroll 4
    for (int p = 0; p < Pixels; ++p)
        acc[p].store(sums + 4 * p);
}

template <int Pixels>
void dotCells4Sse2For(const int32_t* offsets, const float* weights, int count, const float* cells,
                      std::size_t pixelStep, float* sums)
{
    __m128 acc[Pixels][4];
    #pragma GCC unroll 4
    for (auto& pixel : acc)
        #pragma GCC unroll 4
        for (auto& chain : pixel)
            chain = _mm_setzero_ps();
    for (int n = 0; n < count; n += 4)
        #pragma GCC unroll 4
        for (int u = 0; u < 4; ++u) {
            const __m128 w = _mm_set1_ps(weights[n + u]);
            #pragma GCC unroll 4
            for (int p = 0; p < Pixels; ++p) {
                const __m128 v = _mm_loadu_ps(cells + 4 * (p * pixelStep + offsets[n + u]));
                acc[p][u] = _mm_add_ps(acc[p][u], _mm_mul_ps(w, v));
            }
        }
    #pragma GCC unroll 4
    for (int p = 0; p < Pixels; ++p)
        _mm_storeu_ps(sums + 4 * p, _mm_add_ps(_mm_add_ps(acc[p][0], acc[p][1]),
                                               _mm_add_ps(acc[p][2], acc[p][3])));
}

} // namespace

// A count other than 1 or 2 runs the three-pixel version, which writes 12 floats, so pixels must
// be from 1 to 3.
void dotCells4Sse2(const int32_t* offsets, const float* weights, int count, const float* cells,
                   std::size_t pixelStep, int pixels, float* sums)
{
    switch (pixels) {
    case 1: return dotCells4Sse2For<1>(offsets, weights, count, cells, pixelStep, sums);
    case 2: return dotCells4Sse2For<2>(offsets, weights, count, cells, pixelStep, sums);
    default: return dotCells4Sse2For<3>(offsets, weights, count, cells, pixelStep, sums);
    }
}

// Without wide vectors the rows gain little from sharing loads: one after the other.
template <int Rows>
void dotCells4RowsSse2(const int32_t* offsets, const float* weights, int count, const float* cells,
                       std::size_t pixelStep, int pixels, float* sums)
{
    // Each row is first summed on its own into this buffer, as dotCells4Sse2 writes its pixels
    // back to back. It has room for kMaxSpanPixels pixels per row, which pixels must not exceed.
    float rows[Rows][4 * kMaxSpanPixels];
    for (int row = 0; row < Rows; ++row)
        dotCells4Sse2(offsets, weights, count, cells + 4 * row, pixelStep, pixels, rows[row]);
    // Reorders from row by row to pixel by pixel, as the AVX2 versions store it. With two rows,
    // pixel 1 of row 1 moves from rows[1][4..7] to sums[12..15].
    for (int p = 0; p < pixels; ++p)
        for (int row = 0; row < Rows; ++row)
            for (int i = 0; i < 4; ++i)
                sums[4 * (Rows * p + row) + i] = rows[row][4 * p + i];
}

void dotCells4TwoRowsSse2(const int32_t* offsets, const float* weights, int count,
                          const float* cells, std::size_t pixelStep, int pixels, float* sums)
{
    dotCells4RowsSse2<2>(offsets, weights, count, cells, pixelStep, pixels, sums);
}

void dotCells4FourRowsSse2(const int32_t* offsets, const float* weights, int count,
                           const float* cells, std::size_t pixelStep, int pixels, float* sums)
{
    dotCells4RowsSse2<4>(offsets, weights, count, cells, pixelStep, pixels, sums);
}

void dotSpans4Sse2(const float* weights, const float* cells, std::size_t pixelStep, int pixels,
                   const Span* spans, int spanCount, float* sums)
{
    switch (pixels) {
    case 1: return dotSpans4Sse2For<1>(weights, cells, pixelStep, spans, spanCount, sums);
    case 2: return dotSpans4Sse2For<2>(weights, cells, pixelStep, spans, spanCount, sums);
    default: return dotSpans4Sse2For<3>(weights, cells, pixelStep, spans, spanCount, sums);
    }
}

void dotSpans4dSse2(const float* weights, const float* cells, std::size_t pixelStep, int pixels,
                    const Span* spans, int spanCount, double* sums)
{
    switch (pixels) {
    case 1: return dotSpans4dSse2For<1>(weights, cells, pixelStep, spans, spanCount, sums);
    case 2: return dotSpans4dSse2For<2>(weights, cells, pixelStep, spans, spanCount, sums);
    default: return dotSpans4dSse2For<3>(weights, cells, pixelStep, spans, spanCount, sums);
    }
}

void dotCells4dSse2(const int32_t* offsets, const double* weights, int count, const float* cells,
                    std::size_t pixelStep, int pixels, double* sums)
{
    switch (pixels) {
    case 1: return dotCells4dSse2For<1>(offsets, weights, count, cells, pixelStep, sums);
    case 2: return dotCells4dSse2For<2>(offsets, weights, count, cells, pixelStep, sums);
    default: return dotCells4dSse2For<3>(offsets, weights, count, cells, pixelStep, sums);
    }
}

} // namespace LumakDspLib
