// Frames per second of the preview's interactions on the 6000 x 4000 test image, lens mode with
// the factory focus bug, fit zoom in a 1024 x 768 headless pane (and the Qt pane under X when a
// display answers): a pan step, a zoom step in and back out, and a focus-bug move drag with the
// lens-blur workers running as in the dialog. Each frame ends with glFinish. The ratio is to a
// one-quad textured redraw of the same pane, measured in the same run.
//
// Then the same focus-bug drag and a drag in a 200 x 150 navigator, sent as the dialog's messages
// through its controller (10004 to 10006, 10018 to 10020): each step pays what the dialog pays
// (the re-render of the focus-bug geometry, the navigator's refresh, its frame following the
// preview) and redraws both panes; the ratio is to the same run's view-only figure.
//
// Last, the blur's Amount slider dragged through the controller (message 22) at fit zoom and at
// 1:1 over a blurred part of the image: a new value every 50 ms for 3 s, the preview drawn after
// each (the redraw it posts) and at its 0.2 s tick, as the dialog draws it; then the ticks alone
// until the picture settles. A picture counts when the pane's pixels differ from the last one
// drawn; it reports the new pictures per second during the drag and the delay of the last new
// picture after the last change.

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CompositorBenchFixtures.h"
#include "dialog/KV2NavViewMac.h"
#include "dialog/KV2PreviewViewMac.h"
#include "dialog/KVMainDialogController.h"
#include "dialog/KVPreviewView.h"
#include "engine/KVShapeBlurThread.h"
#include "engine/KVGrainNoiseTexture.h"
#include "engine/KVMainDialogModel.h"
#include "engine/KVShapeBlurTexLayer.h"
#include "platform/Bundle.h"
#include "platform/WindowFramebuffer.h"
#include "shared/KVStringUtils.h"
#include "shared/LumakMemoryAllocator.h"
#include "shared/LumakPSImageCache.h"
#include "ui/GLPane.h"
#include "ui/QtApplication.h"

