// One compositor frame of a fit-zoom preview of the 6000 x 4000 test image into a 1740 x 1160
// framebuffer object, glFinish included. Every tile is resident and the lens-blur layer's pixels
// are ready before the clock starts: only compositing is timed. Also the recompile of the
// focus-bug programs after a change of the bug count, with the frame that follows it (the
// driver's shader cache is off, so that every compile is a real one).

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "CompositorBenchFixtures.h"
#include "engine/KVGrainNoiseTexture.h"
#include "engine/KVLensBlurLayer.h"
#include "engine/KVMainDialogModel.h"
#include "engine/KVRenderer.h"
#include "engine/LumakRendererView.h"
#include "platform/Bundle.h"
#include "platform/GLContext.h"
#include "shared/KVStringUtils.h"
#include "shared/LumakMemoryAllocator.h"
#include "shared/LumakPSImageCache.h"

namespace {

// Times whole compositor frames and shader rebuilds on one shared rig, which the first benchmark
// builds and the later ones reuse. Both benchmark functions first put the shared model back to the
// plain look and then change settings on it; Refresh carries these to the renderer, and Frame
// draws into an offscreen framebuffer and waits for the GPU. The model and the renderer outlive
// each benchmark, so without that reset the settings of one would leak into the next. A failed
// build is remembered and reported by the benchmarks as an error.
constexpr int kFrameWidth = 1740;
constexpr int kFrameHeight = 1160;

// The lens blur already computed: the layer draws the original's pixels.
class ReadyLensBlurLayer : public KVLensBlurLayer {
public:
    int AttachImage(const LumakTexLayer* source, LumakScene scene) override
    {
        // Level 0 is the source's unreduced image, so the layer has pixels to draw as soon as it
        // is attached.
        return LumakTexLayer::AttachImage(source->GetImageMipMap()->GetImageAtLevel(0), scene);
    }
    // With no blur to compute, new mask parameters or an invalidated table leave nothing to redo.
    void SetMaskParameters(const KVFocusMaskParams&) override {}
    void InvalidateBlurTable() override {}
};

class FitView : public LumakRendererView {
public:
    FitView()
    {
        // Here min(1740 / 6000, 1160 / 4000) gives 0.29 on both axes, so the image fills the frame
        // exactly. With other proportions the smaller ratio would still keep the whole image
        // inside it.
        const float mag = std::min(float(kFrameWidth) / kTestImageWidth, float(kFrameHeight) / kTestImageHeight);
        scene_ = LumakScene(0, 0, kTestImageWidth, kTestImageHeight, mag, mag);
    }
    const LumakScene& GetScene() const override { return scene_; }
    // Compositor::Build has already made the one context current, so there is nothing to switch.
    int MakeContextCurrent() override { return 0; }

private:
    LumakScene scene_;
};

class Compositor {
public:
    static Compositor& Get()
    {
        // Constructed on the first call, which both benchmarks make before their timed loop, so
        // the setup is not measured.
        static Compositor compositor;
        return compositor;
    }

    // Check this before Model() or Renderer(): when Build stops early, for example without an
    // OpenGL context, both pointers are still null.
    bool Ready() const { return ready_; }
    const std::string& Failure() const { return failure_; }
    KVMainDialogModel& Model() { return *model_; }
    KVRenderer& Renderer() { return *renderer_; }

    // The default look: one round bug, lens blur, nothing else.
    void Plain()
    {
        KVMainDialogModel& m = *model_;
        m.BlurVersion = 2;
        m.GrainNoiseEnabled = false;
        m.VignetteBlendMode = 0;
        m.VignetteLightness = 0.5f;
        m.ImageAdjustmentsEnabled = false;
        m.SelectionMaskAsDofMask = false;
        // A static member, so it has to be reset apart from the settings held in the model object.
        KVMainDialogModel::m_hasSelectionMask = false;
        m.focusBugCount = 1;
        renderer_->showOriginal = false;
    }

    void SixBugs()
    {
        KVMainDialogModel& m = *model_;
        m.focusBugCount = 6;
        // Spreads the bugs across the picture: the centres run from x = 0.15 to 0.9, the widths
        // from 0.2 to 0.45, and the two shapes alternate. Angle and tilt differ from bug to bug as
        // well.
        for (int i = 0; i < 6; ++i) {
            m.ApertureEnabled[i] = true;
            m.ApertureShape[i] = i % 2;
            m.ApertureWidth[i] = 0.2f + 0.05f * float(i);
            m.ApertureHeight[i] = 0.3f;
            m.ApertureFeather[i] = 0.2f;
            m.ApertureOpacity[i] = 1.0f;
            m.ApertureAngle[i] = 0.4f * float(i);
            m.ApertureTiltVector[i] = Vec2{float(10 * i), -20.0f};
            m.FocusBugCenter[i] = Vec2{0.15f * float(i + 1), 0.5f};
        }
    }

    void Everything()
    {
        // Plain undoes this by turning the switches off; amounts such as the grain's or the
        // brightness stay in the model.
        SixBugs();
        KVMainDialogModel& m = *model_;
        m.GrainNoiseEnabled = true;
        m.GrainNoiseAmount = 0.5f;
        m.VignetteBlendMode = 1;
        m.VignetteLightness = 0.2f;
        m.ImageAdjustmentsEnabled = true;
        m.ImageBrightness = 20;
        m.ImageContrast = 30;
        m.SelectionMaskAsDofMask = true;
        KVMainDialogModel::m_hasSelectionMask = true;
    }

