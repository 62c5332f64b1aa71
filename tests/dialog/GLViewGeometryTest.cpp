// The integer rules of the GL views: the fit at Init, the conversions, the viewports, zooming,
// the marquee, panning, the layouts and the navigator's reduction, on headless panes.

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "GLViewTestSupport.h"
#include "dialog/KV2NavViewMac.h"
#include "dialog/KV2PreviewViewMac.h"
#include "dialog/LumakGLView.h"
#include "dialog/LumakMessageHandler.h"
#include "dialog/LumakPreviewView.h"
#include "hostbridge/LumakModel.h"
#include "shared/LumakResultCodes.h"

namespace kvtest {
namespace {

// The model is declared before the pane and so outlives it. Views in the tests are created after
// this fixture and destroyed before it, which keeps their plain pointers to both valid.
struct ModelAndPane {
    ModelAndPane(float imageW, float imageH, int paneW, int paneH)
        : model(nullptr), pane(std::make_unique<KV2PreviewViewMac>(NewHeadlessPane(paneW, paneH)))
    {
        model.Init(long(imageW), long(imageH), 3);
        model.scene = LumakScene(0, 0, imageW, imageH);
    }
    // The cast is unchecked; it holds because the constructor builds the pane on a headless one.
    ui::HeadlessGLPane& Headless() { return static_cast<ui::HeadlessGLPane&>(*pane->Pane()); }

