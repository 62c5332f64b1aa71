// The effect preview and the navigator over the compositor, on headless panes: focus-bug edits
// as messages, the brushes, overlays and statistics, refresh failures, and the navigator's
// reduction and frame. Pictures of both panes go to <build>/screenshots.

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "GLViewTestSupport.h"
#include "RecordingServices.h"
#include "dialog/KV2NavViewMac.h"
#include "dialog/KV2PreviewViewMac.h"
#include "dialog/KVNavView.h"
#include "dialog/KVPreviewView.h"
#include "engine/CompositorFixture.h"
#include "engine/LumakImageMipMap.h"
#include "engine/LumakTexLayer.h"
#include "launch/KVLaunchProgress.h"

namespace kvtest {
namespace {

// Registered during static initialisation, before any test runs. GoogleTest owns the environment;
// the pointer is kept merely so that an initialiser can make the call.
const auto* const kBundle = testing::AddGlobalTestEnvironment(new CompositorBundle);

// The default comparison covers the three fields, so a test can check a whole message at once.
struct Message {
    int message;
    long value;
    double extra;
    friend bool operator==(const Message&, const Message&) = default;
};

// The controller's part: records the view's messages and selects the bug message 19 names.
class RecordingTarget : public LumakMessageHandler {
public:
    // Refers to the fixture's pointer and not to the model, because the target is constructed
    // before SetUp makes the model.
    explicit RecordingTarget(std::unique_ptr<KVMainDialogModel>& model) : model_(model) {}
    long HandleMessage(int message, long value, double extra) override
    {
        messages.push_back({message, value, extra});
        if (message == KVPreviewView::kSelectBug)
            model_->currentFocusBug = int((model_->focusBugCount - 1) - value);
        return 0;
    }
    std::vector<Message> messages;

private:
    std::unique_ptr<KVMainDialogModel>& model_;
};

// Joins a model, a headless pane and the preview view, with recorders for services, lens blur and
// messages. After SetUp the view has been refreshed once and is ready for mouse input or drawing.
class EffectPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KVDialogServices::Install(&services);
        // These settings are static and outlive a test, so they are set again each time.
        KVMainDialogModel::m_focusBugGridMode = 1;
        KVMainDialogModel::m_bShowPreview = true;
        model = NewCompositorModel();
        model->tool = 4;
        pane = std::make_unique<KV2PreviewViewMac>(NewHeadlessPane(kImageWidth, kImageHeight));
        view = std::make_unique<KVPreviewView>();
        view->SetModel(model.get());
        // Has to be in place before the first refresh, which builds the layers and fails without a
        // maker.
        view->Renderer().SetLensBlurLayerMaker([this](const KVMainDialogModel*) {
            return std::make_unique<RecordingLensBlurLayer>(calls);
        });
        LumakScene scene = model->scene;
        ASSERT_EQ(view->Init(pane.get(), scene), 0);
        view->SetMessageTarget(&target);
        ASSERT_EQ(view->RefreshFromModel(15), 0);
    }
    void TearDown() override
    {
        // The view lets go of its resources while its pane still exists, and both are gone before
        // the services are removed.
        if (view)
            view->Dispose();
        view.reset();
        pane.reset();
        KVDialogServices::Install(nullptr);
    }

