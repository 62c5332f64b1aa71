// The separable gaussian blur: a binomial filter applied in place along the rows and then the
// columns, each line streamed through circular lists that hold the filter's window.
//
// Each sum adds its taps in order, so the result does not depend on how the work is split. The
// binomial weights are whole multiples of 2^-24, which makes their sums exact in double
// precision: a uniform image keeps its value through the truncation.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "LumakBlurImage.h"
#include "engine/CircularList.h"
#include "engine/LumakImageUtils.h"
#include "engine/LumakParallel.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {

constexpr int kMaxRadius = 32767;
constexpr int kMaxFilterSize = 2 * kMaxRadius + 1;
constexpr int kWeightBits = 24;
// Columns filtered together by one job of the vertical pass, fewer when the window is long.
constexpr int kMaxStripPixels = 64;
constexpr size_t kStripListSamples = size_t(1) << 22;

int Fail(int code)
{
    LUMAK_LOG_ERROR(code);
    return code;
}

// The binomial coefficients (n choose i), i = 0..n, up to a common power-of-two factor that keeps
// them finite; exact while they stay below 2^53.
std::vector<double> BinomialRow(int n)
{
    constexpr int kRescaleBits = 900;
    const double rescaleAbove = std::ldexp(1.0, kRescaleBits);
    std::vector<double> row(size_t(n) + 1);
    row[0] = 1;
    for (int i = 0; i < n / 2; ++i) {
        row[size_t(i) + 1] = row[size_t(i)] * (n - i) / (i + 1);
        if (row[size_t(i) + 1] > rescaleAbove) {
            for (int j = 0; j <= i + 1; ++j)
                row[size_t(j)] = std::ldexp(row[size_t(j)], -kRescaleBits);
        }
    }
    for (int i = n / 2 + 1; i <= n; ++i)
        row[size_t(i)] = row[size_t(n - i)];
    return row;
}

// A filter as the blur applies it: its taps and the tap that falls on the output sample.
struct LineFilter {
    const float* weights = nullptr;
    int size = 0;
    int centre = 0;
};

// Streams lines of `count` samples through one circular list per lane and writes each line's
// filtered samples over it. A lane is a line whose sample `index` is at(lane, index); all lanes
// advance together, so that the vertical pass reads the image row by row and the sums of
// several lanes are worked at once.
template <typename Sample>
class LaneFilter {
public:
    LaneFilter(const LineFilter& filter, CircularList<Sample>* lists) : filter_(filter), lists_(lists) {}

    template <typename At>
    void Filter(int count, int lanes, At at) const
    {
        const int ahead = filter_.size - 1 - filter_.centre;
        // Lists start alike, so that the lanes' windows split into stretches of the same lengths.
        for (int lane = 0; lane < lanes; ++lane)
            lists_[lane].Clear();
        // The window of output 0 without its newest position.
        for (int p = -filter_.centre; p < ahead; ++p) {
            for (int lane = 0; lane < lanes; ++lane)
                lists_[lane].PushBack(source(lane, p, count, at));
        }
        for (int i = 0; i < count; ++i) {
            for (int lane = 0; lane < lanes; ++lane)
                lists_[lane].PushBack(source(lane, i + ahead, count, at));
            int lane = 0;
            for (; lane + kGroup <= lanes; lane += kGroup)
                writeSums<kGroup>(lane, i, at);
            for (; lane < lanes; ++lane)
                writeSums<1>(lane, i, at);
        }
    }

private:
    // Independent sums in flight at once; each still adds its taps in order.
    static constexpr int kGroup = 8;

    // Position p of a line: mirrored about the line's end samples, then clamped for lines
    // shorter than the window. Positions past the end mirror onto samples that may already hold
    // output; their source values are still in the window, which reaches back `size` positions.
    template <typename At>
    Sample source(int lane, int p, int count, At at) const
    {
        if (p < count)
            return *at(lane, std::min(std::abs(p), count - 1));
        const int mirrored = std::max(2 * (count - 1) - p, 0);
        return lists_[lane].At(mirrored - (p - filter_.size));
    }

