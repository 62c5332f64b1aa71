#pragma once
// Our own small vector library. Each operation takes the fastest path the processor offers,
// chosen once at run time: AVX2 with FMA where present, else the SSE2 baseline.

#include <cstddef>
#include <cstdint>

namespace LumakDspLib {

// A run of `length` floats (a multiple of 4) starting `offset` floats into two arrays.
struct Span {
    int32_t offset = 0;
    int32_t length = 0;
};

// The dot product of two float vectors of n elements; 0 for n <= 0.
float dot(const float* a, const float* b, int n);

// The most pixels dotSpans4 computes in one pass.
inline constexpr int kMaxSpanPixels = 3;

// Weighted sums of four planes that lie `planeStride` floats apart, for `pixels` (1 to
// kMaxSpanPixels) windows that lie `pixelStep` floats apart, over the spans: for pixel p and
// plane i, sums[4p + i] = sum over spans, t < length, of weights[offset + t] ×
// planes[i × planeStride + p × pixelStep + offset + t]. Each weight is loaded once for all
// planes and pixels, and neighbouring pixels share most of their window in cache.
void dotSpans4(const float* weights, const float* planes, std::size_t planeStride,
               std::size_t pixelStep, int pixels, const Span* spans, int spanCount, float* sums);

// The individual paths, for tests and benchmarks. The AVX2 ones may only be called when
// hasAvx2Fma() is true.
bool hasAvx2Fma();
float dotSse2(const float* a, const float* b, int n);
float dotAvx2Fma(const float* a, const float* b, int n);
void dotSpans4Sse2(const float* weights, const float* planes, std::size_t planeStride,
                   std::size_t pixelStep, int pixels, const Span* spans, int spanCount, float* sums);
void dotSpans4Avx2Fma(const float* weights, const float* planes, std::size_t planeStride,
                      std::size_t pixelStep, int pixels, const Span* spans, int spanCount,
                      float* sums);

} // namespace LumakDspLib
