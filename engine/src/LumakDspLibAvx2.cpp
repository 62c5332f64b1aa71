// The AVX2/FMA paths of the vector library. Only the functions of this file are compiled for
// those instruction sets; callers reach them after hasAvx2Fma() said yes.
#include "engine/LumakDspLib.h"

#include <immintrin.h>

// Helpers need this too, not only the exported functions: the compiler can inline an AVX2
// intrinsic only into a function whose target allows it.
#define KV_AVX2_FMA __attribute__((target("avx2,fma")))

namespace LumakDspLib {
namespace {

// Adds the upper half to the lower, then folds as the SSE2 version does: 1 to 8 becomes 6, 8, 10,
// 12, then 16 and 20, then 36.
KV_AVX2_FMA float horizontalSum(__m256 v)
{
    __m128 sum = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    sum = _mm_add_ps(sum, _mm_movehl_ps(sum, sum));
    return _mm_cvtss_f32(_mm_add_ss(sum, _mm_shuffle_ps(sum, sum, 1)));
}

// Two cells per vector: the weights of cells t, t + 1 spread over the low and the high four
// lanes, and those of t + 2, t + 3.
template <int Pixels>
KV_AVX2_FMA void dotSpans4Avx2For(const float* weights, const float* cells, std::size_t pixelStep,
                                  const Span* spans, int spanCount, float* sums)
{
    // Each index names the weight that goes to a lane: four copies for the four samples of one
    // cell, then four for the next.
    const __m256i firstPair = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    const __m256i secondPair = _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3);
    __m256 acc[Pixels][2];
    #pragma GCC unroll 4
    for (auto& pixel : acc)
        pixel[0] = pixel[1] = _mm256_setzero_ps();
    for (int s = 0; s < spanCount; ++s) {
        const int end = spans[s].offset + spans[s].length;
        // A step loads four weights and 16 floats per pixel, so a span whose length is not a
        // multiple of 4 is read past its end. The weights there must be zero and both arrays
        // readable for the result to hold.
        for (int t = spans[s].offset; t < end; t += 4) {
            // The cast leaves the upper four lanes undefined, which does not matter because the
            // permutations take only lanes 0 to 3.
            const __m256 w = _mm256_castps128_ps256(_mm_loadu_ps(weights + t));
            const __m256 first = _mm256_permutevar8x32_ps(w, firstPair);
            const __m256 second = _mm256_permutevar8x32_ps(w, secondPair);
            #pragma GCC unroll 4
            for (int p = 0; p < Pixels; ++p) {
                // The 16 floats from here are the adjacent cells t to t + 3 of pixel p. With
                // pixelStep 10, pixel 2 and t 4 they start at cells + 96.
                const float* group = cells + 4 * (p * pixelStep + t);
                acc[p][0] = _mm256_fmadd_ps(first, _mm256_loadu_ps(group), acc[p][0]);
                acc[p][1] = _mm256_fmadd_ps(second, _mm256_loadu_ps(group + 8), acc[p][1]);
            }
        }
    }
    #pragma GCC unroll 4
    for (int p = 0; p < Pixels; ++p) {
        // The fold joins the two accumulators, then adds the upper cell's lanes to the lower's.
        // Four floats are stored per pixel, so nothing beyond 4 * Pixels is written.
        const __m256 total = _mm256_add_ps(acc[p][0], acc[p][1]);
        const __m128 low = _mm256_castps256_ps128(total);
        _mm_storeu_ps(sums + 4 * p, _mm_add_ps(low, _mm256_extractf128_ps(total, 1)));
    }
}

// One cell's four sums per vector; each cell of a group of 4 has its own accumulator, so that
// enough multiply-adds are in flight even for one pixel.
struct Sums4d {
    __m256d chains[4];

