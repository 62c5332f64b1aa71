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

// Weighted sums of four planes stored interleaved (cell t holds its four samples at
// cells[4t .. 4t + 3]) for `pixels` (1 to kMaxSpanPixels) windows that lie `pixelStep` cells
// apart, over the spans: for pixel p and plane i, sums[4p + i] = sum over spans, t < length, of
// weights[offset + t] × cells[4 × (p × pixelStep + offset + t) + i]. One load of a cell feeds
// all four planes; each weight is loaded once for all pixels.
void dotSpans4(const float* weights, const float* cells, std::size_t pixelStep, int pixels,
               const Span* spans, int spanCount, float* sums);

// The same sums with every product and sum in double precision, for sums that are carried from
// pixel to pixel by adding differences, where float rounding of large terms would swamp small
// results.
void dotSpans4d(const float* weights, const float* cells, std::size_t pixelStep, int pixels,
                const Span* spans, int spanCount, double* sums);
// Double-precision weighted sums over a sparse list of `count` (a multiple of 4) cells: for pixel
// p and plane i, sums[4p + i] = sum over n of weights[n] × cells[4 × (p × pixelStep +
// offsets[n]) + i].
void dotCells4d(const int32_t* offsets, const double* weights, int count, const float* cells,
                std::size_t pixelStep, int pixels, double* sums);
// The same sums in single precision, for a caller that bounds their rounding: each sum is
// rounded at most DotCells4Roundings(count) times along the way of any one term (its product
// included), so it is off by at most gamma(n) = n u / (1 - n u), u = 2^-24, times the sum of
// |weights[n] × cells|.
void dotCells4(const int32_t* offsets, const float* weights, int count, const float* cells,
               std::size_t pixelStep, int pixels, float* sums);
// Every path adds the cells of a group of 4 in four separate chains and joins them in two steps.
constexpr int DotCells4Roundings(int count) { return count / 4 + 3; }
// dotCells4 for two rows at once, the cells of the second one cell after those of the first (the
// next row of a window column): one load feeds both. sums[8p .. 8p + 3] are the first row's
// sums of pixel p, sums[8p + 4 .. 8p + 7] the second's, each rounded as dotCells4's.
void dotCells4TwoRows(const int32_t* offsets, const float* weights, int count, const float* cells,
                      std::size_t pixelStep, int pixels, float* sums);
// The same for four rows, each cell's four following one another in a window column (one cache
// line feeds all four): sums[16p + 4row + i]. Rounded at most DotCells4FourRowsRoundings(count)
// times along the way of any one term.
void dotCells4FourRows(const int32_t* offsets, const float* weights, int count, const float* cells,
                       std::size_t pixelStep, int pixels, float* sums);
constexpr int DotCells4FourRowsRoundings(int count) { return count / 2 + 2; }

// The individual paths, for tests and benchmarks. The AVX2 ones may only be called when
// hasAvx2Fma() is true.
bool hasAvx2Fma();
float dotSse2(const float* a, const float* b, int n);
float dotAvx2Fma(const float* a, const float* b, int n);
void dotSpans4Sse2(const float* weights, const float* cells, std::size_t pixelStep, int pixels,
                   const Span* spans, int spanCount, float* sums);
void dotSpans4Avx2Fma(const float* weights, const float* cells, std::size_t pixelStep, int pixels,
                      const Span* spans, int spanCount, float* sums);
void dotSpans4dSse2(const float* weights, const float* cells, std::size_t pixelStep, int pixels,
                    const Span* spans, int spanCount, double* sums);
void dotSpans4dAvx2Fma(const float* weights, const float* cells, std::size_t pixelStep, int pixels,
                       const Span* spans, int spanCount, double* sums);
void dotCells4dSse2(const int32_t* offsets, const double* weights, int count, const float* cells,
                    std::size_t pixelStep, int pixels, double* sums);
void dotCells4dAvx2Fma(const int32_t* offsets, const double* weights, int count,
                       const float* cells, std::size_t pixelStep, int pixels, double* sums);
void dotCells4Sse2(const int32_t* offsets, const float* weights, int count, const float* cells,
                   std::size_t pixelStep, int pixels, float* sums);
void dotCells4Avx2Fma(const int32_t* offsets, const float* weights, int count, const float* cells,
                      std::size_t pixelStep, int pixels, float* sums);
void dotCells4TwoRowsSse2(const int32_t* offsets, const float* weights, int count,
                          const float* cells, std::size_t pixelStep, int pixels, float* sums);
void dotCells4TwoRowsAvx2Fma(const int32_t* offsets, const float* weights, int count,
                             const float* cells, std::size_t pixelStep, int pixels, float* sums);
void dotCells4FourRowsSse2(const int32_t* offsets, const float* weights, int count,
                           const float* cells, std::size_t pixelStep, int pixels, float* sums);
void dotCells4FourRowsAvx2Fma(const int32_t* offsets, const float* weights, int count,
                              const float* cells, std::size_t pixelStep, int pixels, float* sums);

} // namespace LumakDspLib