namespace {

constexpr int kPaneWidth = 1024;
constexpr int kPaneHeight = 768;
constexpr int kFrames = 40;
constexpr int kNavWidth = 200;
constexpr int kNavHeight = 150;
constexpr int kBlurAmountSliderMessage = 22;
constexpr auto kSliderStep = std::chrono::milliseconds(50);
constexpr auto kSliderDrag = std::chrono::seconds(3);
constexpr auto kPreviewTick = std::chrono::milliseconds(200);
// The picture has settled when it stayed the same over this many ticks with no segment queued.
constexpr int kSettledTicks = 3;
constexpr auto kSettleLimit = std::chrono::seconds(20);

using PaneMaker = std::function<std::unique_ptr<ui::GLPane>(int width, int height)>;

struct ViewOnlyFigures {
    double pan = 0;
    double drag = 0;
};

void PrepareLensBlur(KVPreviewView& view)
{
    view.Renderer().SetLensBlurLayerMaker(
        [](const KVMainDialogModel* m) { return std::make_unique<KVShapeBlurTexLayer>(m); });
    view.Renderer().launchProgress = false; // no dialog here to show it
}

// The current bug's body in the preview's coordinates.
VPoint BugBody(KVPreviewView& view, KVMainDialogModel& model)
{
    const Vec2 c = model.GetFocusBugCenter(-1);
    VPoint body{int(c.y), int(c.x)};
    view.ImageToLocalPoint(&body);
    return body;
}

// A back-and-forth offset of 0 to 9 pixels and back over 20 steps.
int Swing(int& step)
{
    step = (step + 1) % 20;
    return step < 10 ? step : 20 - step;
}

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

bool RunViewOnly(const char* paneName, KV2PreviewViewMac& pane, KVMainDialogModel& model, ViewOnlyFigures& figures)
{
    KVPreviewView view;
    view.SetModel(&model);
    PrepareLensBlur(view);
    LumakScene scene = model.scene;
    const int initResult = view.Init(&pane, scene);
    const int refreshResult = initResult ? 0 : view.RefreshFromModel(15);
    if (initResult || refreshResult) {
        std::printf("%s: the preview cannot be set up (%d, %d)\n", paneName, initResult, refreshResult);
        return false;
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
    const VPoint body = BugBody(view, model);
    LumakMouse down{body.v, body.h, 1.0f, false};
    view.OnMouseDown(down);
    int step = 0;
    double refreshSeconds = 0;
    const double drag = FramesPerSecond([&] {
        LumakMouse move{body.v, body.h + Swing(step), 1.0f, false};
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
    figures = {pan, drag};
    return true;
}

// A hash of what the current pane shows.
uint64_t PaneHash()
{
    plat::BindWindowFramebuffer();
    std::vector<uint8_t> pixels(std::size_t(kPaneWidth) * kPaneHeight * 4);
    glReadPixels(0, 0, kPaneWidth, kPaneHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    uint64_t hash = 1469598103934665603ull;
    for (uint8_t byte : pixels)
        hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

struct SliderFigures {
    double picturesPerSecond = 0;
    double lastPictureDelay = 0;
};

// The Amount slider dragged to and fro, the preview drawn as the dialog draws it.
SliderFigures DragAmountSlider(KVMainDialogController& controller)
{
    using Clock = std::chrono::steady_clock;
    uint64_t shown = 0;
    Clock::time_point lastPicture;
    int pictures = 0;
    auto draw = [&] {
        controller.HandleMessage(10003, 0, 0.0);
        glFinish();
        const uint64_t hash = PaneHash();
        if (hash == shown)
            return false;
        shown = hash;
        lastPicture = Clock::now();
        ++pictures;
        return true;
    };
    draw();
    int step = 0;
    const Clock::time_point start = Clock::now();
    Clock::time_point nextChange = start, nextTick = start + kPreviewTick, lastChange = start;
    pictures = 0;
    while (Clock::now() < start + kSliderDrag) {
        const Clock::time_point now = Clock::now();
        if (now >= nextChange) {
            controller.HandleMessage(kBlurAmountSliderMessage, 20 + 2 * Swing(step), 0.0);
            lastChange = Clock::now();
            nextChange += kSliderStep;
            draw();
        } else if (now >= nextTick) {
            nextTick += kPreviewTick;
            draw();
        } else {
            std::this_thread::sleep_until(std::min(nextChange, nextTick));
        }
    }
    const double dragSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    const int dragPictures = pictures;
    for (int still = 0; still < kSettledTicks && Clock::now() < lastChange + kSettleLimit;) {
        std::this_thread::sleep_until(nextTick);
        nextTick += kPreviewTick;
        still = draw() || KVShapeBlurThread::CountTotalSegments() > 0 ? 0 : still + 1;
    }
    return {dragPictures / dragSeconds, std::chrono::duration<double>(lastPicture - lastChange).count()};
}

// The slider at fit zoom, then at 1:1 over the lower right of the image, away from the focus bug.
void RunSliderDrags(KVMainDialogController& controller, KVPreviewView& preview, KVMainDialogModel& model)
{
    std::printf("  Amount slider dragged (a value every %d ms for %d s, the preview drawn after each and at its tick):\n",
                int(kSliderStep.count()), int(kSliderDrag.count()));
    for (const int stop : {0, 8}) {
        model.zoomStop = stop;
        preview.RefreshFromModel(0);
        if (stop != 0)
            preview.DoPan(kTestImageWidth / 3, kTestImageHeight / 3);
        const SliderFigures figures = DragAmountSlider(controller);
        std::printf("  %-18s %7.1f new pictures a second, the last %.2f s after the last change\n",
                    stop == 0 ? "at fit" : "at 1:1", figures.picturesPerSecond, figures.lastPictureDelay);
    }
    model.zoomStop = 0;
    preview.RefreshFromModel(0);
}

// The navigator, timing its refreshes.
class TimedNavView : public KVNavView {
public:
    int RefreshFromModel() override
    {
        const auto start = std::chrono::steady_clock::now();
        const int rc = KVNavView::RefreshFromModel();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return rc;
    }
    double seconds = 0;
};

long Address(const void* record)
{
    return reinterpret_cast<long>(record);
}

// The drags as the dialog's panes send them, through the controller's messages.
void RunThroughController(const char* paneName, KV2PreviewViewMac& pane, const PaneMaker& makePane,
                          KVMainDialogModel& model, const ViewOnlyFigures& viewOnly)
{
    std::unique_ptr<ui::GLPane> navGlPane = makePane(kNavWidth, kNavHeight);
    if (!navGlPane) {
        std::printf("%s: no navigator pane\n", paneName);
        return;
    }
    KV2NavViewMac navPane(std::move(navGlPane));
    auto timedNav = std::make_unique<TimedNavView>();
    TimedNavView& nav = *timedNav;
    KVMainDialogController controller(nullptr, std::move(timedNav));
    controller.SetModel(&model);
    KVPreviewView& preview = controller.PreviewView();
    PrepareLensBlur(preview);
    LumakScene scene = model.scene;
    LumakScene navScene = model.scene;
    int rc = preview.Init(&pane, scene);
    preview.SetMessageTarget(&controller);
    rc = rc ? rc : nav.Init(&navPane, navScene);
    nav.m_expanded = true;
    rc = rc ? rc : preview.RefreshFromModel(15);
    rc = rc ? rc : nav.RefreshFromModel();
    if (rc) {
        std::printf("%s: the controller's views cannot be set up (%d)\n", paneName, rc);
        return;
    }
    controller.UpdateNavROI();
    auto redraw = [&] {
        controller.HandleMessage(10003, 0, 0.0);
        glFinish();
        controller.HandleMessage(10017, 0, 0.0);
        glFinish();
    };

    const VPoint body = BugBody(preview, model);
    LumakMouse down{body.v, body.h, 1.0f, false};
    controller.HandleMessage(10004, Address(&down), 1.0);
    nav.seconds = 0;
    int step = 0;
    const double bugDrag = FramesPerSecond([&] {
        LumakMouse move{body.v, body.h + Swing(step), 1.0f, false};
        controller.HandleMessage(10005, Address(&move), 0.0);
        redraw();
    });
    controller.HandleMessage(10006, Address(&down), 0.0);
    const double navRefreshMs = 1000.0 * nav.seconds / (kFrames + 1);

    VPoint navDown{kNavHeight / 2, kNavWidth / 2};
    controller.HandleMessage(10018, Address(&navDown), 0.0);
    const double navDrag = FramesPerSecond([&] {
        VPoint move{navDown.v, navDown.h + Swing(step)};
        controller.HandleMessage(10019, Address(&move), 0.0);
        redraw();
    });
    controller.HandleMessage(10020, Address(&navDown), 0.0);

    std::printf("  through the controller's messages, navigator %dx%d:\n", kNavWidth, kNavHeight);
    std::printf("  focus-bug drag     %7.1f fps  (%.2f of the view-only drag; navigator refresh %.1f ms a frame)\n",
                bugDrag, bugDrag / viewOnly.drag, navRefreshMs);
    std::printf("  navigator drag     %7.1f fps  (%.2f of the view-only pan step)\n", navDrag, navDrag / viewOnly.pan);
    RunSliderDrags(controller, preview, model);
    controller.HandleMessage(10001, 0, 0.0);
    controller.HandleMessage(10015, 0, 0.0);
}

void Run(const char* paneName, const PaneMaker& makePane, KVMainDialogModel& model)
{
    std::unique_ptr<ui::GLPane> glPane = makePane(kPaneWidth, kPaneHeight);
    if (!glPane)
        return;
    KV2PreviewViewMac pane(std::move(glPane));
    ViewOnlyFigures viewOnly;
    if (RunViewOnly(paneName, pane, model, viewOnly))
        RunThroughController(paneName, pane, makePane, model, viewOnly);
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
    const PaneMaker headless = [&error](int width, int height) {
        return ui::GLPane::CreateHeadless(width, height, error);
    };
    if (!headless(1, 1)) {
        std::printf("no OpenGL context: %s\n", error.c_str());
        return 1;
    }
    Run("headless", headless, model);
    if (ui::EnsureApplication())
        Run("Qt", [&error](int width, int height) { return ui::GLPane::Create(width, height, error); }, model);
    return 0;
}
