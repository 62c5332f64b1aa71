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
    if (kernelStride64 > std::numeric_limits<int32_t>::max()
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
    spans_.assign(std::size_t(count), LumakDspLib::Span{0, kernelStride});
    spanStart_.resize(std::size_t(count) + 1);
    for (int k = 0; k <= count; ++k)
        spanStart_[k] = k;
    runs_.clear();
    runStart_.assign(std::size_t(count) + 1, 0);
    plateau_.assign(std::size_t(count), 0.0f);
}

namespace {

constexpr int kShortestRun = 8;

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
    spans_.clear();
    spanStart_.assign(1, 0);
    runs_.clear();
    runStart_.assign(1, 0);
    plateau_.assign(std::size_t(count), 0.0f);
    for (int k = 0; k < count; ++k) {
        const float* kernel = Kernel(k);
        plateau_[k] = *std::max_element(kernel, kernel + kernelStride);
        for (int column = 0; column < size; ++column)
            addColumn(column, plateau_[k]);
        spanStart_.push_back(int(spans_.size()));
        runStart_.push_back(int(runs_.size()));
    }
}

void ShapeBlurTable::addColumn(int column, float plateau)
{
    const int k = int(spanStart_.size()) - 1;
    const float* cells = Kernel(k) + std::size_t(column) * columnStride;
    int first = 0;
    while (first < size && cells[first] == 0.0f)
        ++first;
    if (first == size)
        return;
    int last = size - 1;
    while (cells[last] == 0.0f)
        --last;
    // The longest run of plateau cells, trimmed to whole groups of 4.
    int runBegin = 0, runEnd = 0;
    for (int row = first; row <= last;) {
        int end = row;
        while (end <= last && cells[end] == plateau)
            ++end;
        if (end - row > runEnd - runBegin) {
            runBegin = row;
            runEnd = end;
        }
        row = end == row ? row + 1 : end;
    }
    runBegin = RoundUp4(runBegin);
    runEnd = RoundDown4(runEnd);
    const int offset = column * columnStride;
    if (runEnd - runBegin < kShortestRun) {
        addSpan(offset + RoundDown4(first), RoundUp4(last + 1) - RoundDown4(first));
        return;
    }
    runs_.push_back(PlateauRun{column, runBegin, runEnd});
    addSpan(offset + RoundDown4(first), runBegin - RoundDown4(first));
    addSpan(offset + runEnd, RoundUp4(last + 1) - runEnd);
}

void ShapeBlurTable::addSpan(int offset, int length)
{
    if (length <= 0)
        return;
    const bool kernelHasSpans = int(spans_.size()) > spanStart_.back();
    LumakDspLib::Span* previous = kernelHasSpans ? &spans_.back() : nullptr;
    if (previous && previous->offset + previous->length == offset)
        previous->length += length;
    else
        spans_.push_back(LumakDspLib::Span{offset, length});
}