    // One frame, finished.
    void Frame()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, kFrameWidth, kFrameHeight);
        glClear(GL_COLOR_BUFFER_BIT);
        // Draw gets a copy, so the view's own scene stays the same for every frame.
        LumakScene scene = view_.GetScene();
        renderer_->Draw(scene, GL_LINEAR);
        // OpenGL only queues the draw calls; without this wait the clock would stop before the GPU
        // has finished the frame.
        glFinish();
    }

private:
    Compositor() { ready_ = Build(); }

    bool Build()
    {
        std::string error;
        // The context's own 64 x 64 surface is not drawn to; frames go to the framebuffer object
        // made below. The context must be current before the first OpenGL call here.
        context_ = plat::HeadlessGLContext::Create(64, 64, error);
        if (!context_ || !context_->makeCurrent()) {
            failure_ = "no OpenGL context: " + error;
            return false;
        }
        LumakMemoryAllocator::Init();
        if (!OpenBenchBundle("kv_bench_compositor")) {
            failure_ = "the grain texture's bundle cannot be made";
            return false;
        }
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kFrameWidth, kFrameHeight);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit per framebuffer pixel, with the origin at the lower left.
        glOrtho(0, kFrameWidth, 0, kFrameHeight, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();

        model_ = std::make_unique<KVMainDialogModel>(nullptr);
        model_->Init(kTestImageWidth, kTestImageHeight, 3);
        model_->originalImage = NewTestImage();
        auto* selection = new LumakPSImageCache(-1, false);
        selection->Create(1, kTestImageWidth, kTestImageHeight, 1, 1, 0, 0, 0);
        // A horizontal ramp, equal in every row: x = 0 gives 0, x = 3000 gives 127 and x = 5999
        // gives 254.
        for (int y = 0; y < kTestImageHeight; ++y)
            for (int x = 0; x < kTestImageWidth; ++x)
                selection->GetData(y)[x] = uint8_t(x * 255 / kTestImageWidth);
        model_->selectionMask = selection;
        LumakPSImageCache* brush = nullptr;
        model_->GetMaskBrushCache(brush);
        // Paints columns 3000 to 4499 with 220 and leaves the rest of the brush mask as the model
        // made it.
        for (int y = 0; y < kTestImageHeight; ++y)
            std::memset(brush->GetData(y) + kTestImageWidth / 2, 220, kTestImageWidth / 4);

        renderer_ = std::make_unique<KVRenderer>();
        renderer_->launchProgress = false;
        renderer_->Init(model_.get(), &view_);
        renderer_->SetLensBlurLayerMaker([](const KVMainDialogModel*) { return std::make_unique<ReadyLensBlurLayer>(); });
        // Needs both the model and the renderer, because it also resets showOriginal.
        Plain();
        if (const int result = renderer_->Refresh(0)) {
            failure_ = "the compositor's build failed: " + std::to_string(result);
            return false;
        }
        return true;
    }

    // Members are destroyed in reverse order, so the renderer goes before the model and the view
    // it was given pointers to, and the context goes last.
    std::unique_ptr<plat::HeadlessGLContext> context_;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    FitView view_;
    std::unique_ptr<KVMainDialogModel> model_;
    std::unique_ptr<KVRenderer> renderer_;
    bool ready_ = false;
    std::string failure_;
};

void BM_Frame(benchmark::State& state, const std::function<void(Compositor&)>& arrange)
{
    Compositor& compositor = Compositor::Get();
    if (!compositor.Ready()) {
        state.SkipWithError(compositor.Failure().c_str());
        return;
    }
    compositor.Plain();
    arrange(compositor);
    // Hands the arranged settings to the renderer outside the loop, so that the timed frames
    // contain drawing alone.
    compositor.Renderer().Refresh(0);
    // Makes every tile resident (and runs the box and radial blurs once in their mode).
    compositor.Frame();
    compositor.Frame();
    for (auto _ : state)
        compositor.Frame();
}

void BM_Recompile(benchmark::State& state)
{
    Compositor& compositor = Compositor::Get();
    if (!compositor.Ready()) {
        state.SkipWithError(compositor.Failure().c_str());
        return;
    }
    compositor.Plain();
    compositor.SixBugs();
    // The first pass switches to 5 and the next back to 6, so each pass changes the count. The
    // renderer was last refreshed with 1 or 6 bugs, so the first pass is a change too.
    int count = 6;
    for (auto _ : state) {
        count = count == 6 ? 5 : 6;
        compositor.Model().focusBugCount = count;
        compositor.Renderer().Refresh(0);
        // The driver compiles the programs' machine code at their first draw.
        compositor.Frame();
    }
}

// Plain clears showOriginal again at the start of the next benchmark.
BENCHMARK_CAPTURE(BM_Frame, ShowOriginal, [](Compositor& c) { c.Renderer().showOriginal = true; })
    ->Unit(benchmark::kMillisecond);
// Arranges nothing: this is the look that Plain leaves.
BENCHMARK_CAPTURE(BM_Frame, LensOneBug, [](Compositor&) {})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, LensSixBugsEverything, [](Compositor& c) { c.Everything(); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, BoxAndRadialSixBugs,
                  [](Compositor& c) {
                      c.SixBugs();
                      c.Model().BlurVersion = 1;
                  })
    ->Unit(benchmark::kMillisecond);
// Four passes give the counts 5, 6, 5, 6; the even number ends on 6, so a repetition again starts
// with a change.
BENCHMARK(BM_Recompile)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char** argv)
{
    // Must run before the context is created, which happens in the first Compositor::Get(). The
    // last argument, 0, keeps a value already set in the environment.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