    LumakModel model;
    std::unique_ptr<KV2PreviewViewMac> pane;
};

// The fit takes the smaller ratio of pane to image, but no more than 1: 800 / 4000 gives 0.2,
// while 400 x 300 would give 2 and stays at 1, centred at v (600 - 300) / 2 = 150 and h (800 -
// 400) / 2 = 200. An image taller than the pane gets a negative origin, -4700 in the last case.
TEST(GLViewInit, FitsCentresAndFallsBackToOnePixel)
{
    struct Case {
        float imageW, imageH;
        float magnification;
        int originV, originH;
    } cases[] = {
        {4000, 3000, 0.2f, 0, 0},
        {400, 300, 1.0f, 150, 200},
        // 0.06 would leave no column: one image pixel per screen pixel.
        {1, 10000, 1.0f, (600 - 10000) / 2, (800 - 1) / 2},
    };
    for (const Case& c : cases) {
        ModelAndPane fixture(c.imageW, c.imageH, 800, 600);
        LumakGLView view;
        view.SetModel(&fixture.model);
        LumakScene scene = fixture.model.scene;
        ASSERT_EQ(view.Init(fixture.pane.get(), scene), 0);
        EXPECT_FLOAT_EQ(view.GetMagnification(), c.magnification) << c.imageW;
        EXPECT_EQ(view.GetDrawOrigin(), (VPoint{c.originV, c.originH})) << c.imageW;
    }
}

// A width of zero is enough to make a scene empty, whatever its height. The probe's count runs on
// through the test, so 1 and then 2 mean one log entry for each refusal.
TEST(GLViewInit, RefusesNoModelAndEmptySceneLoggingOnce)
{
    ModelAndPane fixture(100, 100, 80, 60);
    LogProbe log;
    LumakGLView noModel;
    LumakScene scene = fixture.model.scene;
    EXPECT_EQ(noModel.Init(fixture.pane.get(), scene), 1005);
    EXPECT_EQ(log.Count(1005), 1);

    LumakGLView emptyScene;
    emptyScene.SetModel(&fixture.model);
    LumakScene empty(0, 0, 0, 10);
    EXPECT_EQ(emptyScene.Init(fixture.pane.get(), empty), 1005);
    EXPECT_EQ(log.Count(1005), 2);
}

TEST(GLViewConversions, RoundHalfUpTowardZero)
{
    ModelAndPane fixture(400, 300, 800, 600);
    LumakGLView view;
    view.SetModel(&fixture.model);
    LumakScene scene = fixture.model.scene;
    ASSERT_EQ(view.Init(fixture.pane.get(), scene), 0);

    // To image: subtract the origin, then divide, (30 - 10) / 0.5 = 40 and (40 - 20) / 0.5 = 40.
    // Back: multiply, then add the origin, 40 x 0.5 + 10 = 30. The conversions overwrite the point
    // passed in, so the second starts from the first one's result.
    view.SetMagnification(0.5f);
    view.SetDrawOrigin({10, 20});
    VPoint p{30, 40};
    view.LocalToImagePoint(&p);
    EXPECT_EQ(p, (VPoint{40, 40}));
    view.ImageToLocalPoint(&p);
    EXPECT_EQ(p, (VPoint{30, 40}));

    // -2 + 0.5 truncates to -1.
    view.SetMagnification(1.0f);
    view.SetDrawOrigin({0, 0});
    VPoint negative{-2, -2};
    view.LocalToImagePoint(&negative);
    EXPECT_EQ(negative, (VPoint{-1, -1}));
    // The same rule applies on the way back: -3 + 0.5 = -2.5 is cut to -2. Below zero a point thus
    // shifts by one even at magnification 1 with no offset.
    VPoint local{-2, -3};
    view.ImageToLocalPoint(&local);
    EXPECT_EQ(local, (VPoint{-1, -2}));

    VPoint screen{30, 40};
    // Screen to local takes off the draw origin, 30 - 10 = 20 and 40 - 20 = 20.
    view.SetDrawOrigin({10, 20});
    view.ScreenToLocalPoint(&screen);
    EXPECT_EQ(screen, (VPoint{20, 20}));
}

TEST(GLViewConversions, MinimumMagnificationFromTheLargerSide)
{
    ModelAndPane fixture(2000, 1000, 80, 60);
    LumakGLView view;
    view.SetModel(&fixture.model);
    LumakScene scene = fixture.model.scene;
    ASSERT_EQ(view.Init(fixture.pane.get(), scene), 0);
    // 0.032 x 2000 = 64, so at the minimum the larger image side still covers 64 pixels. The
    // pane's size has no part in it: the zoom test meets the same limit in a pane of 800 x 600.
    EXPECT_FLOAT_EQ(view.GetMinMag(), 0.032f);
    EXPECT_FLOAT_EQ(view.GetMaxMag(), 8.0f);
}

TEST(GLViewFrame, IsThePaneRectangleInItsWindow)
{
    ModelAndPane fixture(100, 100, 300, 200);
    // SetOrigin takes x before y. The frame is this corner plus the pane's size: 25 + 200 = 225
    // and 40 + 300 = 340.
    fixture.Headless().SetOrigin(40, 25);
    LumakGLView view;
    view.SetModel(&fixture.model);
    LumakScene scene = fixture.model.scene;
    ASSERT_EQ(view.Init(fixture.pane.get(), scene), 0);
    const VRect frame = view.GetFrame();
    EXPECT_EQ(frame.top, 25);
    EXPECT_EQ(frame.left, 40);
    EXPECT_EQ(frame.bottom, 225);
    EXPECT_EQ(frame.right, 340);
}

TEST(ViewportManager, HitTestsWithEdgesAndRefusesUnknownIds)
{
    auto pane = NewHeadlessPane(300, 200);
    // Making a viewport current sets GL state, so a context has to be current beforehand.
    ASSERT_TRUE(pane->MakeCurrent());
    LumakViewportManager viewports;
    // The arguments are id, x, y, width and height. Columns 101 to 103 form the gap between the
    // two, and both edges facing it belong to their viewports: h 100 hits the first, 104 the
    // second, 102 neither.
    viewports.CreateViewport(1, 0, 0, 100, 100);
    viewports.CreateViewport(2, 104, 0, 100, 100);
    EXPECT_EQ(viewports.HitTest({50, 100}), 1);
    EXPECT_EQ(viewports.HitTest({50, 102}), -1);
    EXPECT_EQ(viewports.HitTest({50, 104}), 2);
    // Turns a position in the list into an id; a position before the start or past the end gives
    // -1.
    EXPECT_EQ(viewports.GetViewportByIdx(-1), -1);
    EXPECT_EQ(viewports.GetViewportByIdx(1), 2);
    EXPECT_EQ(viewports.GetViewportByIdx(2), -1);

    ASSERT_EQ(viewports.MakeCurrent(2), 0);
    LogProbe log;
    // A refused id must leave the earlier choice in force, both in the manager and in GL, which is
    // why the viewport read back still starts at 104.
    EXPECT_EQ(viewports.MakeCurrent(9), 1005);
    EXPECT_EQ(log.Count(1005), 1);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 104);
    EXPECT_EQ(viewport[2], 100);
    EXPECT_EQ(viewports.GetCurrentViewport(), 2);
    int x, y, w, h;
    EXPECT_EQ(viewports.GetViewportDims(9, &x, &y, &w, &h), 1005);
    EXPECT_EQ(viewports.SetViewportDims(9, 0, 0, 1, 1), 1005);
    viewports.RemoveAllViewports();
    EXPECT_EQ(viewports.GetCurrentViewport(), -1);
}

// A preview over an image, refreshed into its layout.
struct Preview : ModelAndPane {
    // Mode and zoom stop go into the model first, because RefreshFromModel takes them from there.
    // Stop 0 is the fit and stop 8 is full size. EXPECT is used since ASSERT cannot return from a
    // constructor, so a failed setup is reported but the test goes on.
    Preview(float imageW, float imageH, int paneW, int paneH, int viewMode = 0, int zoomStop = 0)
        : ModelAndPane(imageW, imageH, paneW, paneH)
    {
        model.viewMode = viewMode;
        model.zoomStop = zoomStop;
        view.SetModel(&model);
        LumakScene scene = model.scene;
        EXPECT_EQ(view.Init(pane.get(), scene), 0);
        EXPECT_EQ(view.RefreshFromModel(), 0);
    }
    // As a member of the derived struct the view is destroyed before the pane and the model in the
    // base.
    LumakPreviewView view;
};

// A magnification between two stops moves to the neighbour in the asked direction: 0.7 goes up to
// 1 and 0.26 goes down to 0.25. At 8 and at the minimum of 0.032 the value stays and one beep
// sounds.
TEST(PreviewZoom, StepsThroughTheListAndBeepsAtTheLimits)
{
    Preview preview(2000, 1000, 800, 600);
    InputProbe input;
    struct Case {
        float from;
        bool in;
        float to;
        int beeps;
    } cases[] = {
        {0.7f, true, 1.0f, 0}, {1.0f, true, 2.0f, 0}, {8.0f, true, 8.0f, 1},
        {0.26f, false, 0.25f, 0}, {0.032f, false, 0.032f, 1},
    };
    for (const Case& c : cases) {
        // The probe counts beeps across the cases, so each case compares with its own start.
        const int beeps = input.Beeps();
        preview.view.SetMagnification(c.from);
        VPoint centre;
        preview.view.GetCurrentViewportCenter(&centre);
        if (c.in)
            preview.view.DoZoomIn(centre);
        else
            preview.view.DoZoomOut(centre);
        EXPECT_FLOAT_EQ(preview.view.GetMagnification(), c.to) << c.from;
        EXPECT_EQ(input.Beeps() - beeps, c.beeps) << c.from;
    }
}

TEST(PreviewZoom, ClickBringsTheImagePointToTheCentre)
{
    Preview preview(2000, 1000, 800, 600, 0, 8);
    preview.model.tool = 0;
    InputProbe input;
    VPoint click{100, 200};
    // Has to be computed before the click, since the zoom changes the conversion. The centred
    // image starts at v -200 and h -600, so the click at {100, 200} is image point {300, 800}.
    VPoint imagePoint = click;
    preview.view.LocalToImagePoint(&imagePoint);
    // The handlers get copies, which keeps click intact for the second round.
    VPoint down = click, up = click;
    preview.view.OnMouseDown(down);
    preview.view.OnMouseUp(up);
    EXPECT_FLOAT_EQ(preview.view.GetMagnification(), 2.0f);
    VPoint centre;
    preview.view.GetImageCenter(&centre);
    EXPECT_EQ(centre, imagePoint);

    // With Option the click zooms out.
    input.Hold(plat::kModifierOption);
    down = up = click;
    preview.view.OnMouseDown(down);
    preview.view.OnMouseUp(up);
    EXPECT_FLOAT_EQ(preview.view.GetMagnification(), 1.0f);
}

TEST(PreviewMarquee, EitherDirectionGivesOneRectangle)
{
    struct Drag {
        VPoint from, to;
    } drags[] = {{{10, 20}, {60, 120}}, {{60, 120}, {10, 20}}, {{60, 20}, {10, 120}}};
    for (const Drag& d : drags) {
        LumakPreviewMarquee marquee;
        // At 0.5 the drag from h 20 to 120 and v 10 to 60 begins at image x 20 / 0.5 = 40 and y 10
        // / 0.5 = 20. pixelWidth and pixelHeight give the size in viewport pixels, 100 x 50.
        marquee.magX = marquee.magY = 0.5f;
        marquee.startMarqueeSession(d.from);
        // An intermediate position must leave no trace: the rectangle depends on the first and the
        // last point alone.
        marquee.tickleMarqueeSession({35, 70});
        marquee.tickleMarqueeSession(d.to);
        marquee.stopMarqueeSession(d.to);
        EXPECT_FLOAT_EQ(marquee.x, 40.0f);
        EXPECT_FLOAT_EQ(marquee.y, 20.0f);
        EXPECT_EQ(marquee.pixelWidth(), 100);
        EXPECT_EQ(marquee.pixelHeight(), 50);
    }
    // A press and release at one point gives an empty marquee at 0, not one placed at 5, so a
    // click can be told from a drag by its width.
    LumakPreviewMarquee click;
    click.startMarqueeSession({5, 5});
    click.stopMarqueeSession({5, 5});
    EXPECT_EQ(click.width, 0.0f);
    EXPECT_EQ(click.x, 0.0f);
}

TEST(PreviewMarquee, ZoomsToFitTheMarqueeCentredOnIt)
{
    Preview preview(4000, 3000, 800, 600, 0, 5);
    ASSERT_FLOAT_EQ(preview.view.GetMagnification(), 0.5f);
    LumakScene marquee(1000, 800, 200, 100, 0.5f, 0.5f); // 100 x 50 viewport pixels
    // The marquee is 100 x 50 on screen in a viewport of 800 x 600. The smaller of 800 / 100 = 8
    // and 600 / 50 = 12 decides, and 0.5 x 8 = 4. Its middle is x 1000 + 100 and y 800 + 50.
    preview.view.DoZoom(marquee);
    EXPECT_FLOAT_EQ(preview.view.GetMagnification(), 4.0f);
    VPoint centre;
    preview.view.GetImageCenter(&centre);
    EXPECT_EQ(centre, (VPoint{850, 1100}));
}

TEST(PreviewPan, StopsWithTheImageEdgeAtTheViewportCentre)
{
    Preview preview(2000, 1000, 800, 600, 0, 8);
    // DoPan takes the horizontal distance first. A huge negative pan stops with the image's top
    // left corner at the viewport centre, {300, 400}; a huge positive one stops with the bottom
    // right corner there.
    preview.view.DoPan(-100000, -100000);
    EXPECT_EQ(preview.view.GetDrawOrigin(), (VPoint{300, 400}));
    preview.view.DoPan(100000, 100000);
    EXPECT_EQ(preview.view.GetDrawOrigin(), (VPoint{300 - 1000, 400 - 2000}));

    // A pan drag moves the image with the pointer.
    Preview dragged(2000, 1000, 800, 600, 0, 8);
    dragged.model.tool = 1;
    const VPoint before = dragged.view.GetDrawOrigin();
    // The pointer goes 10 down and 20 to the left, and the origin follows by the same amounts. The
    // release at the last dragged point must add nothing further.
    VPoint down{300, 400}, move{310, 380}, up{310, 380};
    dragged.view.OnMouseDown(down);
    dragged.view.OnMouseDragged(move);
    dragged.view.OnMouseUp(up);
    EXPECT_EQ(dragged.view.GetDrawOrigin(), (VPoint{before.v + 10, before.h - 20}));
}

TEST(PreviewStops, SmallImageSelectsFullSizeCentredWithinLimits)
{
    Preview preview(300, 200, 800, 600);
    // The fixture asked for stop 0, but an image smaller than the pane is shown at full size, and
    // the view writes the stop really used back to the model.
    EXPECT_EQ(preview.model.zoomStop, 8);
    EXPECT_FLOAT_EQ(preview.view.GetMagnification(), 1.0f);
    EXPECT_EQ(preview.view.GetDrawOrigin(), (VPoint{200, 250}));
    VPoint centre;
    preview.view.GetImageCenter(&centre);
    EXPECT_EQ(centre, (VPoint{100, 150}));
}

TEST(PreviewLayouts, ModesAtAnOddPaneSize)
{
    // Each viewport is listed as id, x, y, width and height. Two viewports share what a gap of 4
    // leaves, rounded down: (801 - 4) / 2 = 398, the second starting at 402, with one column left
    // over. GL counts y from the bottom, so 104 at y 302 is the upper one. Modes 2 and 4 use a
    // single viewport.
    struct Case {
        int mode;
        int current;
        std::vector<std::array<int, 5>> viewports;
    } cases[] = {
        {0, 101, {{101, 0, 0, 801, 601}}},
        {1, 102, {{102, 0, 0, 398, 601}, {103, 402, 0, 398, 601}}},
        {2, 101, {{101, 0, 0, 801, 601}}},
        {3, 104, {{104, 0, 302, 801, 298}, {105, 0, 0, 801, 298}}},
        {4, 101, {{101, 0, 0, 801, 601}}},
    };
    for (const Case& c : cases) {
        Preview preview(2000, 1000, 801, 601, c.mode);
        LumakViewportManager& viewports = preview.view.Viewports();
        ASSERT_EQ(viewports.GetViewportCount(), int(c.viewports.size())) << c.mode;
        EXPECT_EQ(viewports.GetCurrentViewport(), c.current);
        for (size_t i = 0; i < c.viewports.size(); ++i) {
            int x, y, w, h;
            ASSERT_EQ(viewports.GetViewportDims(c.viewports[i][0], &x, &y, &w, &h), 0);
            EXPECT_EQ((std::array<int, 5>{c.viewports[i][0], x, y, w, h}), c.viewports[i]) << c.mode;
        }
    }
    LogProbe log;
    ModelAndPane bad(200, 100, 80, 60);
    bad.model.viewMode = 7;
    LumakPreviewView view;
    view.SetModel(&bad.model);
    LumakScene scene = bad.model.scene;
    EXPECT_EQ(view.Init(bad.pane.get(), scene), kLumakErrParam);
    bad.model.viewMode = 0;
    // A refused Init leaves the view usable: the same object is initialised again once the mode is
    // valid.
    ASSERT_EQ(view.Init(bad.pane.get(), scene), 0);
    ASSERT_EQ(view.RefreshFromModel(), 0);
    const float magnification = view.GetMagnification();
    bad.model.viewMode = 7;
    // Stop 8 would change the magnification from 0.4 to 1. That it stays shows that a bad mode is
    // refused before the zoom from the model is applied.
    bad.model.zoomStop = 8;
    EXPECT_EQ(view.RefreshFromModel(), kLumakErrParam);
    EXPECT_FLOAT_EQ(view.GetMagnification(), magnification);
    EXPECT_EQ(log.Count(kLumakErrParam), 2);
}

TEST(PreviewDrawing, LabelsAndBorderByPixel)
{
    // Side by side: "Before" top right of the left viewport, "After" top left of the right one.
    Preview preview(100, 50, 400, 200, 1, 8);
    preview.view.OnDraw();
    const PanePixels pixels = ReadPane(preview.Headless());
    pixels.Save("preview_layout_side_by_side");
    auto bright = [](RGBA p) { return p[0] > 150; };
    // Each viewport is (400 - 4) / 2 = 198 wide, so the left one ends at 198 and the right one
    // begins at 202. The labels are looked for in boxes against these edges, and the third box,
    // below the image, must stay dark.
    EXPECT_TRUE(pixels.AnyInside(198 - 70, 0, 198, 21, bright));
    EXPECT_TRUE(pixels.AnyInside(202, 0, 262, 21, bright));
    EXPECT_FALSE(pixels.AnyInside(60, 150, 130, 200, bright));
    // The grey border one pixel outside the image, centred in each viewport.
    const VPoint origin = preview.view.GetDrawOrigin();
    // A line on a pixel edge lands on either side of it.
    auto grey = [](RGBA p) { return p[0] >= 70 && p[0] <= 84 && p[0] == p[1]; };
    // The image is 100 x 50 in a viewport of 198 x 200, so its origin is h 49 and v 75. One row of
    // the left edge is searched; the second check stays 2 pixels inside the image, where no grey
    // may appear.
    EXPECT_TRUE(pixels.AnyInside(origin.h - 2, origin.v + 20, origin.h, origin.v + 21, grey));
    EXPECT_FALSE(pixels.AnyInside(origin.h + 2, origin.v + 2, origin.h + 98, origin.v + 48, grey));
}

TEST(PreviewDrawing, LabelsOfEachModeByPixel)
{
    // Label boxes in view coordinates {left, top, right, bottom} for a 400 x 200 pane.
    struct Case {
        int mode;
        std::vector<std::array<int, 4>> boxes;
    } cases[] = {
        {0, {}},
        {2, {{128, 0, 198, 21}, {204, 0, 264, 21}}},
        {3, {{330, 77, 400, 98}, {340, 102, 400, 123}}},
        {4, {{330, 75, 400, 96}, {340, 102, 400, 123}}},
    };
    // The threshold lies above the border's grey of 70 to 84, so the border does not count as part
    // of a label.
    auto bright = [](RGBA p) { return p[0] > 150; };
    for (const Case& c : cases) {
        Preview preview(40, 20, 400, 200, c.mode, 8);
        preview.view.OnDraw();
        const PanePixels pixels = ReadPane(preview.Headless());
        pixels.Save("preview_labels_mode" + std::to_string(c.mode));
        for (const auto& box : c.boxes) {
            EXPECT_TRUE(pixels.AnyInside(box[0], box[1], box[2], box[3], bright)) << c.mode << " at " << box[0];
        }
        // Nothing bright outside the labels.
        int outside = 0;
        // Scans the whole pane, so a label that is misplaced or drawn in the wrong mode shows up
        // as well. Mode 0 has no boxes and therefore allows no bright pixel at all, the image
        // included.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x) {
                bool inBox = false;
                for (const auto& box : c.boxes)
                    inBox |= x >= box[0] && x < box[2] && y >= box[1] && y < box[3];
                outside += !inBox && bright(pixels.At(x, y));
            }
        EXPECT_EQ(outside, 0) << c.mode;
    }
}

