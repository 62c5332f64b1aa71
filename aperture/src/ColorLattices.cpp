#include "aperture/ColorLattices.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int kNodes = 6;       // per axis
constexpr int kNodeStep = 51;   // component value between two nodes

// The lattices are made from the device model of unprinted paper and pure inks: an RGB component
// is the share of light its ink lets through, scaled by what the black ink lets through.
constexpr uint8_t Scaled(int value, int by) { return static_cast<uint8_t>((value * by + 127) / 255); }

using Cmyk2RgbLattice = std::array<std::array<uint8_t, 3>, kNodes * kNodes * kNodes * kNodes>;
using Rgb2CmykLattice = std::array<std::array<uint8_t, 4>, kNodes * kNodes * kNodes>;

constexpr Cmyk2RgbLattice MakeCmyk2Rgb()
{
    Cmyk2RgbLattice lattice{};
    for (int c = 0; c < kNodes; ++c)
        for (int m = 0; m < kNodes; ++m)
            for (int y = 0; y < kNodes; ++y)
                for (int k = 0; k < kNodes; ++k) {
                    const int black = k * kNodeStep;
                    lattice[((c * kNodes + m) * kNodes + y) * kNodes + k] = {
                        Scaled(c * kNodeStep, black), Scaled(m * kNodeStep, black), Scaled(y * kNodeStep, black)};
                }
    return lattice;
}

constexpr Rgb2CmykLattice MakeRgb2Cmyk()
{
    Rgb2CmykLattice lattice{};
    for (int r = 0; r < kNodes; ++r)
        for (int g = 0; g < kNodes; ++g)
            for (int b = 0; b < kNodes; ++b) {
                const int black = std::max({r, g, b}) * kNodeStep;
                const auto ink = [black](int node) {
                    return black == 0 ? uint8_t{255}
                                      : static_cast<uint8_t>((node * kNodeStep * 255 + black / 2) / black);
                };
                lattice[(r * kNodes + g) * kNodes + b] = {ink(r), ink(g), ink(b), static_cast<uint8_t>(black)};
            }
    return lattice;
}

constexpr Cmyk2RgbLattice gCmyk2Rgb = MakeCmyk2Rgb();
constexpr Rgb2CmykLattice gRgb2Cmyk = MakeRgb2Cmyk();

// The two nodes around a component value and their weights, which add up to kNodeStep.
struct AxisPosition {
    int node;
    int weights[2];
};

AxisPosition Locate(uint8_t value)
{
    if (value == 255)
        return {kNodes - 2, {0, kNodeStep}};
    const int remainder = value % kNodeStep;
    return {value / kNodeStep, {kNodeStep - remainder, remainder}};
}

// Sums node value times the product of its weights over the 2^N neighbouring nodes of the lattice
// and divides by kNodeStep^N.
template <size_t N, size_t Outputs, size_t Size>
std::array<uint8_t, Outputs> Interpolate(const std::array<std::array<uint8_t, Outputs>, Size>& lattice,
                                         const std::array<uint8_t, N>& input)
{
    std::array<AxisPosition, N> axes{};
    for (size_t i = 0; i < N; ++i)
        axes[i] = Locate(input[i]);
    std::array<int64_t, Outputs> sums{};
    for (unsigned corner = 0; corner < (1u << N); ++corner) {
        size_t index = 0;
        int64_t weight = 1;
        for (size_t i = 0; i < N; ++i) {
            const unsigned step = (corner >> (N - 1 - i)) & 1u;
            index = index * kNodes + static_cast<size_t>(axes[i].node) + step;
            weight *= axes[i].weights[step];
        }
        for (size_t out = 0; out < Outputs; ++out)
            sums[out] += lattice[index][out] * weight;
    }
    int64_t divisor = 1;
    for (size_t i = 0; i < N; ++i)
        divisor *= kNodeStep;
    std::array<uint8_t, Outputs> result{};
    for (size_t out = 0; out < Outputs; ++out)
        result[out] = static_cast<uint8_t>(sums[out] / divisor);
    return result;
}

} // namespace

std::array<uint8_t, 3> CMYK2Long(uint8_t cyan, uint8_t magenta, uint8_t yellow, uint8_t black)
{
    return Interpolate<4>(gCmyk2Rgb, std::array<uint8_t, 4>{cyan, magenta, yellow, black});
}

std::array<uint8_t, 4> RGB2CMYK(uint8_t red, uint8_t green, uint8_t blue)
{
    return Interpolate<3>(gRgb2Cmyk, std::array<uint8_t, 3>{red, green, blue});
}