    // The cast holds because SetUp makes the pane from NewHeadlessPane.
    ui::HeadlessGLPane& Headless() { return static_cast<ui::HeadlessGLPane&>(*pane->Pane()); }
    PanePixels Render()
    {
        view->OnDraw();
        return ReadPane(Headless());
    }
    // A view point where the current bug's hit test answers `part`, at magnification 1 with the
    // view's offsets from the bug: rounding (+0.5, toward zero) moves negative ones by one.
    LumakMouse PointOf(int part)
    {
        const Vec2 c = model->GetFocusBugCenter(-1);
        const int cx = LumakGLView::Round(c.x);
        const int cy = LumakGLView::Round(c.y);
        // Searches square rings that grow outward from the centre, so the first hit is the one
        // nearest to the bug.
        for (int r = 0; r < 150; ++r)
            for (int v = cy - r; v <= cy + r; ++v)
                for (int h = cx - r; h <= cx + r; ++h) {
                    // Skips the inside of the square, tried in earlier rounds. At r = 2 this
                    // leaves 16 of the 25 points.
                    if (std::max(std::abs(h - cx), std::abs(v - cy)) != r)
                        continue;
                    const float dx = float(LumakGLView::Round(h - cx));
                    // View rows grow downward while the hit test counts up, hence the reversed
                    // sign.
                    const float dy = float(LumakGLView::Round(cy - v));
                    // The hovered part's grip grows: test from no hover, as a fresh press does.
                    view->FocusBug().SetActivePart(0);
                    const int hit = view->FocusBug().HitTest(dx, dy);
                    // Leaves no hover behind for the press that follows.
                    view->FocusBug().SetActivePart(0);
                    if (hit == part) {
                        VPoint local{v, h};
                        // The search ran in image coordinates, but mouse events carry view
                        // coordinates.
                        view->ImageToLocalPoint(&local);
                        return {local.v, local.h, 1.0f, false};
                    }
                }
        // Does not stop the test, so a default point is returned and the caller goes on.
        ADD_FAILURE() << "no point hits part " << part;
        return {};
    }
    std::vector<int> Drag(LumakMouse from, int dh, int dv)
    {
        // Forgets messages from setup or an earlier drag, so the numbers returned belong to this
        // gesture.
        target.messages.clear();
        LumakMouse down = from;
        view->OnMouseDown(down);
        // The vertical position comes first in LumakMouse, while this method takes the horizontal
        // distance first.
        LumakMouse move{from.v + dv, from.h + dh, 1.0f, false};
        view->OnMouseDragged(move);
        LumakMouse up = move;
        view->OnMouseUp(up);
        std::vector<int> numbers;
        for (const Message& m : target.messages)
            numbers.push_back(m.message);
        return numbers;
    }

    // Declaration order matters: services refers to progress, and target to model. Members are
    // destroyed in reverse, so the view would go before its pane and the lens-blur records it
    // writes to.
    ProgressLog progress;
    RecordingServices services{progress};
    LensBlurCalls calls;
    InputProbe input;
    std::unique_ptr<KVMainDialogModel> model;
    std::unique_ptr<KV2PreviewViewMac> pane;
    std::unique_ptr<KVPreviewView> view;
    RecordingTarget target{model};
};

// One press on the marker of a bug that is not current both selects and grabs it. Message 19 must
// come before 7, because the drag moves whichever bug is current by then.
TEST_F(EffectPreviewTest, MarkerClickSelectsThenDragsThatBug)
{
    model->focusBugCount = 2;
    model->ApertureEnabled[1] = true;
    model->ApertureShape[1] = 0;
    model->ApertureWidth[1] = model->ApertureHeight[1] = 0.2f;
    model->FocusBugCenter[1] = Vec2{0.2f, 0.2f};
    ASSERT_EQ(view->RefreshFromModel(2), 0);
    const Vec2 before = model->GetFocusBugCenter(1);
    // The centre is used as a view point without conversion; the pane was made in the image's
    // size.
    LumakMouse marker{int(before.y), int(before.x), 1.0f, false};
    EXPECT_EQ(Drag(marker, 10, 5), (std::vector<int>{19, 7}));
    // Bug 1 of two is sent as (2 - 1) - 1 = 0.
    EXPECT_EQ(target.messages[0], (Message{19, 0, 1.0}));
    EXPECT_EQ(model->currentFocusBug, 1);
    const Vec2 after = model->GetFocusBugCenter(1);
    EXPECT_NEAR(after.x - before.x, 10.0f, 0.5f);
    EXPECT_NEAR(after.y - before.y, 5.0f, 0.5f);
}