TEST(PreviewRoi, IsTheVisibleRegionIntersectedWithTheImage)
{
    Preview preview(2000, 1000, 800, 600, 0, 8);
    LumakScene roi;
    preview.view.GetROI(&roi);
    // At full size one image pixel covers one screen pixel, so the visible part of the 2000 x 1000
    // image is as large as the pane.
    EXPECT_EQ(roi.pixelWidth(), 800);
    EXPECT_EQ(roi.pixelHeight(), 600);
    LogProbe log;
    // A null result pointer is logged and otherwise ignored.
    preview.view.GetROI(nullptr);
    EXPECT_EQ(log.Count(1005), 1);
}

// The pane's resize report reaches the view as the dialog's controller passes it on.
class ResizeRelay : public LumakMessageHandler {
public:
    // Keeps a reference, so the view has to outlive the relay.
    explicit ResizeRelay(LumakPreviewView& view) : view_(view) {}
    long HandleMessage(int message, long, double) override
    {
        // Only the size report is passed on. Draw messages are dropped, so what the tests find
        // after a resize is the work of OnSize.
        if (message == 10002)
            view_.OnSize();
        return 0;
    }

private:
    LumakPreviewView& view_;
};

std::array<int, 4> ViewportDims(LumakPreviewView& view, int id)
{
    // Starts at zero, so an unknown id gives a failed expectation and four zeros instead of stray
    // values.
    std::array<int, 4> dims{};
    EXPECT_EQ(view.Viewports().GetViewportDims(id, &dims[0], &dims[1], &dims[2], &dims[3]), 0);
    return dims;
}

