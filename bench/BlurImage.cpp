// The blurs of the second blur mode over the whole 6000 x 4000 test image, with the settings the
// parameter model uses for it (box radius 105; zoom 0.05 with 4 samples about the centre), and
// the gaussian and fixed-point zoom blurs that nothing calls yet (binomial radius 50, that is a
// standard deviation of 5; zoom amount 0.05 in 4 steps about the centre, into a second buffer).
// Prints the time of the blur alone for the peer comparison; "ppm" writes the test image for
// peers that read files.
//
// Usage: bench_blur_image box|gaussian [threads [radius]]
//        bench_blur_image radial|zoom [threads]
//        bench_blur_image ppm <path>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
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
    for (int y = 0; y < kTestImageHeight; ++y)
        TestImageRow(cache->GetData(y), y, kPlanes);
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
        TestImageRow(row.data(), y, kPlanes);
        std::fwrite(row.data(), 1, row.size(), file);
    }
    return std::fclose(file) == 0 ? 0 : 1;
}

int Usage(const char* program)
{
    std::fprintf(stderr, "usage: %s box|gaussian [threads [radius]] | radial|zoom [threads] | ppm <path>\n",
                 program);
    return 2;
}

int Report(const char* name, double seconds)
{
    std::printf("%s threads %d seconds %.3f\n", name, LumakParallel::ThreadCount(), seconds);
    return 0;
}

// The fixed-point zoom blur from the test image into a second buffer of the same size.
int ZoomIntoCopy(const LumakPSImageCache& image)
{
    const unsigned long rowBytes = (unsigned long)kTestImageWidth * kPlanes;
    std::vector<uint8_t> src(rowBytes * kTestImageHeight);
    std::vector<uint8_t> dst(src.size());
    for (int y = 0; y < kTestImageHeight; ++y)
        std::memcpy(src.data() + y * rowBytes, image.GetData(y), rowBytes);
    const Rect16 whole{0, 0, int16_t(kTestImageHeight), int16_t(kTestImageWidth)};
    const PIPoint16 centre{int16_t(kTestImageHeight / 2), int16_t(kTestImageWidth / 2)};
    const auto start = std::chrono::steady_clock::now();
    const int result = LumakImageUtils::ZoomBlur(kPlanes, kPlanes, 1, 4, 0.05f, centre, whole, rowBytes, src.data(),
                                                 whole, rowBytes, dst.data());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result == 0 ? Report("ZoomBlur", seconds) : result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage(argv[0]);
    const std::string operation = argv[1];
    if (operation == "ppm")
        return argc == 3 ? WritePpm(argv[2]) : Usage(argv[0]);
    const bool box = operation == "box";
    const bool gaussian = operation == "gaussian";
    if (!box && !gaussian && operation != "radial" && operation != "zoom")
        return Usage(argv[0]);
    const int threads = argc > 2 ? std::atoi(argv[2]) : 0;
    const int radius = argc > 3 ? std::atoi(argv[3]) : gaussian ? 50 : 105;
    if (threads < 0 || threads > 1024 || radius < 0 || radius > 32767)
        return Usage(argv[0]);
    LumakParallel::SetThreadLimit(threads);
    const auto image = MakeImage();
    if (!image) {
        std::fprintf(stderr, "cannot allocate the image\n");
        return 1;
    }
    int result = 0;
    if (operation == "zoom") {
        result = ZoomIntoCopy(*image);
    } else {
        const auto start = std::chrono::steady_clock::now();
        result = box        ? LumakImageUtils::BoxBlur(radius, image.get())
                 : gaussian ? LumakImageUtils::GaussianBlur(radius, image.get())
                            : LumakImageUtils::RadialBlur(0.05, 4, 0.5, 0.5, image.get(), nullptr, nullptr);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result == 0)
            Report(box ? "BoxBlur" : gaussian ? "GaussianBlur" : "RadialBlur", seconds);
    }
    if (result != 0) {
        std::fprintf(stderr, "the blur failed with %d\n", result);
        return 1;
    }
    return 0;
}