// A press, one move and a release on a part must send exactly one message, whose number tells the
// controller what was edited.
TEST_F(EffectPreviewTest, EachPartSendsItsMessage)
{
    struct Case {
        int part;
        uint32_t modifiers;
        int message;
    } cases[] = {
        {KVFocusBug::kVignetteAntenna, 0, 3}, {KVFocusBug::kBlurAntenna, 0, 4},
        {KVFocusBug::kRightLeg, 0, 5},        {KVFocusBug::kTopLeg, 0, 5},
        {KVFocusBug::kTiltHandle, plat::kModifierOption, 6}, {KVFocusBug::kBody, 0, 7},
        {KVFocusBug::kRim, 0, 8},
    };
    for (const Case& c : cases) {
        // The drag of the case before has changed the model, so the view is refreshed before a new
        // point is searched.
        ASSERT_EQ(view->RefreshFromModel(2), 0);
        // Held before the search, since the same spot answers as body without Option and as tilt
        // handle with it.
        input.Hold(c.modifiers);
        const LumakMouse at = PointOf(c.part);
        EXPECT_EQ(Drag(at, 6, -4), (std::vector<int>{c.message})) << c.part;
        // The rim's message carries a value, which has to stay from 10 to 100.
        if (c.message == 8) {
            EXPECT_GE(target.messages[0].value, 10);
            EXPECT_LE(target.messages[0].value, 100);
        }
        input.Hold(0);
    }
}

// Mode 1 shows the grid while dragging, mode 2 also keeps it after release, and mode 3 shows it
// just for a drag that tilts with Option held.
TEST_F(EffectPreviewTest, GridModesShowTheTiltGrid)
{
    struct Case {
        int mode;
        uint32_t modifiers;
        bool duringDrag, afterUp;
    } cases[] = {
        {1, 0, true, false},
        {2, 0, true, true},
        {3, 0, false, false},
        {3, plat::kModifierOption, true, false},
    };
    for (const Case& c : cases) {
        KVMainDialogModel::m_focusBugGridMode = c.mode;
        // The mode is a static of the model; the refresh lets the view take it over before the
        // press.
        ASSERT_EQ(view->RefreshFromModel(0), 0);
        input.Hold(c.modifiers);
        // With Option held the body cannot be hit, so the tilt handle is searched for instead.
        LumakMouse down = PointOf(c.modifiers ? KVFocusBug::kTiltHandle : KVFocusBug::kBody);
        view->OnMouseDown(down);
        LumakMouse move{down.v + 3, down.h + 3, 1.0f, false};
        view->OnMouseDragged(move);
        EXPECT_EQ(view->FocusBug().GetGridFlag(), c.duringDrag) << c.mode;
        view->OnMouseUp(move);
        EXPECT_EQ(view->FocusBug().GetGridFlag(), c.afterUp) << c.mode;
        input.Hold(0);
    }
}

// A key can change while the pointer rests, and no mouse event reports that. The tick has to look
// at the keys and swap the active part.
TEST_F(EffectPreviewTest, TickWithOptionSwapsMoveAndTilt)
{
    LumakMouse over = PointOf(KVFocusBug::kBody);
    view->OnMouseMoved(over);
    ASSERT_EQ(view->FocusBug().GetActivePart(), KVFocusBug::kBody);
    // Counted after the hover, which may have asked for a redraw of its own.
    const int posts = Headless().RedrawPosts();
    input.Hold(plat::kModifierOption);
    // As the timer delivers it.
    LumakMessageHandler::Send(view.get(), KVPreviewView::kTick);
    EXPECT_EQ(view->FocusBug().GetActivePart(), KVFocusBug::kTiltHandle);
    input.Hold(0);
    view->HandleMessage(KVPreviewView::kTick, 0, 0);
    EXPECT_EQ(view->FocusBug().GetActivePart(), KVFocusBug::kBody);
    // One redraw for each of the two swaps.
    EXPECT_EQ(Headless().RedrawPosts(), posts + 2);
}

// Reads one byte of the mask from the layer on texture unit 4. Without a mask it gives 0, so a
// check for paint fails instead of crashing.
uint8_t MaskAt(int level, int x, int y)
{
    LumakImageMipMap* mask = LumakTexLayer::GetTextureMipMap(GL_TEXTURE4);
    return mask ? mask->GetImageAtLevel(level)->bits(y)[x] : 0;
}

