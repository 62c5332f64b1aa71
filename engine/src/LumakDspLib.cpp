#include "engine/LumakDspLib.h"

#include <emmintrin.h>

namespace LumakDspLib {
namespace {

float horizontalSum(__m128 v)
{
    const __m128 high = _mm_movehl_ps(v, v);
    const __m128 pairs = _mm_add_ps(v, high);
    return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_shuffle_ps(pairs, pairs, 1)));
}

// Transposes four partial-sum vectors into one vector of their four totals.
__m128 horizontalSums4(__m128 a, __m128 b, __m128 c, __m128 d)
{
    _MM_TRANSPOSE4_PS(a, b, c, d);
    return _mm_add_ps(_mm_add_ps(a, b), _mm_add_ps(c, d));
}

using DotFunction = float (*)(const float*, const float*, int);
using DotSpansFunction = void (*)(const float*, const float*, std::size_t, std::size_t, int,
                                  const Span*, int, float*);

DotFunction chooseDot() { return hasAvx2Fma() ? dotAvx2Fma : dotSse2; }
DotSpansFunction chooseDotSpans() { return hasAvx2Fma() ? dotSpans4Avx2Fma : dotSpans4Sse2; }

} // namespace

bool hasAvx2Fma()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

float dot(const float* a, const float* b, int n)
{
    static const DotFunction function = chooseDot();
    return function(a, b, n);
}

void dotSpans4(const float* weights, const float* planes, std::size_t planeStride,
               std::size_t pixelStep, int pixels, const Span* spans, int spanCount, float* sums)
{
    static const DotSpansFunction function = chooseDotSpans();
    function(weights, planes, planeStride, pixelStep, pixels, spans, spanCount, sums);
}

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
    float sum = horizontalSum(_mm_add_ps(_mm_add_ps(acc0, acc1), _mm_add_ps(acc2, acc3)));
    for (; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

namespace {

template <int Pixels>
void dotSpans4Sse2For(const float* weights, const float* planes, std::size_t planeStride,
                      std::size_t pixelStep, const Span* spans, int spanCount, float* sums)
{
    const float* window[Pixels][4];
    #pragma GCC unroll 4
    for (int p = 0; p < Pixels; ++p)
        #pragma GCC unroll 4
        for (int i = 0; i < 4; ++i)
            window[p][i] = planes + i * planeStride + p * pixelStep;
    __m128 acc[Pixels][4];
    #pragma GCC unroll 4
    for (auto& pixel : acc)
        #pragma GCC unroll 4
        for (auto& plane : pixel)
            plane = _mm_setzero_ps();
    for (int s = 0; s < spanCount; ++s) {
        const int end = spans[s].offset + spans[s].length;
        for (int t = spans[s].offset; t < end; t += 4) {
            const __m128 w = _mm_loadu_ps(weights + t);
            #pragma GCC unroll 4
            for (int p = 0; p < Pixels; ++p)
                #pragma GCC unroll 4
                for (int i = 0; i < 4; ++i)
                    acc[p][i] = _mm_add_ps(acc[p][i], _mm_mul_ps(w, _mm_loadu_ps(window[p][i] + t)));
        }
    }
    #pragma GCC unroll 4
    for (int p = 0; p < Pixels; ++p)
        _mm_storeu_ps(sums + 4 * p, horizontalSums4(acc[p][0], acc[p][1], acc[p][2], acc[p][3]));
}

} // namespace

void dotSpans4Sse2(const float* weights, const float* planes, std::size_t planeStride,
                   std::size_t pixelStep, int pixels, const Span* spans, int spanCount, float* sums)
{
    switch (pixels) {
    case 1: return dotSpans4Sse2For<1>(weights, planes, planeStride, pixelStep, spans, spanCount, sums);
    case 2: return dotSpans4Sse2For<2>(weights, planes, planeStride, pixelStep, spans, spanCount, sums);
    default: return dotSpans4Sse2For<3>(weights, planes, planeStride, pixelStep, spans, spanCount, sums);
    }
}

} // namespace LumakDspLib
