#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "engine/LumakImageUtils.h"
#include "shared/LumakResultCodes.h"

using ShapeBlurTable = LumakImageUtils::ShapeBlurTable;

ShapeBlurTable::ShapeBlurTable(int radius, int count)
{
    if (radius < 0 || count < 1)
        throw kLumakErrBadParameter;
    const int64_t size64 = 2 * int64_t(radius) + 1;
    const int64_t columnStride64 = (2 * int64_t(radius) + 4) & ~int64_t(3);
    const int64_t kernelStride64 = columnStride64 * size64;
    // The difference kernels reach one column beyond the kernel.
    if (kernelStride64 + columnStride64 > std::numeric_limits<int32_t>::max()
        || kernelStride64 * count > std::numeric_limits<int64_t>::max() / 8)
        throw kLumakErrBadParameter;
    this->radius = radius;
    this->count = count;
    size = int32_t(size64);
    columnStride = int32_t(columnStride64);
    kernelStride = int32_t(kernelStride64);
    // calloc hands out zeroed pages lazily, which keeps large tables cheap to make.
    rawBuffer = static_cast<float*>(std::calloc(std::size_t(kernelStride64 * count + 4), sizeof(float)));
    if (!rawBuffer)
        throw kLumakErrOutOfMemory;
    const auto address = reinterpret_cast<std::uintptr_t>(rawBuffer);
    data = reinterpret_cast<float*>((address + 15) & ~std::uintptr_t(15));
    try {
        spanWholeKernels();
    } catch (...) {
        std::free(rawBuffer);
        throw kLumakErrOutOfMemory;
    }
}

ShapeBlurTable::~ShapeBlurTable()
{
    std::free(rawBuffer);
    rawBuffer = nullptr;
    data = nullptr;
}

bool ShapeBlurTable::holds(int dx, int dy, int k) const
{
    return data && k >= 0 && k < count && dx >= -radius && dx <= radius && dy >= -radius
        && dy <= radius;
}

std::size_t ShapeBlurTable::index(int dx, int dy, int k) const
{
    return std::size_t(k) * kernelStride + std::size_t(dx + radius) * columnStride
        + std::size_t(dy + radius);
}

float ShapeBlurTable::GetValue(int dx, int dy, int k) const
{
    return holds(dx, dy, k) ? data[index(dx, dy, k)] : 0.0f;
}

void ShapeBlurTable::SetValue(float value, int dx, int dy, int k)
{
    if (!holds(dx, dy, k))
        return;
    data[index(dx, dy, k)] = value;
    // The spans and runs found by Normalize may no longer describe the kernel.
    spanWholeKernels();
}

void ShapeBlurTable::Normalize()
{
    largestWeight = 0;
    for (int k = 0; k < count; ++k) {
        float* kernel = data + std::size_t(k) * kernelStride;
        double sum = 0;
        for (int i = 0; i < kernelStride; ++i) {
            sum += kernel[i];
            if (kernel[i] > largestWeight)
                largestWeight = kernel[i];
        }
        if (sum > 0) {
            const auto divisor = float(sum);
            for (int i = 0; i < kernelStride; ++i)
                kernel[i] /= divisor;
            largestWeight = float(largestWeight / sum);
        } else {
            kernel[index(0, 0, 0)] = 1.0f;
            largestWeight = 1.0f;
        }
    }
    findSpans();
}

void ShapeBlurTable::spanWholeKernels()
{
    spans_.Clear();
    support_.Clear();
    for (int k = 0; k < count; ++k) {
        spans_.Add(0, kernelStride);
        spans_.EndKernel();
        support_.Add(0, kernelStride);
        support_.EndKernel();
    }
    for (auto& slides : slides_) {
        slides.Clear();
        for (int k = 0; k < count; ++k)
            slides.EndKernel(0);
    }
    runs_.clear();
    runStart_.assign(std::size_t(count) + 1, 0);
    plateau_.assign(std::size_t(count), 0.0f);
}

namespace {

constexpr int kShortestRun = 8;
// A cell of the difference kernel costs more than one of the kernel (double precision, one cell
// per vector), and each run of pixels starts with one whole kernel; below this share of the
// kernel's cells stepping pays.
constexpr int kSlideShare = 4;

int RoundDown4(int value) { return value & ~3; }
int RoundUp4(int value) { return (value + 3) & ~3; }

} // namespace