// The stroke must reach the full-size mask and the smaller level on display. At a zoom of 0.5 that
// is level 1, where the coordinates are halved.
TEST_F(EffectPreviewTest, BrushPaintsLevelZeroAndTheCurrentLevel)
{
    model->tool = 5;
    model->zoomStop = 5; // 0.5
    KVMainDialogModel::m_maskMode = LumakRoundBrush::kTowardBlur;
    KVMainDialogModel::m_brushOpacity = 100;
    ASSERT_EQ(view->RefreshFromModel(0), 0);
    Render();
    LumakMouse at{0, 0, 1.0f, false};
    // Row 100, column 150 of the image, turned into the view point to press.
    VPoint centre{100, 150};
    view->ImageToLocalPoint(&centre);
    at.v = centre.v;
    at.h = centre.h;
    LogProbe log;
    view->OnMouseDown(at);
    ASSERT_TRUE(view->StrokeUnderWay());
    // The same spot on both levels: (150, 100) in full size and (75, 50) at half size. Above 127
    // means more than half of a byte's range.
    EXPECT_GT(MaskAt(0, 150, 100), 127);
    EXPECT_GT(MaskAt(1, 75, 50), 127);
    // A second start is refused and leaves the stroke as it was.
    EXPECT_EQ(view->StartBrushStroke(), 1003);
    EXPECT_TRUE(view->Brush().IsStarted());
    EXPECT_EQ(log.Count(1003), 1);
    // The release ends the stroke that the refused start left running.
    view->OnMouseUp(at);
    EXPECT_FALSE(view->StrokeUnderWay());
    Render().Save("preview_brush");
}

// Nothing here sets up the layer this tool needs. The press must log 1016 and leave no stroke
// open, so that the release has nothing to finish.
TEST_F(EffectPreviewTest, AutoBrushWithoutItsLayerPaintsNothing)
{
    model->tool = 6;
    ASSERT_EQ(view->RefreshFromModel(0), 0);
    LogProbe log;
    LumakMouse at{100, 150, 1.0f, false};
    view->OnMouseDown(at);
    view->OnMouseUp(at);
    EXPECT_GE(log.Count(1016), 1);
    EXPECT_FALSE(view->StrokeUnderWay());
}

TEST_F(EffectPreviewTest, OverlaysEffectAndStatistics)
{
    // Three pictures are compared: with overlays, without them, and the original without the
    // effect. Each step changes one thing, so a difference can be put down to it.
    const PanePixels withBug = Render();
    withBug.Save("preview_effect");
    view->m_showOverlays = false;
    const PanePixels plain = Render();
    EXPECT_NE(withBug.bytes, plain.bytes);
    // The lens blur shows: the original alone differs.
    KVMainDialogModel::m_bShowPreview = false;
    // The preview setting takes effect through a refresh, not through drawing alone.
    ASSERT_EQ(view->RefreshFromModel(0), 0);
    const PanePixels original = Render();
    KVMainDialogModel::m_bShowPreview = true;
    // Pixels that differ by more than the blend's rounding.
    auto differing = [&](int left, int top, int right, int bottom) {
        // Counts pixels, not channels: the loop over the channels stops at the first that differs
        // by more than 3.
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(original.At(x, y)[c] - plain.At(x, y)[c]) > 3) {
                        ++count;
                        break;
                    }
        return count;
    };
    // The corner has 1600 pixels, of which more than an eighth must differ.
    EXPECT_GT(differing(0, 0, 40, 40), 200);
    original.Save("preview_original");

    // The effect is back on, so what differs from the plain picture below is the statistics box.
    ASSERT_EQ(view->RefreshFromModel(0), 0);
    view->m_showStatistics = true;
    const PanePixels stats = Render();
    stats.Save("preview_statistics");
    // A dark box with white text from (10, 10) up from the bottom-left corner.
    auto white = [](RGBA p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    // Picture rows count from the top, so ten pixels above the bottom edge is the height less 10.
    const int bottom = kImageHeight - 10;
    EXPECT_TRUE(stats.AnyInside(10, bottom - 14, 120, bottom, white));
    // Two pixels left of where the text starts, so the box itself is seen here; the next check
    // shows that the picture away from it is unchanged.
    EXPECT_NE(stats.At(8, bottom - 2), plain.At(8, bottom - 2));
    EXPECT_EQ(stats.At(200, 20), plain.At(200, 20));
}