    // The members carry the target attribute themselves, since they do not inherit it from the
    // functions that use the struct.
    KV_AVX2_FMA Sums4d()
    {
        #pragma GCC unroll 4
        for (auto& chain : chains)
            chain = _mm256_setzero_pd();
    }
    KV_AVX2_FMA void add(int u, double weight, const float* cell)
    {
        // The four floats widen to four doubles in one register, so no low and high halves are
        // needed. The float weights of the spans variant arrive here already converted to double,
        // without loss.
        chains[u] = _mm256_fmadd_pd(_mm256_set1_pd(weight), _mm256_cvtps_pd(_mm_loadu_ps(cell)), chains[u]);
    }
    KV_AVX2_FMA void store(double* sums) const
    {
        // The order of these additions matches the SSE2 version. As a product of two floats is
        // exact in double, fused and separate steps round alike, and the spans variant gets the
        // same sums on both paths.
        _mm256_storeu_pd(sums, _mm256_add_pd(_mm256_add_pd(chains[0], chains[1]),
                                             _mm256_add_pd(chains[2], chains[3])));
    }
};

template <int Pixels>
KV_AVX2_FMA void dotSpans4dAvx2For(const float* weights, const float* cells, std::size_t pixelStep,
                                   const Span* spans, int spanCount, double* sums)
{
    // Four chains per pixel make 12 registers for three pixels, which leaves 4 of the 16 AVX2
    // registers for weights and cells.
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

// Weights are double here, so a product can need rounding; FMA rounds it together with the
// addition, and the last bits may differ from the SSE2 version.
template <int Pixels>
KV_AVX2_FMA void dotCells4dAvx2For(const int32_t* offsets, const double* weights, int count,
                                   const float* cells, std::size_t pixelStep, double* sums)
{
    Sums4d acc[Pixels];
    // The list needs a multiple of 4 entries, as there is no remainder loop; entries added to fill
    // it must have weight zero and a readable offset.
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

// Two cells per vector as in dotSpans4Avx2For: cells n, n + 1 in one accumulator's low and high
// lanes, n + 2, n + 3 in the other's.
KV_AVX2_FMA __m256 CellPair(const float* cells, std::size_t first, std::size_t second)
{
    // The two cells need not be adjacent, so they take two 4-float loads. The insert fills the
    // upper half that the cast leaves undefined. first and second count cells, hence the factor 4.
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(cells + 4 * first)),
                                _mm_loadu_ps(cells + 4 * second), 1);
}

template <int Pixels>
KV_AVX2_FMA void dotCells4Avx2For(const int32_t* offsets, const float* weights, int count,
                                  const float* cells, std::size_t pixelStep, float* sums)
{
    const __m256i firstPair = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    const __m256i secondPair = _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3);
    __m256 acc[Pixels][2];
    #pragma GCC unroll 4
    for (auto& pixel : acc)
        pixel[0] = pixel[1] = _mm256_setzero_ps();
    for (int n = 0; n < count; n += 4) {
        const __m256 w = _mm256_castps128_ps256(_mm_loadu_ps(weights + n));
        const __m256 first = _mm256_permutevar8x32_ps(w, firstPair);
        const __m256 second = _mm256_permutevar8x32_ps(w, secondPair);
        #pragma GCC unroll 4
        for (int p = 0; p < Pixels; ++p) {
            const std::size_t start = p * pixelStep;
            // With offsets 0, 3, 7, 9 and pixel 0, the low lanes gather weights[0] * cell 0 and
            // the high lanes weights[1] * cell 3, while the second accumulator takes cells 7 and
            // 9.
            acc[p][0] = _mm256_fmadd_ps(first, CellPair(cells, start + offsets[n], start + offsets[n + 1]),
                                        acc[p][0]);
            acc[p][1] = _mm256_fmadd_ps(second, CellPair(cells, start + offsets[n + 2], start + offsets[n + 3]),
                                        acc[p][1]);
        }
    }
    #pragma GCC unroll 4
    for (int p = 0; p < Pixels; ++p) {
        const __m256 total = _mm256_add_ps(acc[p][0], acc[p][1]);
        _mm_storeu_ps(sums + 4 * p, _mm_add_ps(_mm256_castps256_ps128(total), _mm256_extractf128_ps(total, 1)));
    }
}

