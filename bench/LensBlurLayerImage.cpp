// The lens-blur layer's final render of the whole 6000 x 4000 test image with the factory
// defaults (one round bug, BlurAmount2 0.3, six blades, highlight boost 100 %): RenderMipTile(0)
// until the last segment is computed, the level tile, the source's next level, the kernel table
// and the masks included (making the test image not). Prints the seconds, the worker count and
// a hash of the computed level, so that runs with other worker counts can be compared.
//
// Usage: bench_lensblur_layer [threads]  (0 = one per processor)

#include <GL/gl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "TestImage.h"
#include "engine/KVFocusMaskParamsFromModel.h"
#include "engine/KVMainDialogModel.h"
#include "engine/KVShapeBlurImageTile.h"
#include "engine/KVShapeBlurMipMap.h"
#include "engine/KVShapeBlurTexLayer.h"
#include "engine/KVShapeBlurThread.h"
#include "engine/LumakParallel.h"
#include "platform/GLContext.h"

namespace {

constexpr int kPlanes = 3;

std::unique_ptr<LumakImageTile> MakeTestImage()
{
    auto tile = std::make_unique<LumakImageTile>();
    tile->scene = LumakScene(0.0f, 0.0f, float(kTestImageWidth), float(kTestImageHeight));
    if (tile->alloc(1, kPlanes) != 0)
        return nullptr;
    for (int y = 0; y < kTestImageHeight; ++y)
        TestImageRow(tile->bits(y), y, kPlanes);
    return tile;
}

uint64_t Hash(LumakImageTile& tile)
{
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < tile.rowCount(); ++y) {
        const uint8_t* row = tile.bits(y);
        for (int i = 0; i < tile.rowBytes; ++i)
            hash = (hash ^ row[i]) * 1099511628211ull;
    }
    return hash;
}

} // namespace

int main(int argc, char** argv)
{
    const int threads = argc > 1 ? std::atoi(argv[1]) : 0;
    if (threads < 0 || threads > 1024) {
        std::fprintf(stderr, "usage: %s [threads 0..1024]\n", argv[0]);
        return 2;
    }
    std::string error;
    const auto context = plat::HeadlessGLContext::Create(64, 64, error);
    if (!context || !context->makeCurrent()) {
        std::fprintf(stderr, "no OpenGL context: %s\n", error.c_str());
        return 1;
    }
    LumakParallel::SetThreadLimit(threads);
    KVMainDialogModel model(nullptr);
    const auto image = MakeTestImage();
    if (!image) {
        std::fprintf(stderr, "cannot allocate the test image\n");
        return 1;
    }
    LumakTexLayer source;
    KVShapeBlurTexLayer layer(&model);
    if (source.AttachImage(image.get(), image->scene) != 0 ||
        layer.AttachImage(&source, image->scene) != 0) {
        std::fprintf(stderr, "cannot attach the test image\n");
        return 1;
    }
    layer.SetMaskParameters(
        KVFocusMaskParamsFromModel(model, Vec2{float(kTestImageWidth), float(kTestImageHeight)}));

    const auto start = std::chrono::steady_clock::now();
    layer.RenderMipTile(0);
    KVShapeBlurThread::WaitUntilIdle();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const int computed = layer.CheckLevelComputed(0);
    const int workers = KVShapeBlurThread::WorkerCount();
    LumakImageTile* level = layer.BlurMipMap()->ExistingLevel(0);
    const uint64_t hash = level ? Hash(*level) : 0;
    layer.Release();
    source.Release();
    if (computed != 0) {
        std::fprintf(stderr, "the level was not computed (%d)\n", computed);
        return 1;
    }
    std::printf("lens-blur layer workers %d hash %016llx seconds %.3f\n", workers,
                static_cast<unsigned long long>(hash), seconds);
    return 0;
}