// A refresh that fails while the launch progress is up must take it down again, or it would stay
// over the dialog.
TEST(EffectPreviewRefresh, FailureIsLoggedReturnedAndHidesLaunchProgress)
{
    ProgressLog progress;
    RecordingServices services(progress);
    KVDialogServices::Install(&services);
    auto model = NewCompositorModel();
    KV2PreviewViewMac pane(NewHeadlessPane(kImageWidth, kImageHeight));
    {
        KVPreviewView view;
        view.Renderer().SetLensBlurLayerMaker(nullptr); // the build fails at the lens-blur layer
        view.SetModel(model.get());
        LumakScene scene = model->scene;
        ASSERT_EQ(view.Init(&pane, scene), 0);
        // Shown first, so that the final "Hide" is the answer to a window that was really up.
        KVLaunchProgress::Show();
        LogProbe log;
        EXPECT_EQ(view.RefreshFromModel(15), 1002);
        EXPECT_GE(log.Count(1002), 1);
        // back() may not be called on an empty list.
        ASSERT_FALSE(progress.calls.empty());
        EXPECT_EQ(progress.calls.back(), "Hide");
        // The inner block ends the view here, before the pane declared outside it and before the
        // services are removed.
        view.Dispose();
    }
    KVDialogServices::Install(nullptr);
}

// A navigator over a 3000 x 2000 image in a headless pane of the size given, made (Init) by the
// test so that it can assert on it.
struct NavigatorFixture {
    // The services are installed before the model and the navigator are put to use. Init is left
    // to the test, because a fatal assertion cannot be used in a constructor.
    NavigatorFixture(int paneWidth, int paneHeight)
        : services(progress), model(std::make_unique<KVMainDialogModel>(nullptr)),
          pane(NewHeadlessPane(paneWidth, paneHeight)), headless(static_cast<ui::HeadlessGLPane&>(*pane.Pane()))
    {
        KVDialogServices::Install(&services);
        model->Init(3000, 2000, 3);
        model->originalImage = NewPatternCache(3000, 2000);
        nav.SetModel(model.get());
        scene = model->scene;
    }
    // Runs even when an assertion ends the test early. The members still exist during this body,
    // so the view is disposed of while its pane is there.
    ~NavigatorFixture()
    {
        nav.Dispose();
        KVDialogServices::Install(nullptr);
    }

    ProgressLog progress;
    RecordingServices services;
    std::unique_ptr<KVMainDialogModel> model;
    KV2NavViewMac pane;
    ui::HeadlessGLPane& headless;
    KVNavView nav;
    LumakScene scene;
};

// The tighter side sets the reduction: 200 / 3000 is about 0.067 and 150 / 2000 is 0.075, so the
// width decides. At 0.066 the image is 198 x 132.
TEST(NavigatorView, ReducesCentresAndFramesTheRegion)
{
    NavigatorFixture fixture(200, 150);
    KVNavView& nav = fixture.nav;
    ui::HeadlessGLPane& headless = fixture.headless;
    ASSERT_EQ(nav.Init(&fixture.pane, fixture.scene), 0);
    EXPECT_FLOAT_EQ(nav.GetScene().magX, 0.066f);
    EXPECT_EQ(nav.GetScene().pixelWidth(), 198);
    EXPECT_EQ(nav.GetScene().pixelHeight(), 132);
    ASSERT_EQ(nav.RefreshFromModel(), 0);
    // The space left over is split evenly: (150 - 132) / 2 = 9 rows and (200 - 198) / 2 = 1
    // column.
    EXPECT_EQ(nav.GetDrawOrigin(), (VPoint{9, 1}));
    EXPECT_FLOAT_EQ(nav.GetMagnification(), 1.0f);

    // The upper right quarter. Reduced by 0.066, it starts 99 columns into the image and is 99
    // wide and 66 high.
    LumakScene half(1500, 0, 1500, 1000);
    nav.SetROI(half);
    auto red = [](RGBA p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; };
    nav.m_expanded = true;
    nav.OnDraw();
    const PanePixels expanded = ReadPane(headless);
    expanded.Save("navigator");
    // The frame from (1 + 99, 9) to (1 + 198, 9 + 66); the image left of it.
    EXPECT_TRUE(expanded.AnyInside(98, 60, 102, 62, red));
    EXPECT_TRUE(expanded.AnyInside(150, 74, 152, 77, red));
    // Looks for pure red, as the image's own colours lie in this area too.
    EXPECT_FALSE(expanded.AnyInside(2, 80, 90, 140, [](RGBA p) { return p == RGBA{255, 0, 0, 255}; }));
    EXPECT_NE(expanded.At(40, 100), (RGBA{0, 0, 0, 255}));

    nav.m_expanded = false;
    nav.OnDraw();
    const PanePixels collapsed = ReadPane(headless);
    EXPECT_TRUE(collapsed.AnyInside(98, 60, 102, 62, red));
    // Collapsed, the image outside the region is not drawn, so the spot that had colour before is
    // black.
    EXPECT_EQ(collapsed.At(40, 100), (RGBA{0, 0, 0, 255}));
    EXPECT_FALSE(collapsed.AnyInside(2, 80, 90, 140, red));
    collapsed.Save("navigator_collapsed");
}

