// The box and radial blurs of the second blur mode over the whole 6000 x 4000 test image, with
// the settings the parameter model uses for it (box radius 105; zoom 0.05 with 4 samples about
// the centre). Prints the time of the blur alone for the peer comparison; "ppm" writes the test
// image for peers that read files.
//
// Usage: bench_blur_image box [threads [radius]]
//        bench_blur_image radial [threads]
//        bench_blur_image ppm <path>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "TestImage.h"
#include "engine/LumakImageUtils.h"
#include "engine/LumakParallel.h"
#include "shared/LumakPSImageCache.h"

namespace {

constexpr int kPlanes = 3;

std::unique_ptr<LumakPSImageCache> MakeImage()
{
    auto cache = std::make_unique<LumakPSImageCache>(1, false);
    if (cache->Create(3, kTestImageWidth, kTestImageHeight, 1, kPlanes, 0, 0, 0) != 0)
        return nullptr;
    for (int y = 0; y < kTestImageHeight; ++y) {
        uint8_t* row = cache->GetData(y);
        for (int x = 0; x < kTestImageWidth; ++x)
            for (int c = 0; c < kPlanes; ++c)
                row[x * kPlanes + c] = TestImageSample(x, y, c);
    }
    return cache;
}

int WritePpm(const char* path)
{
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::perror(path);
        return 1;
    }
    std::fprintf(file, "P6\n%d %d\n255\n", kTestImageWidth, kTestImageHeight);
    std::vector<unsigned char> row(std::size_t(kTestImageWidth) * kPlanes);
    for (int y = 0; y < kTestImageHeight; ++y) {
        for (int x = 0; x < kTestImageWidth; ++x)
            for (int c = 0; c < kPlanes; ++c)
                row[std::size_t(x) * kPlanes + c] = TestImageSample(x, y, c);
        std::fwrite(row.data(), 1, row.size(), file);
    }
    return std::fclose(file) == 0 ? 0 : 1;
}

int Usage(const char* program)
{
    std::fprintf(stderr, "usage: %s box [threads [radius]] | radial [threads] | ppm <path>\n", program);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage(argv[0]);
    const bool box = std::strcmp(argv[1], "box") == 0;
    if (std::strcmp(argv[1], "ppm") == 0)
        return argc == 3 ? WritePpm(argv[2]) : Usage(argv[0]);
    if (!box && std::strcmp(argv[1], "radial") != 0)
        return Usage(argv[0]);
    const int threads = argc > 2 ? std::atoi(argv[2]) : 0;
    const int radius = argc > 3 ? std::atoi(argv[3]) : 105;
    if (threads < 0 || threads > 1024 || radius < 0 || radius > 32767)
        return Usage(argv[0]);
    LumakParallel::SetThreadLimit(threads);
    const auto image = MakeImage();
    if (!image) {
        std::fprintf(stderr, "cannot allocate the image\n");
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const int result = box ? LumakImageUtils::BoxBlur(radius, image.get())
                           : LumakImageUtils::RadialBlur(0.05, 4, 0.5, 0.5, image.get(), nullptr, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result != 0) {
        std::fprintf(stderr, "the blur failed with %d\n", result);
        return 1;
    }
    std::printf("%s threads %d seconds %.3f\n", box ? "BoxBlur" : "RadialBlur", LumakParallel::ThreadCount(), seconds);
    return 0;
}