    // The weighted sums of lanes first .. first + Group - 1, limited to the sample range and
    // truncated, written to position i.
    template <int Group, typename At>
    void writeSums(int first, int i, At at) const
    {
        const CircularList<Sample>* lists = lists_ + first;
        std::array<const Sample*, Group> older;
        std::array<const Sample*, Group> newer;
        for (int g = 0; g < Group; ++g) {
            older[size_t(g)] = lists[g].Older().data();
            newer[size_t(g)] = lists[g].Newer().data();
        }
        const size_t olderCount = lists[0].Older().size();
        const size_t newerCount = size_t(filter_.size) - olderCount;
        const float* weights = filter_.weights;
        std::array<double, Group> sums{};
        // Unrolled, so that the sums stay in registers.
        for (size_t k = 0; k < olderCount; ++k) {
            const double w = weights[k];
#pragma GCC unroll 8
            for (size_t g = 0; g < size_t(Group); ++g)
                sums[g] += w * older[g][k];
        }
        weights += olderCount;
        for (size_t k = 0; k < newerCount; ++k) {
            const double w = weights[k];
#pragma GCC unroll 8
            for (size_t g = 0; g < size_t(Group); ++g)
                sums[g] += w * newer[g][k];
        }
        constexpr double kMax = std::numeric_limits<Sample>::max();
        for (int g = 0; g < Group; ++g)
            *at(first + g, i) = Sample(int32_t(std::clamp(sums[size_t(g)], 0.0, kMax)));
    }

    const LineFilter& filter_;
    CircularList<Sample>* const lists_;
};

template <typename Sample>
class GaussianPasses {
public:
    GaussianPasses(const LumakBlurImage& image, const LineFilter& filter)
        : image_(image), filter_(filter),
          stripPixels_(int(std::clamp<size_t>(kStripListSamples / (size_t(filter.size) * size_t(image.channels)), 1,
                                              kMaxStripPixels))),
          jobCount_(std::clamp(std::max(image.height, strips()), 1, LumakParallel::ThreadCount()))
    {
    }

    // Every job's lists and lane tables, before the image is touched. False when the lists
    // cannot be had; throws std::bad_alloc when the tables cannot.
    bool Allocate()
    {
        const size_t lanes = size_t(std::max(kRowsTogether, stripPixels_)) * size_t(image_.channels);
        jobs_.resize(size_t(jobCount_));
        for (Job& job : jobs_) {
            job.lists.resize(lanes);
            job.lineStarts.resize(lanes);
            job.offsets.resize(lanes);
            for (CircularList<Sample>& list : job.lists) {
                if (list.Alloc(filter_.size) != kLumakNoErr)
                    return false;
            }
        }
        return true;
    }

    void Run()
    {
        LumakParallel::For(jobCount_, [&](int job) { filterRows(jobs_[size_t(job)], job); });
        LumakParallel::For(jobCount_, [&](int job) { filterColumns(jobs_[size_t(job)], job); });
    }

private:
    // Rows filtered together by the horizontal pass, each channel of each row a lane.
    static constexpr int kRowsTogether = 8;

    struct Job {
        std::vector<CircularList<Sample>> lists;
        std::vector<Sample*> lineStarts; // horizontal pass: a lane's sample 0
        std::vector<size_t> offsets;     // vertical pass: a lane's place in every row
    };

    int strips() const { return (image_.width + stripPixels_ - 1) / stripPixels_; }

    void filterRows(Job& job, int index)
    {
        const LaneFilter<Sample> filter(filter_, job.lists.data());
        const size_t stride = size_t(image_.samplesPerPixel);
        const int end = share(image_.height, index + 1);
        for (int row = share(image_.height, index); row < end; row += kRowsTogether) {
            int lanes = 0;
            for (int r = row; r < std::min(row + kRowsTogether, end); ++r) {
                for (int c = 0; c < image_.channels; ++c)
                    job.lineStarts[size_t(lanes++)] = image_.Row<Sample>(r) + c;
            }
            filter.Filter(image_.width, lanes,
                          [&](int lane, int x) { return job.lineStarts[size_t(lane)] + size_t(x) * stride; });
        }
    }

    void filterColumns(Job& job, int index)
    {
        const LaneFilter<Sample> filter(filter_, job.lists.data());
        for (int strip = share(strips(), index); strip < share(strips(), index + 1); ++strip) {
            int lanes = 0;
            for (int x = strip * stripPixels_; x < std::min((strip + 1) * stripPixels_, image_.width); ++x) {
                for (int c = 0; c < image_.channels; ++c)
                    job.offsets[size_t(lanes++)] = size_t(x) * size_t(image_.samplesPerPixel) + size_t(c);
            }
            filter.Filter(image_.height, lanes,
                          [&](int lane, int y) { return image_.Row<Sample>(y) + job.offsets[size_t(lane)]; });
        }
    }