// One 8-float load holds a cell of the first row and the same cell of the second; each cell of a
// group of 4 has its own accumulator.
template <int Pixels>
KV_AVX2_FMA void dotCells4TwoRowsAvx2For(const int32_t* offsets, const float* weights, int count,
                                         const float* cells, std::size_t pixelStep, float* sums)
{
    __m256 acc[Pixels][4];
    #pragma GCC unroll 4
    for (auto& pixel : acc)
        #pragma GCC unroll 4
        for (auto& chain : pixel)
            chain = _mm256_setzero_ps();
    for (int n = 0; n < count; n += 4)
        #pragma GCC unroll 4
        for (int u = 0; u < 4; ++u) {
            // The offsets below still count cells of 4 floats although 8 are loaded, so with the
            // rows interleaved neighbouring positions are 2 apart.
            const __m256 w = _mm256_broadcast_ss(weights + n + u);
            #pragma GCC unroll 4
            for (int p = 0; p < Pixels; ++p)
                acc[p][u] = _mm256_fmadd_ps(w, _mm256_loadu_ps(cells + 4 * (p * pixelStep + offsets[n + u])),
                                            acc[p][u]);
        }
    #pragma GCC unroll 4
    // The rows are not folded together, so 8 floats go out per pixel: pixel 1 fills sums[8..11]
    // with the first row and sums[12..15] with the second.
    for (int p = 0; p < Pixels; ++p)
        _mm256_storeu_ps(sums + 8 * p, _mm256_add_ps(_mm256_add_ps(acc[p][0], acc[p][1]),
                                                     _mm256_add_ps(acc[p][2], acc[p][3])));
}

// Two 8-float loads hold a cell of four rows; cells at even and odd places of the list have
// accumulators of their own (four per cell would not fit the registers).
template <int Pixels>
KV_AVX2_FMA void dotCells4FourRowsAvx2For(const int32_t* offsets, const float* weights, int count,
                                          const float* cells, std::size_t pixelStep, float* sums)
{
    // Indexed by pixel, by pair of rows and by even or odd list entry. Three pixels take 3 * 2 * 2
    // = 12 registers; four chains per cell would need 24, and AVX2 has 16.
    __m256 acc[Pixels][2][2];
    #pragma GCC unroll 4
    for (auto& pixel : acc)
        #pragma GCC unroll 4
        for (auto& rows : pixel)
            rows[0] = rows[1] = _mm256_setzero_ps();
    for (int n = 0; n < count; n += 4)
        #pragma GCC unroll 4
        for (int u = 0; u < 4; ++u) {
            const __m256 w = _mm256_broadcast_ss(weights + n + u);
            #pragma GCC unroll 4
            for (int p = 0; p < Pixels; ++p) {
                const float* cell = cells + 4 * (p * pixelStep + offsets[n + u]);
                // Entries 0 and 2 share one chain, 1 and 3 the other, so an entry does not wait
                // for the addition of the one just before it.
                acc[p][0][u & 1] = _mm256_fmadd_ps(w, _mm256_loadu_ps(cell), acc[p][0][u & 1]);
                acc[p][1][u & 1] = _mm256_fmadd_ps(w, _mm256_loadu_ps(cell + 8), acc[p][1][u & 1]);
            }
        }
    #pragma GCC unroll 4
    // Pixel 2 with half 1 lands at sums[40..47], which are its third and fourth rows.
    for (int p = 0; p < Pixels; ++p)
        #pragma GCC unroll 4
        for (int half = 0; half < 2; ++half)
            _mm256_storeu_ps(sums + 16 * p + 8 * half, _mm256_add_ps(acc[p][half][0], acc[p][half][1]));
}

} // namespace

// Reached through the pointer that dotCells4FourRows keeps, so its parameters must stay those of
// DotCellsFloatFunction. Counts other than 1 and 2 run the three-pixel version and write 48
// floats.
KV_AVX2_FMA void dotCells4FourRowsAvx2Fma(const int32_t* offsets, const float* weights, int count,
                                          const float* cells, std::size_t pixelStep, int pixels,
                                          float* sums)
{
    switch (pixels) {
    case 1: return dotCells4FourRowsAvx2For<1>(offsets, weights, count, cells, pixelStep, sums);
    case 2: return dotCells4FourRowsAvx2For<2>(offsets, weights, count, cells, pixelStep, sums);
    default: return dotCells4FourRowsAvx2For<3>(offsets, weights, count, cells, pixelStep, sums);
    }
}

