// The Apply step's render of the whole 6000 x 4000 test image through the preview's ReadImage, in
// place, on a headless EGL pane, with the shipped lens-blur preset ("Lens Blur/Iris Blades"). Prints
// the total, the lens-blur wait, the tile pass (draw, read-back, blit) and the peak memory apart,
// and the sharp zone of the preset's bug in pixels, so that a peer can be given the same zone.
//
// Usage: bench_fullsize_render [threads]  (0 = one per processor)

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "CompositorBenchFixtures.h"
#include "dialog/KV2PreviewViewMac.h"
#include "dialog/KVPreviewView.h"
#include "engine/KVFocusMaskParamsFromModel.h"
#include "engine/KVMainDialogModel.h"
#include "engine/KVPresetFiles.h"
#include "engine/KVShapeBlurTexLayer.h"
#include "engine/LumakParallel.h"
#include "shared/LumakMemoryAllocator.h"
#include "ui/GLPane.h"

namespace {

constexpr int kPaneWidth = 1024;
constexpr int kPaneHeight = 768;

double PeakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Pixels from the bug's centre along one axis where the mask first leaves 0 and first reaches 255.
void ZoneAlong(const KVFocusMaskParams& params, int cx, int cy, int dx, int dy, int& inner, int& outer)
{
    inner = outer = -1;
    for (int r = 0; r < kTestImageWidth; ++r) {
        const int x = cx + r * dx, y = cy + r * dy;
        if (x < 0 || y < 0 || x >= kTestImageWidth || y >= kTestImageHeight)
            break;
        const int value = KVShapeBlurTexLayer::MaskValue(params, x, y);
        if (inner < 0 && value > 0)
            inner = r;
        if (value == 255) {
            outer = r;
            break;
        }
    }
}

bool LoadShippedPreset(KVMainDialogModel& model)
{
    std::string bytes;
    const std::string path = std::string(KV_SAMPLE_PRESETS) + "/Presets/Lens Blur/Iris Blades.kvp";
    return ReadPresetFile(path, bytes) == 0 && model.LoadFromXMLPreset(bytes, &model, false) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int threads = argc > 1 ? std::atoi(argv[1]) : 0;
    if (threads < 0 || threads > 1024) {
        std::fprintf(stderr, "usage: %s [threads 0..1024]\n", argv[0]);
        return 2;
    }
    LumakParallel::SetThreadLimit(threads);
    LumakMemoryAllocator::Init();
    if (!OpenBenchBundle("kv_bench_fullsize")) {
        std::fprintf(stderr, "the grain texture's bundle cannot be made\n");
        return 1;
    }
    KVMainDialogModel model(nullptr);
    model.Init(kTestImageWidth, kTestImageHeight, 3);
    model.originalImage = NewTestImage();
    if (!model.originalImage || !LoadShippedPreset(model)) {
        std::fprintf(stderr, "cannot make the test image or read the shipped preset\n");
        return 1;
    }
    std::string error;
    auto headless = ui::GLPane::CreateHeadless(kPaneWidth, kPaneHeight, error);
    if (!headless) {
        std::fprintf(stderr, "no OpenGL context: %s\n", error.c_str());
        return 1;
    }
    const double residentBefore = PeakResidentMiB();
    KV2PreviewViewMac pane(std::move(headless));
    KVPreviewView view;
    view.SetModel(&model);
    view.Renderer().launchProgress = false; // no dialog here to show it
    LumakScene scene = model.scene;
    if (view.Init(&pane, scene) != 0 || view.RefreshFromModel(15) != 0) {
        std::fprintf(stderr, "the preview cannot be set up\n");
        return 1;
    }
    view.OnDraw(); // the dialog has shown the preview once before Apply

    LumakPSImageCache* original = model.originalImage;
    ++original->refCount;
    const auto start = std::chrono::steady_clock::now();
    const int rc = view.ReadImage(original, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    LumakPSImageCache::Release(original);
    if (rc != 0) {
        std::fprintf(stderr, "the render failed (%d)\n", rc);
        return 1;
    }
    const KVPreviewView::ReadImageTimes& times = view.LastReadImageTimes();
    const KVFocusMaskParams params =
        KVFocusMaskParamsFromModel(model, Vec2{float(kTestImageWidth), float(kTestImageHeight)});
    const int cx = int(model.FocusBugCenter[0].x * kTestImageWidth);
    const int cy = int(model.FocusBugCenter[0].y * kTestImageHeight);
    int innerX = 0, outerX = 0, innerY = 0, outerY = 0;
    ZoneAlong(params, cx, cy, 1, 0, innerX, outerX);
    ZoneAlong(params, cx, cy, 0, 1, innerY, outerY);
    const float radius = model.BlurAmount2 * 0.05f * float(kTestImageWidth);
    std::printf("workers %d, blur radius %.0f px, zone centre (%d, %d), sharp to %d x %d px, fully blurred from "
                "%d x %d px\n",
                LumakParallel::ThreadCount(), double(radius), cx, cy, innerX, innerY, outerX, outerY);
    std::printf("lens-blur wait %.3f s, tiles: draw %.3f s, read-back %.3f s, blit %.3f s\n", times.lensBlurWait,
                times.draw, times.readBack, times.blit);
    std::printf("peak resident %.0f MiB (%.0f MiB with the test image, before the preview)\n", PeakResidentMiB(),
                residentBefore);
    std::printf("full-size render seconds %.3f\n", seconds);
    view.Dispose();
    return 0;
}