    // The first of `count` items that job `index` of jobCount_ takes.
    int share(int count, int index) const { return int(int64_t(count) * index / jobCount_); }

    const LumakBlurImage& image_;
    const LineFilter& filter_;
    const int stripPixels_;
    const int jobCount_;
    std::vector<Job> jobs_;
};

template <typename Sample>
int FilterImage(const LumakBlurImage& image, const LineFilter& filter)
{
    GaussianPasses<Sample> passes(image, filter);
    if (!passes.Allocate())
        return Fail(kLumakErrOutOfMemory);
    passes.Run();
    return kLumakNoErr;
}

template <typename Image>
int ApplyFilter(const float* weights, int size, Image* image)
{
    if (!weights || !image || size < 1 || size > kMaxFilterSize ||
        !std::all_of(weights, weights + size, [](float w) { return std::isfinite(w); }))
        return Fail(kLumakErrBadParameter);
    try {
        LumakBlurImage blurImage;
        if (const int taken = blurImage.Take(image); taken != kLumakNoErr)
            return taken;
        if (blurImage.bytesPerChannel != 1 && blurImage.bytesPerChannel != 2)
            return Fail(kLumakErrUnexpected);
        if (blurImage.width == 0 || blurImage.height == 0 || blurImage.channels == 0)
            return kLumakNoErr;
        const LineFilter filter{weights, size, size / 2};
        return blurImage.bytesPerChannel == 1 ? FilterImage<uint8_t>(blurImage, filter)
                                              : FilterImage<uint16_t>(blurImage, filter);
    } catch (const std::bad_alloc&) {
        return Fail(kLumakErrOutOfMemory);
    }
}

template <typename Image>
int BlurWithRadius(int radius, Image* image)
{
    if (!image || radius < 1 || radius > kMaxRadius)
        return Fail(kLumakErrBadParameter);
    float* filter = nullptr;
    int size = 0;
    if (const int made = LumakImageUtils::CreateSeparableGaussianFilter(radius, filter, size); made != kLumakNoErr)
        return made;
    const std::unique_ptr<float[]> owner(filter);
    return ApplyFilter(filter, size, image);
}

} // namespace

int LumakImageUtils::CreateSeparableGaussianFilter(int radius, float*& filter, int& size)
{
    filter = nullptr;
    size = 0;
    if (radius < 0 || radius > kMaxRadius)
        return Fail(kLumakErrBadParameter);
    const int taps = 2 * radius + 1;
    std::unique_ptr<float[]> weights(new (std::nothrow) float[size_t(taps)]);
    if (!weights)
        return Fail(kLumakErrOutOfMemory);
    std::vector<double> row;
    try {
        row = BinomialRow(taps - 1);
    } catch (const std::bad_alloc&) {
        return Fail(kLumakErrOutOfMemory);
    }
    double total = 0;
    for (const double coefficient : row)
        total += coefficient;
    constexpr int64_t kOne = int64_t(1) << kWeightBits;
    int64_t others = 0;
    for (int i = 0; i < taps; ++i) {
        if (i == radius)
            continue;
        const int64_t units = std::llround(row[size_t(i)] / total * double(kOne));
        weights[size_t(i)] = std::ldexp(float(units), -kWeightBits);
        others += units;
    }
    weights[size_t(radius)] = std::ldexp(float(kOne - others), -kWeightBits);
    filter = weights.release();
    size = taps;
    return kLumakNoErr;
}

int LumakImageUtils::GaussianBlur(int radius, LumakPSImageCache* cache)
{
    return BlurWithRadius(radius, cache);
}

int LumakImageUtils::GaussianBlur(int radius, LumakImageTile* tile)
{
    return BlurWithRadius(radius, tile);
}

int LumakImageUtils::GaussianBlur(const float* filter, int size, LumakPSImageCache* cache)
{
    return ApplyFilter(filter, size, cache);
}

int LumakImageUtils::GaussianBlur(const float* filter, int size, LumakImageTile* tile)
{
    return ApplyFilter(filter, size, tile);
}
