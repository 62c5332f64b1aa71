#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/LumakImageUtils.h"
#include "engine/LumakParallel.h"

using ShapeBlurTable = LumakImageUtils::ShapeBlurTable;

namespace {

// Beyond this the kernel grid could not be addressed by a 16-bit rectangle anyway.
constexpr double kMaxRadius = 16383.0;
constexpr int kKernelCount = 256;

// The iris: blade sectors of half-angle h around axes at theta0 + 2jh, each closed by an arc of
// a circle of radius rhoC centred at distance c on the sector's axis.
struct IrisShape {
    int blades = 3;
    int curvature = 100;
    double theta0 = 0;
    double h = 0;
    double kappa = 1;
};

// Where the weight of a cell comes from: the side circle, and how brightness varies across it.
struct KernelGeometry {
    double rho = 0;
    double rhoC = 0;
    double c = 0;
    double slope = 0;
    double offset = 0;
};

IrisShape MakeIris(int blades, int curvature, int rotation)
{
    IrisShape iris;
    // Beyond ±100 the side circle would be smaller than half a side: no real centre exists.
    iris.curvature = std::clamp(curvature, -100, 100);
    iris.blades = blades;
    if (blades < 3) {
        iris.blades = 3;
        iris.curvature = 100;
        rotation += 90;
    } else if (blades == 4) {
        rotation += 45;
    } else if (blades % 2 == 1) {
        rotation += 90;
    }
    iris.theta0 = rotation * std::numbers::pi / 180.0;
    iris.h = std::numbers::pi / iris.blades;
    iris.kappa = iris.curvature == 0 ? 1000.0 : std::fabs(100.0 / iris.curvature);
    return iris;
}

KernelGeometry MakeGeometry(const IrisShape& iris, double rho, int quality)
{
    KernelGeometry g;
    g.rho = rho;
    g.rhoC = iris.kappa * rho;
    const double a = rho * std::cos(iris.h);
    const double s = rho * std::sin(iris.h);
    double e;
    if (iris.curvature >= 0) {
        g.c = a - std::sqrt(std::max(0.0, g.rhoC * g.rhoC - s * s));
        e = g.c + g.rhoC;
    } else {
        g.rhoC = g.rhoC * s / a;
        g.c = a + std::sqrt(std::max(0.0, g.rhoC * g.rhoC - s * s));
        e = g.c - g.rhoC;
    }
    const double E = e + 1;
    if (quality > 0) {
        g.slope = 100.0 / (E * quality);
    } else if (quality < 0) {
        g.slope = (-2.0 * quality / 100.0) / E;
        g.offset = 1.0 + 2.0 * quality / 100.0;
    }
    return g;
}

// Distance of the offset from the side circle's centre of its blade sector.
double SideCircleDistance(const IrisShape& iris, const KernelGeometry& g, int dx, int dy, double d)
{
    double along = 0, across = 0;
    if (dx != 0 || dy != 0) {
        const double phi = std::atan2(double(dy), double(dx)) - iris.theta0;
        const double j = phi >= 0 ? std::trunc((phi + iris.h) / (2 * iris.h))
                                  : std::trunc((phi - iris.h) / (2 * iris.h));
        const double psi = phi - 2 * j * iris.h;
        along = d * std::cos(psi);
        across = d * std::sin(psi);
    }
    return std::sqrt((along - g.c) * (along - g.c) + across * across);
}

double CellWeight(const IrisShape& iris, const KernelGeometry& g, int quality, double q)
{
    double coverage, weight = 1.0;
    if (iris.curvature >= 0) {
        coverage = q <= g.rhoC ? 1.0 : (q <= g.rhoC + 1 ? 1 + g.rhoC - q : 0.0);
        if (quality > 0)
            weight = (1 + g.rhoC - q) * g.slope;
        else if (quality < 0)
            weight = (g.c + q) * g.slope + g.offset;
    } else {
        coverage = q < g.rhoC ? 0.0 : (q < g.rhoC + 1 ? q - g.rhoC : 1.0);
        if (quality > 0)
            weight = (q - g.rhoC) * g.slope;
        else if (quality < 0)
            weight = (g.c - q) * g.slope + g.offset;
    }
    if (quality != 0)
        weight = std::clamp(weight, 0.0, 1.0);
    return coverage * weight;
}

void DrawKernel(ShapeBlurTable& table, int k, const IrisShape& iris, double rho, int quality)
{
    // Cells are written directly: kernels are drawn in parallel, and SetValue also resets the
    // table's spans, which Normalize finds afterwards anyway.
    const int n = table.radius;
    float* kernel = table.data + std::size_t(k) * table.kernelStride;
    if (rho <= 0) {
        kernel[std::size_t(n) * table.columnStride + std::size_t(n)] = 1.0f;
        return;
    }
    const KernelGeometry g = MakeGeometry(iris, rho, quality);
    for (int dx = -n; dx <= n; ++dx) {
        for (int dy = -n; dy <= n; ++dy) {
            const double d = std::sqrt(double(dx * dx + dy * dy));
            if (d > rho + 1)
                continue;
            const double q = SideCircleDistance(iris, g, dx, dy, d);
            kernel[std::size_t(dx + n) * table.columnStride + std::size_t(dy + n)] =
                float(CellWeight(iris, g, quality, q));
        }
    }
}

} // namespace

ShapeBlurTable* LumakImageUtils::CreateShapeBlurTable(double radius, bool multi, int blades,
                                                      int curvature, int rotation, int quality)
{
    if (!(radius <= kMaxRadius)) // also refuses NaN
        return nullptr;
    radius = std::max(radius, 0.0);
    const int n = int(std::ceil(radius) + 0.5);
    const int count = multi ? kKernelCount : 1;
    try {
        auto table = std::make_unique<ShapeBlurTable>(n, count);
        const IrisShape iris = MakeIris(blades, curvature, rotation);
        // Kernels are drawn apart from each other; a large table's take a worker long alone.
        LumakParallel::For(count, [&](int k) {
            const double rho = multi ? k * radius / (kKernelCount - 1) : radius;
            DrawKernel(*table, k, iris, rho, quality);
        });
        table->Normalize();
        return table.release();
    } catch (...) { // the integer codes of the table, or memory for its runs
        return nullptr;
    }
}
