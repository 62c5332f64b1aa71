// Frames per second of the preview's interactions on the 6000 x 4000 test image, lens mode with
// the factory focus bug, fit zoom in a 1024 x 768 headless pane (and the Qt pane under X when a
// display answers): a pan step, a zoom step in and back out, and a focus-bug move drag with the
// lens-blur workers running as in the dialog. Each frame ends with glFinish. The ratio is to a
// one-quad textured redraw of the same pane, measured in the same run.

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CompositorBenchFixtures.h"
#include "dialog/KV2PreviewViewMac.h"
#include "dialog/KVPreviewView.h"
#include "engine/KVGrainNoiseTexture.h"
#include "engine/KVMainDialogModel.h"
#include "engine/KVShapeBlurTexLayer.h"
#include "platform/Bundle.h"
#include "shared/KVStringUtils.h"
#include "shared/LumakMemoryAllocator.h"
#include "shared/LumakPSImageCache.h"
#include "ui/GLPane.h"
#include "ui/QtApplication.h"

namespace {

constexpr int kPaneWidth = 1024;
constexpr int kPaneHeight = 768;
constexpr int kFrames = 40;

double FramesPerSecond(const std::function<void()>& frame)
{
    frame(); // warm
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i)
        frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return kFrames / seconds;
}

// One textured quad over the pane: the floor a redraw of this pane costs.
double QuadFramesPerSecond(ui::GLPane& pane)
{
    pane.MakeCurrent();
    std::vector<unsigned char> texels(1024 * 1024 * 4, 128);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    const double fps = FramesPerSecond([&] {
        glViewport(0, 0, kPaneWidth, kPaneHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1, 0, 1, -1, 1);
        glEnable(GL_TEXTURE_2D);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0); glVertex2f(0, 0);
        glTexCoord2f(1, 0); glVertex2f(1, 0);
        glTexCoord2f(1, 1); glVertex2f(1, 1);
        glTexCoord2f(0, 1); glVertex2f(0, 1);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        glFinish();
    });
    glDeleteTextures(1, &texture);
    return fps;
}

void Run(const char* paneName, std::unique_ptr<ui::GLPane> glPane, KVMainDialogModel& model)
{
    KV2PreviewViewMac pane(std::move(glPane));
    KVPreviewView view;
    view.SetModel(&model);
    view.Renderer().SetLensBlurLayerMaker(
        [](const KVMainDialogModel* m) { return std::make_unique<KVShapeBlurTexLayer>(m); });
    view.Renderer().launchProgress = false; // no dialog here to show it
    LumakScene scene = model.scene;
    const int initResult = view.Init(&pane, scene);
    const int refreshResult = initResult ? 0 : view.RefreshFromModel(15);
    if (initResult || refreshResult) {
        std::printf("%s: the preview cannot be set up (%d, %d)\n", paneName, initResult, refreshResult);
        return;
    }
    auto redraw = [&] {
        view.OnDraw();
        glFinish();
    };
    const double quad = QuadFramesPerSecond(*pane.Pane());
    const double pan = FramesPerSecond([&] {
        view.DoPan(16, 0);
        redraw();
    });
    const double zoom = FramesPerSecond([&] {
        VPoint centre;
        view.GetCurrentViewportCenter(&centre);
        view.DoZoomIn(centre);
        redraw();
        view.DoZoomOut(centre);
        redraw();
    });
    const Vec2 c = model.GetFocusBugCenter(-1);
    VPoint body{int(c.y), int(c.x)};
    view.ImageToLocalPoint(&body);
    LumakMouse down{body.v, body.h, 1.0f, false};
    view.OnMouseDown(down);
    int step = 0;
    double refreshSeconds = 0;
    const double drag = FramesPerSecond([&] {
        step = (step + 1) % 20;
        LumakMouse move{body.v, body.h + (step < 10 ? step : 20 - step), 1.0f, false};
        view.OnMouseDragged(move);
        const auto start = std::chrono::steady_clock::now();
        view.RefreshFromModel(KVRenderer::kRefreshLensBlur);
        glFinish();
        refreshSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        redraw();
    });
    view.OnMouseUp(down);
    std::printf("%s pane %dx%d, textured quad %.0f fps\n", paneName, kPaneWidth, kPaneHeight, quad);
    std::printf("  pan step           %7.1f fps  (%.3f of the quad)\n", pan, pan / quad);
    std::printf("  zoom in and out    %7.1f fps  (%.3f of the quad)\n", zoom, zoom / quad);
    std::printf("  focus-bug drag     %7.1f fps  (%.3f of the quad; refresh %.1f ms a frame)\n", drag, drag / quad,
                1000.0 * refreshSeconds / (kFrames + 1));
    view.Dispose();
}

} // namespace

int main()
{
    LumakMemoryAllocator::Init();
    if (!OpenBenchBundle("kv_bench_views")) {
        std::printf("the grain texture's bundle cannot be made\n");
        return 1;
    }
    KVMainDialogModel model(nullptr);
    model.Init(kTestImageWidth, kTestImageHeight, 3);
    model.originalImage = NewTestImage();
    model.BlurVersion = 2;
    model.zoomStop = 0;
    model.tool = 4;
    std::string error;
    auto headless = ui::GLPane::CreateHeadless(kPaneWidth, kPaneHeight, error);
    if (!headless) {
        std::printf("no OpenGL context: %s\n", error.c_str());
        return 1;
    }
    Run("headless", std::move(headless), model);
    if (ui::EnsureApplication()) {
        auto qt = ui::GLPane::Create(kPaneWidth, kPaneHeight, error);
        if (qt)
            Run("Qt", std::move(qt), model);
    }
    return 0;
}
