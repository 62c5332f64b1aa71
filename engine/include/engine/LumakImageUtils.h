#pragma once
// The class-wide CPU image functions of the effect engine: the lens-blur kernels and their
// variable-size convolution, the box, radial, gaussian and zoom blurs and the tone curves.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/LumakDspLib.h"
#include "shared/LumakGeometry.h"

class LumakImageTile;
class LumakPSImageCache;

class LumakImageUtils {
public:
    // --- Lens blur -------------------------------------------------------------------------

    // Iris kernels at `count` sizes on one grid of (2 radius + 1)² cells. Each kernel is stored
    // column by column (one column per column offset dx = -radius..radius, each padded with
    // zeros to a multiple of 4 floats), so that a kernel cell's offset is also that of the cell
    // it weights in a window of the ShapeBlur working buffer.
    class ShapeBlurTable {
    public:
        // Throws the integer 1002 when the buffer cannot be had, 1005 for a negative radius, a
        // count below 1 or a table too large to address.
        ShapeBlurTable(int radius, int count);
        ~ShapeBlurTable();
        ShapeBlurTable(const ShapeBlurTable&) = delete;
        ShapeBlurTable& operator=(const ShapeBlurTable&) = delete;

        // The weight of offset (dx, dy) in kernel k; 0 without data or outside the table.
        float GetValue(int dx, int dy, int k) const;
        // Stores a weight; nothing without data or outside the table.
        void SetValue(float value, int dx, int dy, int k);
        // Scales every kernel to sum 1 (a kernel summing to 0 or less becomes the identity) and
        // records the largest normalised weight.
        void Normalize();

        // Rows [begin, end) of a kernel column whose cells all hold the kernel's plateau weight.
        struct PlateauRun {
            int32_t column = 0;
            int32_t begin = 0;
            int32_t end = 0;
        };

        const float* Kernel(int k) const { return data + static_cast<std::size_t>(k) * kernelStride; }
        // A kernel's cells that can be non-zero are those of its spans, in kernel order, and
        // those of its plateau runs, which hold Plateau(k) each and lie outside the spans.
        const LumakDspLib::Span* Spans(int k) const { return spans_.Of(k); }
        int SpanCount(int k) const { return spans_.Count(k); }
        // All of a kernel's cells that can be non-zero, as spans alone.
        const LumakDspLib::Span* SupportSpans(int k) const { return support_.Of(k); }
        int SupportSpanCount(int k) const { return support_.Count(k); }
        // The sums of a kernel at a pixel's right neighbour are those at the pixel plus the
        // difference kernel D(c, row) = K(c - 1, row) - K(c, row), columns c = 0 .. size, over
        // the pixel's window; at its lower neighbour, plus D(c, row) = K(c, row - 1) - K(c, row),
        // rows 0 .. size. The non-zero cells of a difference kernel are listed by offset
        // (c × columnStride + row) and weight, padded with zero weights to a multiple of 4. A
        // kernel whose difference is not much smaller than the kernel itself has none.
        enum Step { kRight, kDown, kSteps };
        const int32_t* SlideOffsets(int k, Step step) const { return slides_[step].Offsets(k); }
        const double* SlideWeights(int k, Step step) const { return slides_[step].Weights(k); }
        // The same weights rounded to float, and the sum of their exact magnitudes.
        const float* SlideFloatWeights(int k, Step step) const { return slides_[step].FloatWeights(k); }
        double SlideMagnitude(int k, Step step) const { return slides_[step].Magnitude(k); }
        int SlideCount(int k, Step step) const { return slides_[step].Count(k); }
        bool Slides(int k, Step step) const { return slides_[step].Count(k) > 0; }
        const PlateauRun* Runs(int k) const { return runs_.data() + runStart_[k]; }
        int RunCount(int k) const { return runStart_[k + 1] - runStart_[k]; }
        float Plateau(int k) const { return plateau_[k]; }
        bool HasRuns() const { return !runs_.empty(); }

        int32_t radius = 0;       // the largest kernel radius r in whole pixels
        int32_t count = 0;        // number of kernels
        int32_t size = 0;         // 2r + 1
        int32_t columnStride = 0; // size rounded up to a multiple of 4
        int32_t kernelStride = 0; // columnStride × size floats per kernel
        float largestWeight = 0;  // set by Normalize
        float* rawBuffer = nullptr;
        float* data = nullptr;    // rawBuffer rounded up to 16 bytes

    private:
        // The spans of every kernel, kernel after kernel.
        class SpanList {
        public:
            const LumakDspLib::Span* Of(int k) const { return spans_.data() + start_[k]; }
            int Count(int k) const { return start_[k + 1] - start_[k]; }
            int Cells(int k) const;
            void Clear()
            {
                spans_.clear();
                start_.assign(1, 0);
            }
            // Spans of the kernel being added; one that meets the previous span extends it.
            void Add(int offset, int length);
            void EndKernel() { start_.push_back(int(spans_.size())); }

