#include "host/ColorLattices.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int kNodes = 6;       // per axis
constexpr int kNodeStep = 51;   // component value between two nodes

// The lattices come from a small printing model: inks that are not pure (each lets through a
// share of every primary), a black ink that lets nothing through, and separations that lay a
// rich black. Its constants are estimates, except the ones derived below from the colours the
// host is known to give: three solid inks overprinted are RGB 33, 24, 32; RGB black separates as
// CMYK 88, 121, 124, 0 and RGB red as 255, 23, 0, 255 (255 is no ink).
constexpr double kFull = 255.0;
constexpr double kOverprintRgb[3] = {33 / kFull, 24 / kFull, 32 / kFull};

using Transmittance = std::array<std::array<double, 3>, 3>; // [ink C, M, Y][primary R, G, B]

// Estimated shares of light a solid ink lets through; each ink's own primary follows from the
// overprint of the three.
constexpr Transmittance MakeInkTransmittance()
{
    Transmittance t = {{{0, 0.58, 0.95}, {0.93, 0, 0.65}, {0.98, 0.90, 0}}};
    for (int primary = 0; primary < 3; ++primary) {
        double others = 1;
        for (int ink = 0; ink < 3; ++ink)
            if (ink != primary)
                others *= t[ink][primary];
        t[primary][primary] = kOverprintRgb[primary] / others;
    }
    return t;
}

constexpr Transmittance kInkTransmittance = MakeInkTransmittance();

// Separation: ink = gain x (1 - primary) - removal x black, black = the smallest of (1 - primary).
// Magenta's gain keeps red from carrying a full magenta; the removals make the rich black.
constexpr double kSeparationGain[3] = {1.0, 232 / kFull, 1.0};
constexpr double kRichBlackInk[3] = {167 / kFull, 134 / kFull, 131 / kFull};

constexpr uint8_t ToByte(double share) { return static_cast<uint8_t>(share * kFull + 0.5); }
constexpr uint8_t InkToChannel(double ink) { return static_cast<uint8_t>(255 - ToByte(ink)); }
// The ink amount of a node of an axis whose last node is no ink.
constexpr double InkOfNode(int node) { return double(kNodes - 1 - node) / (kNodes - 1); }

using Cmyk2RgbLattice = std::array<std::array<uint8_t, 3>, kNodes * kNodes * kNodes * kNodes>;
using Rgb2CmykLattice = std::array<std::array<uint8_t, 4>, kNodes * kNodes * kNodes>;

constexpr std::array<uint8_t, 3> PrintedRgb(const std::array<double, 3>& inks, double black)
{
    std::array<uint8_t, 3> rgb{};
    for (int primary = 0; primary < 3; ++primary) {
        double light = 1 - black;
        for (int ink = 0; ink < 3; ++ink)
            light *= 1 - inks[ink] * (1 - kInkTransmittance[ink][primary]);
        rgb[primary] = ToByte(light);
    }
    return rgb;
}

constexpr std::array<uint8_t, 4> Separated(const std::array<double, 3>& naive)
{
    const double black = std::min({naive[0], naive[1], naive[2]});
    std::array<uint8_t, 4> cmyk{};
    for (int ink = 0; ink < 3; ++ink) {
        const double removal = kSeparationGain[ink] - kRichBlackInk[ink];
        cmyk[ink] = InkToChannel(kSeparationGain[ink] * naive[ink] - removal * black);
    }
    cmyk[3] = InkToChannel(black);
    return cmyk;
}

constexpr Cmyk2RgbLattice MakeCmyk2Rgb()
{
    Cmyk2RgbLattice lattice{};
    for (int c = 0; c < kNodes; ++c)
        for (int m = 0; m < kNodes; ++m)
            for (int y = 0; y < kNodes; ++y)
                for (int k = 0; k < kNodes; ++k)
                    lattice[((c * kNodes + m) * kNodes + y) * kNodes + k] =
                        PrintedRgb({InkOfNode(c), InkOfNode(m), InkOfNode(y)}, InkOfNode(k));
    return lattice;
}

constexpr Rgb2CmykLattice MakeRgb2Cmyk()
{
    Rgb2CmykLattice lattice{};
    for (int r = 0; r < kNodes; ++r)
        for (int g = 0; g < kNodes; ++g)
            for (int b = 0; b < kNodes; ++b)
                lattice[(r * kNodes + g) * kNodes + b] =
                    Separated({InkOfNode(r), InkOfNode(g), InkOfNode(b)});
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