KV_AVX2_FMA void dotCells4TwoRowsAvx2Fma(const int32_t* offsets, const float* weights, int count,
                                         const float* cells, std::size_t pixelStep, int pixels,
                                         float* sums)
{
    switch (pixels) {
    case 1: return dotCells4TwoRowsAvx2For<1>(offsets, weights, count, cells, pixelStep, sums);
    case 2: return dotCells4TwoRowsAvx2For<2>(offsets, weights, count, cells, pixelStep, sums);
    default: return dotCells4TwoRowsAvx2For<3>(offsets, weights, count, cells, pixelStep, sums);
    }
}

KV_AVX2_FMA void dotCells4Avx2Fma(const int32_t* offsets, const float* weights, int count,
                                  const float* cells, std::size_t pixelStep, int pixels, float* sums)
{
    switch (pixels) {
    case 1: return dotCells4Avx2For<1>(offsets, weights, count, cells, pixelStep, sums);
    case 2: return dotCells4Avx2For<2>(offsets, weights, count, cells, pixelStep, sums);
    default: return dotCells4Avx2For<3>(offsets, weights, count, cells, pixelStep, sums);
    }
}

// For n = 45 the first loop takes 32 elements, the second 8 and the scalar loop the last 5; for n
// of 0 or less the result is 0.
KV_AVX2_FMA float dotAvx2Fma(const float* a, const float* b, int n)
{
    __m256 acc0 = _mm256_setzero_ps(), acc1 = _mm256_setzero_ps();
    __m256 acc2 = _mm256_setzero_ps(), acc3 = _mm256_setzero_ps();
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        acc0 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i), acc0);
        acc1 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i + 8), _mm256_loadu_ps(b + i + 8), acc1);
        acc2 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i + 16), _mm256_loadu_ps(b + i + 16), acc2);
        acc3 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i + 24), _mm256_loadu_ps(b + i + 24), acc3);
    }
    for (; i + 8 <= n; i += 8)
        acc0 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i), acc0);
    // Has to come after the 8-wide loop, which goes on adding to acc0.
    float sum = horizontalSum(_mm256_add_ps(_mm256_add_ps(acc0, acc1), _mm256_add_ps(acc2, acc3)));
    for (; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

// pixels must be 1, 2 or 3: the default case does not check the count, it computes three.
KV_AVX2_FMA void dotSpans4Avx2Fma(const float* weights, const float* cells, std::size_t pixelStep,
                                  int pixels, const Span* spans, int spanCount, float* sums)
{
    switch (pixels) {
    case 1: return dotSpans4Avx2For<1>(weights, cells, pixelStep, spans, spanCount, sums);
    case 2: return dotSpans4Avx2For<2>(weights, cells, pixelStep, spans, spanCount, sums);
    default: return dotSpans4Avx2For<3>(weights, cells, pixelStep, spans, spanCount, sums);
    }
}

KV_AVX2_FMA void dotSpans4dAvx2Fma(const float* weights, const float* cells, std::size_t pixelStep,
                                   int pixels, const Span* spans, int spanCount, double* sums)
{
    switch (pixels) {
    case 1: return dotSpans4dAvx2For<1>(weights, cells, pixelStep, spans, spanCount, sums);
    case 2: return dotSpans4dAvx2For<2>(weights, cells, pixelStep, spans, spanCount, sums);
    default: return dotSpans4dAvx2For<3>(weights, cells, pixelStep, spans, spanCount, sums);
    }
}

KV_AVX2_FMA void dotCells4dAvx2Fma(const int32_t* offsets, const double* weights, int count,
                                   const float* cells, std::size_t pixelStep, int pixels,
                                   double* sums)
{
    switch (pixels) {
    case 1: return dotCells4dAvx2For<1>(offsets, weights, count, cells, pixelStep, sums);
    case 2: return dotCells4dAvx2For<2>(offsets, weights, count, cells, pixelStep, sums);
    default: return dotCells4dAvx2For<3>(offsets, weights, count, cells, pixelStep, sums);
    }
}

} // namespace LumakDspLib