        private:
            std::vector<LumakDspLib::Span> spans_;
            std::vector<int> start_{0};
        };

        // Weighted cells of every kernel, kernel after kernel.
        class CellList {
        public:
            const int32_t* Offsets(int k) const { return offsets_.data() + start_[k]; }
            const double* Weights(int k) const { return weights_.data() + start_[k]; }
            const float* FloatWeights(int k) const { return floatWeights_.data() + start_[k]; }
            double Magnitude(int k) const { return magnitudes_[k]; }
            int Count(int k) const { return int(start_[k + 1] - start_[k]); }
            void Clear();
            void Add(int32_t offset, double weight);
            // Pads the kernel being added to a multiple of 4 cells, or drops it when it has more
            // than `most` cells.
            void EndKernel(std::size_t most);

        private:
            std::vector<int32_t> offsets_;
            std::vector<double> weights_;
            std::vector<float> floatWeights_;
            std::vector<double> magnitudes_;
            std::vector<std::size_t> start_{0};
        };

        std::size_t index(int dx, int dy, int k) const;
        bool holds(int dx, int dy, int k) const;
        // Every cell may be non-zero until Normalize has looked.
        void spanWholeKernels();
        void findSpans();
        void addColumn(int k, int column);
        void addSlides(int k, Step step);
        float cell(int k, int column, int row) const;

        SpanList spans_;
        SpanList support_;
        CellList slides_[kSteps];
        std::vector<PlateauRun> runs_;
        std::vector<int> runStart_;
        std::vector<float> plateau_;
    };

    // A table of 256 kernels of radius k × radius / 255 (multi) or of one kernel of `radius`;
    // `curvature` (limited to ±100) and `quality` in per cent, `rotation` in degrees. A negative
    // radius counts as 0. Null when the table cannot be had, or the radius is not a number or
    // larger than a 16-bit rectangle can use.
    static ShapeBlurTable* CreateShapeBlurTable(double radius, bool multi, int blades,
                                                int curvature, int rotation, int quality);

    // Bytes of working memory ShapeBlur needs for a destination `width` pixels wide.
    static unsigned long GetShapeBlurBufferSize(const ShapeBlurTable* table, int width);

    // Blurs the first three planes of `src` over `dstRect` with a kernel chosen per pixel by its
    // mask byte (0 sharp, 255 the full radius). Coordinates are relative to srcRect's top-left
    // corner; rows and columns outside the source are clamped to it. The output pixel of
    // (row, col) is at dst + (row - dstRect.top) × dstRowStride + (col - dstRect.left) × planes
    // samples. The mask byte of (row, col) is at mask + (row - dstRect.top) × maskRowBytes +
    // (col - dstRect.left) and must be readable r pixels around dstRect; a null mask means 255
    // everywhere. `boost` raises highlights; it is limited to -0.99 from below. `buffer` holds
    // GetShapeBlurBufferSize bytes, or is null.
    // 0; 1002 when the working buffer cannot be had; 1005 for a depth other than 1 or 2 bytes,
    // fewer than 3 planes, a missing table, source or destination, or a source rectangle outside
    // the tile; 1007 when `abort` became true (the destination then partly written).
    static int ShapeBlur(const ShapeBlurTable* table, Rect16 srcRect, LumakImageTile* src,
                         Rect16 dstRect, unsigned long dstRowStride, void* dst,
                         unsigned long maskRowBytes, unsigned char* mask, float boost,
                         const bool* abort, void* buffer);

    // --- Box, radial and motion blurs ------------------------------------------------------
    // Each blurs the colour channels in place and leaves the transparency channel (a cache's
    // extra channel, a tile's last plane when hasAlpha) as it is. Work is spread over
    // LumakParallel's threads; the result does not depend on their number.

    // BoxBlur with the kernel {-radius, -radius, radius, radius}; 'PARM' (logged) for a radius
    // outside 0..32767.
    static int BoxBlur(int radius, LumakPSImageCache* cache);
    static int BoxBlur(int radius, LumakImageTile* tile);
    // Separable running-sum box filter over the kernel's window of offsets (both ends
    // included); rows and columns outside the image repeat the edge, also for images thinner
    // than the kernel. 0; 'PARM' for a depth other than 1 or 2 bytes (not logged) or a kernel
    // that does not hold the origin (logged); 1003 (logged) for a missing row or a null image;
    // 1002 (logged) when the work buffers cannot be had. On failure the image is unchanged.
    static int BoxBlur(Rect16 kernel, LumakPSImageCache* cache);
    static int BoxBlur(Rect16 kernel, LumakImageTile* tile);
    // One line of the running sum: `count` samples read every `srcStride` elements, written every
    // `dstStride` elements, window lo..hi (lo <= 0 <= hi), indices clamped to the line.
    template <typename Sample>
    static void BoxBlurX(int lo, int hi, int count, int srcStride, int dstStride, const Sample* src,
                         Sample* dst);
    // BoxBlur along the direction `angle` (degrees) over `distance` pixels.
    static int MotionBlur(int angle, int distance, LumakPSImageCache* cache);

