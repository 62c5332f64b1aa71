// The lens blur over the whole 6000 x 4000 test image, as the final render computes it: every
// 256 x 256 segment blurred with ShapeBlur, segments spread over all threads. Prints the time
// of the blur (the kernel table included) for the peer comparison.
//
// Usage: bench_lensblur_image [radius [threads]]  (radius 90, threads 0 = one per processor)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "TestImage.h"
#include "engine/LumakImageUtils.h"
#include "engine/LumakParallel.h"
#include "shared/LumakImageTile.h"

namespace {

constexpr int kPlanes = 3;
constexpr int kSegment = LumakImageTile::kBandRows;

std::unique_ptr<LumakImageTile> MakeTile(bool fill)
{
    auto tile = std::make_unique<LumakImageTile>();
    tile->scene = LumakScene(0.0f, 0.0f, float(kTestImageWidth), float(kTestImageHeight));
    if (tile->alloc(1, kPlanes) != 0)
        return nullptr;
    for (int y = 0; fill && y < kTestImageHeight; ++y)
        TestImageRow(tile->bits(y), y, kPlanes);
    return tile;
}

// Blurs one segment with a mask of 255 everywhere (a null mask); false on failure.
bool BlurSegment(const LumakImageUtils::ShapeBlurTable& table, LumakImageTile& source,
                 LumakImageTile& target, int segmentRow, int segmentColumn)
{
    const int top = segmentRow * kSegment, left = segmentColumn * kSegment;
    const Rect16 src{0, 0, int16_t(kTestImageHeight), int16_t(kTestImageWidth)};
    const Rect16 dst{int16_t(top), int16_t(left), int16_t(std::min(top + kSegment, kTestImageHeight)),
                     int16_t(std::min(left + kSegment, kTestImageWidth))};
    uint8_t* out = target.bits(top) + std::size_t(left) * kPlanes;
    return LumakImageUtils::ShapeBlur(&table, src, &source, dst, std::size_t(target.rowBytes), out, 0,
                                      nullptr, 0.0f, nullptr, nullptr) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const double radius = argc > 1 ? std::atof(argv[1]) : 90.0;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 0;
    if (!(radius >= 0 && radius <= 1000) || threads < 0 || threads > 1024) {
        std::fprintf(stderr, "usage: %s [radius 0..1000 [threads 0..1024]]\n", argv[0]);
        return 2;
    }
    LumakParallel::SetThreadLimit(threads);
    const auto source = MakeTile(true);
    const auto target = MakeTile(false);
    if (!source || !target) {
        std::fprintf(stderr, "cannot allocate the images\n");
        return 1;
    }
    const int rows = (kTestImageHeight + kSegment - 1) / kSegment;
    const int columns = (kTestImageWidth + kSegment - 1) / kSegment;
    const auto start = std::chrono::steady_clock::now();
    const std::unique_ptr<LumakImageUtils::ShapeBlurTable> table(
        LumakImageUtils::CreateShapeBlurTable(radius, true, 6, 0, 0, 0));
    if (!table) {
        std::fprintf(stderr, "cannot make the kernel table\n");
        return 1;
    }
    std::vector<char> failed(std::size_t(rows) * columns, 0);
    LumakParallel::For(rows * columns, [&](int i) {
        failed[i] = !BlurSegment(*table, *source, *target, i / columns, i % columns);
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (char f : failed)
        if (f) {
            std::fprintf(stderr, "a segment failed\n");
            return 1;
        }
    std::printf("ShapeBlur radius %.1f threads %d seconds %.3f\n", radius,
                LumakParallel::ThreadCount(), seconds);
    return 0;
}