std::array<int, 4> GLViewport()
{
    std::array<GLint, 4> viewport{};
    // Asks the context that is current at the moment, so it tells what the last resize left set
    // there.
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    return {viewport[0], viewport[1], viewport[2], viewport[3]};
}

// Traced for the panned case: the centre starts at image point {500, 1000}, and a pan of 100
// across and 50 down at 0.5 moves it to {600, 1200}. The new pane of 1001 x 701 has its centre at
// {350.5, 500.5}, rounded to {351, 501}, so the origin becomes 351 - 300 and 501 - 600.
TEST(PreviewResize, KeepsTheZoomAndTheImagePointAtTheCentre)
{
    struct Case {
        const char* what;
        float imageW, imageH;
        int mode, stop;
        int panH, panV;
        int newW, newH;
        float magnification;
        VPoint origin; // after the resize
    } cases[] = {
        // The origins put the image point that was at the centre, at the centre of the new
        // (current) viewport, in image pixels at the magnification.
        {"small image at 100 %", 300, 200, 0, 8, 0, 0, 725, 653, 1.0f, {327 - 100, 363 - 150}},
        {"panned, at 50 %", 2000, 1000, 0, 5, 100, 50, 1001, 701, 0.5f, {351 - 300, 501 - 600}},
        {"shrinking, at 100 %", 2000, 1000, 0, 8, 0, 0, 401, 301, 1.0f, {151 - 500, 201 - 1000}},
        // The left viewport; the fit's 199 / 0.4f falls just below 497.5.
        {"side by side", 2000, 1000, 1, 8, 0, 0, 1000, 600, 1.0f, {300 - 500, 249 - 497}},
    };
    for (const Case& c : cases) {
        Preview preview(c.imageW, c.imageH, 800, 600, c.mode, c.stop);
        ResizeRelay relay(preview.view);
        preview.pane->SetEventHandler(&relay);
        preview.view.DoPan(c.panH, c.panV);
        // Measured after the pan and before the resize; this is the point that has to be found at
        // the centre again.
        VPoint centre;
        preview.view.GetImageCenter(&centre);

        // The headless pane reports its new size within this call, through the relay to OnSize, so
        // the results can be checked at once.
        preview.Headless().Resize(c.newW, c.newH);
        EXPECT_FLOAT_EQ(preview.view.GetMagnification(), c.magnification) << c.what;
        EXPECT_EQ(preview.view.GetDrawOrigin(), c.origin) << c.what;
        VPoint after;
        preview.view.GetImageCenter(&after);
        EXPECT_EQ(after, centre) << c.what;
        LumakPreviewView::ViewportRect layout[2];
        int count = 0;
        // The expected viewports come from the same Layout function, worked out afresh for the new
        // size, so this checks that the resize applied the layout; the numbers themselves are
        // tested with the modes above.
        ASSERT_TRUE(LumakPreviewView::Layout(c.mode, c.newW, c.newH, layout, count));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(ViewportDims(preview.view, layout[i].id),
                      (std::array<int, 4>{layout[i].x, layout[i].y, layout[i].width, layout[i].height}))
                << c.what;
        // The first viewport of the layout must be the one set in GL, as it is the current one.
        EXPECT_EQ(GLViewport(), (std::array<int, 4>{layout[0].x, layout[0].y, layout[0].width, layout[0].height}))
            << c.what;
    }
}

// At the fit the zoom is not kept but worked out again: 800 / 2000 = 0.4 before, and afterwards
// the smaller of 1000 / 2000 = 0.5 and 800 / 1000 = 0.8. The image then fills the width and is
// centred in height at 150.
TEST(PreviewResize, AFittedImageFitsTheNewSize)
{
    Preview preview(2000, 1000, 800, 600);
    ResizeRelay relay(preview.view);
    preview.pane->SetEventHandler(&relay);
    ASSERT_FLOAT_EQ(preview.view.GetMagnification(), 0.4f);
    preview.Headless().Resize(1000, 800);
    EXPECT_FLOAT_EQ(preview.view.GetMagnification(), 0.5f);
    EXPECT_EQ(preview.view.GetDrawOrigin(), (VPoint{(800 - 500) / 2, 0}));
}

} // namespace
} // namespace kvtest