    // Zoom blur toward (cx × width, cy × height): every pixel averages `samples` jittered samples
    // between (1 - amount) and (1 + amount) of its distance from the centre, from a padded copy
    // whose bands of 256 rows come from `alloc` and go back through `release` (null: malloc and
    // free). The jitter is the same on every run and leaves the C library's rand() alone.
    // 0; 1005 for a depth other than 1 or 2 bytes (not logged); 'PARM' (logged) for an amount
    // not above 0, fewer than 2 samples, a value that is not finite or a padded area beyond
    // addressing; 1003 (logged) for a missing row; 1002 (logged) when a band cannot be had. On
    // failure the cache is unchanged.
    static int RadialBlur(double amount, int samples, double cx, double cy, LumakPSImageCache* cache,
                          void* (*alloc)(unsigned long), void (*release)(void*));

    // --- Gaussian and fixed-point zoom blurs ------------------------------------------------

    // The binomial filter of 2 radius + 1 taps, (2r choose i) / 2^2r, as a new array the caller
    // releases with delete[]. Each weight is a whole multiple of 2^-24 (exact up to radius 12;
    // beyond, the rounding remainder goes to the centre tap), so the weights sum to exactly 1
    // and a uniform image stays uniform at every radius. 0; 1005 for a radius outside
    // 0..32767; 1002 when the arrays cannot be had. On failure filter is null and size 0.
    static int CreateSeparableGaussianFilter(int radius, float*& filter, int& size);
    // The binomial filter of `radius` applied along the rows and then the columns. 0; 1005 for
    // a null image or a radius outside 1..32767; as the filter form otherwise.
    static int GaussianBlur(int radius, LumakPSImageCache* cache);
    static int GaussianBlur(int radius, LumakImageTile* tile);
    // `filter` (`size` taps, tap size / 2 on the pixel) applied along the rows and then the
    // columns, in place. Positions outside a line mirror about its end sample and are then
    // clamped to it; each sum of products is limited to the sample range and truncated. The
    // transparency channel is left as it is. 0; 1005 for a null filter or image, a size outside
    // 1..65535 or a weight that is not finite; 1001 for a depth other than 1 or 2 bytes; 1003
    // for a missing row; 1002 when the work buffers cannot be had. On failure the image is
    // unchanged.
    static int GaussianBlur(const float* filter, int size, LumakPSImageCache* cache);
    static int GaussianBlur(const float* filter, int size, LumakImageTile* tile);

    // Zoom blur from `src` (covering srcRect, rows srcRowBytes apart) into `dst` (covering
    // dstRect): the first `channels` of the `pixelStride` samples of each pixel of dstRect
    // become the rounded mean of steps + 1 source samples at center + ((t[k] × offset) >> 16),
    // t[k] the 16.16 scale 65536 / (k × amount / steps + 1), offset the pixel's from `center`;
    // source positions are clamped to srcRect. src and dst must not overlap. 0; 1005 for a
    // depth other than 1 or 2 bytes, a null or misaligned buffer, rows too short for their
    // rectangle, an empty source for a non-empty destination, steps outside 1..65535, or an
    // amount that is not finite or makes some k × amount / steps + 1 fall below 2^-14; 1002
    // when the table cannot be had.
    static int ZoomBlur(int channels, int pixelStride, int bytesPerChannel, int steps, float amount,
                        PIPoint16 center, Rect16 srcRect, unsigned long srcRowBytes, const void* src,
                        Rect16 dstRect, unsigned long dstRowBytes, void* dst);

    // --- Sample ranges of 16-bit images ------------------------------------------------------
    // Every sample, transparency included: v to (v + 1) >> 1 (0..65535 to the host's 0..32768)
    // and v to (v × 65535) >> 15 (back; above 65535 saturates). 0; 1005 (not logged) for a depth other than 2 bytes;
    // 1003 (logged) for a null image or a missing row, the image then unchanged.
    static int ToPS16Bit(LumakPSImageCache* cache);
    static int ToPS16Bit(LumakImageTile* tile);
    static int ToFull16Bit(LumakPSImageCache* cache);
    static int ToFull16Bit(LumakImageTile* tile);

    // --- Tone curves -----------------------------------------------------------------------
    // Arcs of the unit circle through (0, 0) and (1, 1) (brightness) or through (0.5, 0.5) and
    // one end (contrast); x from 0 to 1, strengths from -1 to 1, 0 meaning no change.
    static float Brightness(float x, float b);
    static float Contrast(float x, float k);
    // Contrast after brightness for k > 0, else brightness after contrast.
    static float BrightnessContrast(float x, float b, float k);
};
