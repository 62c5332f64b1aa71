// The AVX2/FMA paths of the vector library. Only the functions of this file are compiled for
// those instruction sets; callers reach them after hasAvx2Fma() said yes.
#include "engine/LumakDspLib.h"

#include <immintrin.h>

#define KV_AVX2_FMA __attribute__((target("avx2,fma")))

namespace LumakDspLib {
namespace {

KV_AVX2_FMA float horizontalSum(__m256 v)
{
    __m128 sum = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    sum = _mm_add_ps(sum, _mm_movehl_ps(sum, sum));
    return _mm_cvtss_f32(_mm_add_ss(sum, _mm_shuffle_ps(sum, sum, 1)));
}

// The four totals of four vectors of partial sums.
KV_AVX2_FMA __m128 horizontalSums4(__m256 a, __m256 b, __m256 c, __m256 d)
{
    const __m256 ab = _mm256_hadd_ps(a, b); // a01 a23 b01 b23 | a45 a67 b45 b67
    const __m256 cd = _mm256_hadd_ps(c, d);
    const __m256 abcd = _mm256_hadd_ps(ab, cd); // a0-3 b0-3 c0-3 d0-3 | a4-7 b4-7 c4-7 d4-7
    return _mm_add_ps(_mm256_castps256_ps128(abcd), _mm256_extractf128_ps(abcd, 1));
}

// A span's last group of 4 in the low lanes, the others 0.
KV_AVX2_FMA inline __m256 loadLow4(const float* p)
{
    return _mm256_zextps128_ps256(_mm_loadu_ps(p));
}

// Pixels × 4 planes × Chains accumulators; a single pixel gets two chains per plane so that
// enough independent multiply-adds are in flight.
template <int Pixels>
KV_AVX2_FMA void dotSpans4Avx2For(const float* weights, const float* planes, std::size_t planeStride,
                                  std::size_t pixelStep, const Span* spans, int spanCount, float* sums)
{
    constexpr int kChains = Pixels == 1 ? 2 : 1;
    const float* window[Pixels][4];
    #pragma GCC unroll 4
    for (int p = 0; p < Pixels; ++p)
        #pragma GCC unroll 4
        for (int i = 0; i < 4; ++i)
            window[p][i] = planes + i * planeStride + p * pixelStep;
    __m256 acc[kChains][Pixels][4];
    #pragma GCC unroll 4
    for (auto& chain : acc)
        #pragma GCC unroll 4
        for (auto& pixel : chain)
            #pragma GCC unroll 4
            for (auto& plane : pixel)
                plane = _mm256_setzero_ps();
    for (int s = 0; s < spanCount; ++s) {
        const int end = spans[s].offset + spans[s].length;
        int t = spans[s].offset;
        for (; t + 8 * kChains <= end; t += 8 * kChains) {
            #pragma GCC unroll 4
            for (int c = 0; c < kChains; ++c) {
                const __m256 w = _mm256_loadu_ps(weights + t + 8 * c);
                #pragma GCC unroll 4
                for (int p = 0; p < Pixels; ++p)
                    #pragma GCC unroll 4
                    for (int i = 0; i < 4; ++i)
                        acc[c][p][i] = _mm256_fmadd_ps(w, _mm256_loadu_ps(window[p][i] + t + 8 * c), acc[c][p][i]);
            }
        }
        for (; t < end; t += 8) { // what is left: 4, 8 or 12 floats
            const bool whole = t + 8 <= end;
            const __m256 w = whole ? _mm256_loadu_ps(weights + t) : loadLow4(weights + t);
            #pragma GCC unroll 4
            for (int p = 0; p < Pixels; ++p)
                #pragma GCC unroll 4
                for (int i = 0; i < 4; ++i) {
                    const float* cells = window[p][i] + t;
                    const __m256 v = whole ? _mm256_loadu_ps(cells) : loadLow4(cells);
                    acc[0][p][i] = _mm256_fmadd_ps(w, v, acc[0][p][i]);
                }
        }
    }
    #pragma GCC unroll 4
    for (int p = 0; p < Pixels; ++p) {
        __m256 total[4];
        #pragma GCC unroll 4
        for (int i = 0; i < 4; ++i) {
            total[i] = acc[0][p][i];
            #pragma GCC unroll 4
            for (int c = 1; c < kChains; ++c)
                total[i] = _mm256_add_ps(total[i], acc[c][p][i]);
        }
        _mm_storeu_ps(sums + 4 * p, horizontalSums4(total[0], total[1], total[2], total[3]));
    }
}

} // namespace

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
    float sum = horizontalSum(_mm256_add_ps(_mm256_add_ps(acc0, acc1), _mm256_add_ps(acc2, acc3)));
    for (; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

KV_AVX2_FMA void dotSpans4Avx2Fma(const float* weights, const float* planes,
                                  std::size_t planeStride, std::size_t pixelStep, int pixels,
                                  const Span* spans, int spanCount, float* sums)
{
    switch (pixels) {
    case 1: return dotSpans4Avx2For<1>(weights, planes, planeStride, pixelStep, spans, spanCount, sums);
    case 2: return dotSpans4Avx2For<2>(weights, planes, planeStride, pixelStep, spans, spanCount, sums);
    default: return dotSpans4Avx2For<3>(weights, planes, planeStride, pixelStep, spans, spanCount, sums);
    }
}

} // namespace LumakDspLib
