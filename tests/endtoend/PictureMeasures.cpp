/*
 * Reduces 8-bit pictures to numbers that a test can hold against a threshold, and scales or trims
 * pictures so that they can be compared. Pixel turns a coordinate into an address without a bounds
 * check, so the loops around it must keep to the picture. Black serves both the dark share and the
 * trimming of a frame, and ShiftedDifference is the score that VerticalShift minimises. No state
 * is kept between calls.
 */
#include "PictureMeasures.h"

#include <algorithm>
#include <cstdlib>

namespace kvtest {
namespace {

// An x equal to the width is allowed as an end pointer: WithoutBlackFrame uses it to close a range
// of samples.
const uint8_t* Pixel(const plat::RasterImage& picture, int x, int y)
{
    return picture.samples.data() + size_t(y) * picture.RowBytes() + size_t(x) * size_t(picture.channels);
}

// Reads three channels, so a picture needs at least that many. (15, 15, 15) is black, (16, 0, 0)
// is not.
bool Black(const plat::RasterImage& picture, int x, int y)
{
    const uint8_t* pixel = Pixel(picture, x, y);
    return pixel[0] < 16 && pixel[1] < 16 && pixel[2] < 16;
}

// The mean absolute difference per sample of the rows of `after` and those `shift` rows lower in
// `before`, over the rows both pictures hold.
double ShiftedDifference(const plat::RasterImage& before, const plat::RasterImage& after, int shift)
{
    const int height = int(before.height);
    // These bounds keep both y and y + shift inside the picture. With 100 rows, a shift of 30
    // compares rows 0-69 of `after` with 30-99 of `before`; a shift of -30 compares rows 30-99
    // with 0-69.
    const int first = std::max(0, -shift);
    const int end = std::min(height, height - shift);
    const size_t rowBytes = before.RowBytes();
    double total = 0;
    for (int y = first; y < end; ++y) {
        const uint8_t* seen = Pixel(after, 0, y);
        const uint8_t* was = Pixel(before, 0, y + shift);
        for (size_t i = 0; i < rowBytes; ++i)
            total += std::abs(int(seen[i]) - int(was[i]));
    }
    // Dividing by the samples compared makes shifts with different overlaps comparable. At least
    // one row must be shared, which the caller's limit on the shift ensures.
    return total / double(size_t(end - first) * rowBytes);
}

} // namespace

double DarkFraction(const plat::RasterImage& picture)
{
    const int width = int(picture.width);
    const int height = int(picture.height);
    long dark = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dark += Black(picture, x, y) ? 1 : 0;
    // A picture with no pixels counts as wholly dark, which also avoids dividing by zero.
    return width * height > 0 ? double(dark) / double(width * height) : 1.0;
}

double MeanDifference(const plat::RasterImage& a, const plat::RasterImage& b)
{
    // 255 is the largest difference two 8-bit samples can have, so unlike or empty pictures fail
    // any lower tolerance.
    if (a.width != b.width || a.height != b.height || a.channels != b.channels || a.samples.empty())
        return 255.0;
    double total = 0;
    for (size_t i = 0; i < a.samples.size(); ++i)
        total += std::abs(int(a.samples[i]) - int(b.samples[i]));
    return total / double(a.samples.size());
}

MeanColour MeanColourOf(const plat::RasterImage& picture)
{
    MeanColour mean;
    const double pixels = double(picture.width) * double(picture.height);
    // The bound is written as i + 2 because subtracting 2 from the size would wrap round for an
    // empty picture. Stepping by the channel count passes over samples beyond the third.
    for (size_t i = 0; i + 2 < picture.samples.size(); i += size_t(picture.channels)) {
        mean.red += picture.samples[i];
        mean.green += picture.samples[i + 1];
        mean.blue += picture.samples[i + 2];
    }
    if (pixels > 0) {
        mean.red /= pixels;
        mean.green /= pixels;
        mean.blue /= pixels;
    }
    return mean;
}

double Sharpness(const plat::RasterImage& picture, int x, int y, int radius)
{
    // The square is clipped to the picture, so a point near an edge is measured over fewer pixels.
    const int left = std::max(0, x - radius);
    const int top = std::max(0, y - radius);
    const int right = std::min(int(picture.width) - 1, x + radius);
    const int bottom = std::min(int(picture.height) - 1, y + radius);
    double total = 0;
    long count = 0;
    // The last row and column serve only as neighbours. Radius 1 around (5, 5) gives bounds 4 to
    // 6, so the pixels at 4 and 5 each way are measured: 4 pixels, 12 counts. Each count adds two
    // differences, so the result can exceed 255.
    for (int row = top; row < bottom; ++row) {
        for (int column = left; column < right; ++column) {
            const uint8_t* here = Pixel(picture, column, row);
            const uint8_t* across = Pixel(picture, column + 1, row);
            const uint8_t* below = Pixel(picture, column, row + 1);
            for (int channel = 0; channel < 3; ++channel, ++count)
                total += std::abs(here[channel] - across[channel]) + std::abs(here[channel] - below[channel]);
        }
    }
    return count > 0 ? total / double(count) : 0.0;
}

int VerticalShift(const plat::RasterImage& before, const plat::RasterImage& after)
{
    if (before.width != after.width || before.height != after.height || before.channels != after.channels ||
        before.samples.empty())
        return 0;
    const int largest = int(before.height) * 3 / 4;
    int best = 0;
    // Starting from no shift and replacing it only on a strictly smaller difference makes a plain
    // or unmoved picture answer 0.
    double bestDifference = ShiftedDifference(before, after, 0);
    for (int shift = -largest; shift <= largest; ++shift) {
        const double difference = ShiftedDifference(before, after, shift);
        if (difference < bestDifference) {
            best = shift;
            bestDifference = difference;
        }
    }
    return best;
}

plat::RasterImage Resized(const plat::RasterImage& picture, int width, int height)
{
    plat::RasterImage resized = picture;
    resized.width = uint32_t(width);
    resized.height = uint32_t(height);
    // The new width must be set before this line, since the buffer is sized from RowBytes().
    resized.samples.assign(resized.RowBytes() * size_t(height), 0);
    const int channels = picture.channels;
    for (int y = 0; y < height; ++y) {
        // Integer bounds share out the source rows without gaps or overlaps when shrinking: 10
        // rows to 4 gives 0-1, 2-4, 5-6 and 7-9. When enlarging, the max keeps one row in each
        // area, so the divisor below is never 0.
        const int top = y * int(picture.height) / height;
        const int bottom = std::max(top + 1, (y + 1) * int(picture.height) / height);
        for (int x = 0; x < width; ++x) {
            const int left = x * int(picture.width) / width;
            const int right = std::max(left + 1, (x + 1) * int(picture.width) / width);
            uint8_t* to = resized.samples.data() + size_t(y) * resized.RowBytes() + size_t(x) * size_t(channels);
            for (int channel = 0; channel < channels; ++channel) {
                long total = 0;
                for (int row = top; row < bottom; ++row)
                    for (int column = left; column < right; ++column)
                        total += Pixel(picture, column, row)[channel];
                to[channel] = uint8_t(total / ((bottom - top) * (right - left)));
            }
        }
    }
    return resized;
}

plat::RasterImage WithoutBlackFrame(const plat::RasterImage& picture)
{
    const int width = int(picture.width);
    const int height = int(picture.height);
    auto columnBlack = [&](int x) {
        for (int y = 0; y < height; ++y)
            if (!Black(picture, x, y))
                return false;
        return true;
    };
    auto rowBlack = [&](int y) {
        for (int x = 0; x < width; ++x)
            if (!Black(picture, x, y))
                return false;
        return true;
    };
    // The bounds are half-open and move inwards only until the first line that is not black, so
    // black lines inside the content stay. A wholly black picture ends with width and height 0 and
    // no samples.
    int left = 0, right = width, top = 0, bottom = height;
    while (left < right && columnBlack(left))
        ++left;
    while (right > left && columnBlack(right - 1))
        --right;
    while (top < bottom && rowBlack(top))
        ++top;
    while (bottom > top && rowBlack(bottom - 1))
        --bottom;
    plat::RasterImage inner = picture;
    inner.width = uint32_t(right - left);
    inner.height = uint32_t(bottom - top);
    inner.samples.clear();
    for (int y = top; y < bottom; ++y)
        inner.samples.insert(inner.samples.end(), Pixel(picture, left, y), Pixel(picture, right, y));
    return inner;
}

} // namespace kvtest