// Cells outside a kernel's support are exact zeros, so the weighted sums may skip them: each
// column contributes the rows from its first to its last non-zero cell, widened to whole groups
// of 4, and spans that meet are joined. The inside of a flat iris holds one weight, the plateau;
// a long run of it in a column becomes a plateau run, which a running sum covers at the cost of
// one subtraction, and only the rows around it stay spans.
void ShapeBlurTable::findSpans()
{
    spans_.Clear();
    support_.Clear();
    for (auto& slides : slides_)
        slides.Clear();
    runs_.clear();
    runStart_.assign(1, 0);
    plateau_.assign(std::size_t(count), 0.0f);
    for (int k = 0; k < count; ++k) {
        const float* kernel = Kernel(k);
        plateau_[k] = *std::max_element(kernel, kernel + kernelStride);
        for (int column = 0; column < size; ++column)
            addColumn(k, column);
        spans_.EndKernel();
        support_.EndKernel();
        runStart_.push_back(int(runs_.size()));
        addSlides(k, kRight);
        addSlides(k, kDown);
    }
}

void ShapeBlurTable::addColumn(int k, int column)
{
    const float* cells = Kernel(k) + std::size_t(column) * columnStride;
    int first = 0;
    while (first < size && cells[first] == 0.0f)
        ++first;
    if (first == size)
        return;
    int last = size - 1;
    while (cells[last] == 0.0f)
        --last;
    const int offset = column * columnStride;
    support_.Add(offset + RoundDown4(first), RoundUp4(last + 1) - RoundDown4(first));
    // The longest run of plateau cells, trimmed to whole groups of 4.
    int runBegin = 0, runEnd = 0;
    for (int row = first; row <= last;) {
        int end = row;
        while (end <= last && cells[end] == plateau_[k])
            ++end;
        if (end - row > runEnd - runBegin) {
            runBegin = row;
            runEnd = end;
        }
        row = end == row ? row + 1 : end;
    }
    runBegin = RoundUp4(runBegin);
    runEnd = RoundDown4(runEnd);
    if (runEnd - runBegin < kShortestRun) {
        spans_.Add(offset + RoundDown4(first), RoundUp4(last + 1) - RoundDown4(first));
        return;
    }
    runs_.push_back(PlateauRun{column, runBegin, runEnd});
    spans_.Add(offset + RoundDown4(first), runBegin - RoundDown4(first));
    spans_.Add(offset + runEnd, RoundUp4(last + 1) - runEnd);
}

float ShapeBlurTable::cell(int k, int column, int row) const
{
    const bool inside = column >= 0 && column < size && row >= 0 && row < size;
    return inside ? Kernel(k)[std::size_t(column) * columnStride + row] : 0.0f;
}

// Inside an iris neighbouring cells mostly hold the same weight, so the difference kernels are
// non-zero only about the rim. Their weights are exact: the difference of two floats in double.
void ShapeBlurTable::addSlides(int k, Step step)
{
    const int columnShift = step == kRight ? 1 : 0;
    const int rowShift = 1 - columnShift;
    for (int column = 0; column < size + columnShift; ++column)
        for (int row = 0; row < size + rowShift; ++row) {
            const double difference = double(cell(k, column - columnShift, row - rowShift))
                - double(cell(k, column, row));
            if (difference != 0.0)
                slides_[step].Add(column * columnStride + row, difference);
        }
    slides_[step].EndKernel(std::size_t(support_.Cells(k) / kSlideShare));
}

void ShapeBlurTable::CellList::Clear()
{
    offsets_.clear();
    weights_.clear();
    floatWeights_.clear();
    magnitudes_.clear();
    start_.assign(1, 0);
}

void ShapeBlurTable::CellList::Add(int32_t offset, double weight)
{
    offsets_.push_back(offset);
    weights_.push_back(weight);
    floatWeights_.push_back(float(weight));
}

void ShapeBlurTable::CellList::EndKernel(std::size_t most)
{
    while ((weights_.size() - start_.back()) % 4 != 0)
        Add(0, 0.0);
    if (weights_.size() - start_.back() > most) {
        offsets_.resize(start_.back());
        weights_.resize(start_.back());
        floatWeights_.resize(start_.back());
    }
    double magnitude = 0;
    for (std::size_t n = start_.back(); n < weights_.size(); ++n)
        magnitude += std::abs(weights_[n]);
    magnitudes_.push_back(magnitude);
    start_.push_back(weights_.size());
}

int ShapeBlurTable::SpanList::Cells(int k) const
{
    int cells = 0;
    for (int s = start_[k]; s < start_[k + 1]; ++s)
        cells += spans_[s].length;
    return cells;
}

void ShapeBlurTable::SpanList::Add(int offset, int length)
{
    if (length <= 0)
        return;
    const bool kernelHasSpans = int(spans_.size()) > start_.back();
    LumakDspLib::Span* previous = kernelHasSpans ? &spans_.back() : nullptr;
    if (previous && previous->offset + previous->length == offset)
        previous->length += length;
    else
        spans_.push_back(LumakDspLib::Span{offset, length});
}