// A pane that the window lays out smaller (or a user makes larger) than it was made: the reduced
// image is made again to fit it, and the whole image and its frame show inside it.
TEST(NavigatorView, ResizedPaneGetsAReductionThatFitsIt)
{
    NavigatorFixture fixture(300, 180);
    KVNavView& nav = fixture.nav;
    ui::HeadlessGLPane& headless = fixture.headless;
    LumakScene& scene = fixture.scene;
    ASSERT_EQ(nav.Init(&fixture.pane, scene), 0);
    ASSERT_EQ(nav.RefreshFromModel(), 0);
    // The region is the whole image, so the frame must run along the image's border.
    nav.SetROI(scene);
    nav.m_expanded = true;

    struct Size {
        int width, height;
        int imageWidth, imageHeight;
    };
    // The first three sizes are limited by the height and the tall one by the width. The image
    // stays at least two pixels short of the pane in the limiting direction, which leaves room for
    // the frame's outer lines.
    const Size sizes[] = {{300, 180, 267, 178}, {288, 176, 261, 174}, {400, 300, 396, 264}, {240, 400, 238, 158}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        // The pane changes first and the view is told afterwards. No refresh from the model
        // follows, so OnSize and the drawing have to renew the reduction by themselves.
        headless.Resize(size.width, size.height);
        nav.OnSize();
        EXPECT_EQ(nav.GetScene().pixelWidth(), size.imageWidth);
        EXPECT_EQ(nav.GetScene().pixelHeight(), size.imageHeight);
        nav.OnDraw();
        // The layer is checked as well as the scene, since a scene of the right size could still
        // be drawn from an old reduction.
        const LumakTexLayer* original = nav.Renderer().FindLayer(KVRenderer::kOriginalLayer);
        ASSERT_NE(original, nullptr);
        // The const is cast away because FindLayer's result is held as const here, while
        // GetFullScene is called on a non-const layer.
        const LumakScene layer = const_cast<LumakTexLayer*>(original)->GetFullScene();
        EXPECT_EQ(layer.pixelWidth(), size.imageWidth);
        EXPECT_EQ(layer.pixelHeight(), size.imageHeight);
        const PanePixels pixels = ReadPane(headless);
        pixels.Save("navigator_resized_" + std::to_string(size.width) + "x" + std::to_string(size.height));
        // Gives the left, top, right and bottom lines in that order, and a negative first value if
        // the frame is not complete.
        const std::array<int, 4> frame = WholeRedFrame(pixels.width, pixels.height, [&](int x, int y) {
            const RGBA p = pixels.At(x, y);
            return p[0] > 200 && p[1] < 60 && p[2] < 60;
        });
        ASSERT_GE(frame[0], 0) << "an edge of the frame is cut off";
        // The frame lies on the image's border: its lines one pixel either side of it.
        const VPoint origin = nav.GetDrawOrigin();
        EXPECT_NEAR(frame[0], origin.h, 1);
        EXPECT_NEAR(frame[1], origin.v, 1);
        EXPECT_NEAR(frame[2], origin.h + size.imageWidth, 1);
        EXPECT_NEAR(frame[3], origin.v + size.imageHeight, 1);
        // Strictly less, as the last column is the width less one.
        EXPECT_LT(frame[2], size.width);
        EXPECT_LT(frame[3], size.height);
        // The image inside it, all of it drawn.
        EXPECT_NE(pixels.At(origin.h + 4, origin.v + 4), (RGBA{0, 0, 0, 255}));
        // Four pixels in from the corner is clear of the frame's line, so a colour other than
        // black comes from the image.
        EXPECT_NE(pixels.At(origin.h + size.imageWidth - 4, origin.v + size.imageHeight - 4), (RGBA{0, 0, 0, 255}));
    }
}

} // namespace
} // namespace kvtest
