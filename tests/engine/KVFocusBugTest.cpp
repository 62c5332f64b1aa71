// The focus-bug control: geometry, hit test, drags, and what Draw leaves in a headless context.

#include "engine/KVFocusBug.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GLTestContext.h"
#include "engine/KVMainDialogModel.h"
#include "platform/ModifierKeys.h"

namespace {

using kvtest::GLTestContext;
using kvtest::RGBA;

// Directions are in radians, counter-clockwise from the positive x axis with y pointing up.
constexpr float kPi = std::numbers::pi_v<float>;

// Puts the keys member in place of the real keyboard's modifier keys, so a test presses Shift or
// Option by assigning to it. GoogleTest builds a new fixture for each test, so keys starts at 0
// and the bug at its default geometry.
class FocusBugTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda reads keys when it is called, not when it is installed, so a change between
        // two Tickle calls counts from the second one on.
        plat::SetModifierKeySource([this] { return keys; });
    }
    // The installed lambda captures this fixture, so it must be replaced before the fixture is
    // destroyed; a later query would otherwise go through a dangling pointer.
    void TearDown() override { plat::SetModifierKeySource({}); }

    uint32_t keys = 0;
    KVFocusBug bug;
};

// Shape 1 is a square of half side 28, so its edge lies at 28 divided by the cosine of the angle
// to the nearest axis, cut to a whole number: 39.6 becomes 39 at pi/4 and 32.3 becomes 32 at pi/6.
// Negative angles and angles beyond a full turn have to fold back onto the same square. Shape 0 is
// a circle of radius 28, and shape 2 has no body, hence 0.
TEST_F(FocusBugTest, BodyEdgeDistanceByShape)
{
    struct Row {
        int shape;
        float theta;
        float expected;
    };
    for (const Row& row : {Row{1, 0, 28}, Row{1, kPi / 4, 39}, Row{1, kPi / 2, 28}, Row{1, -kPi / 4, 39},
                           Row{1, 3 * kPi / 4, 39}, Row{1, 2 * kPi + kPi / 4, 39}, Row{1, kPi / 6, 32},
                           Row{0, kPi / 4, 28}, Row{0, 1.0f, 28}, Row{2, 0, 0}}) {
        bug.SetShape(row.shape);
        EXPECT_EQ(bug.CalcBugBodyRadius(row.theta), row.expected) << row.shape << " at " << row.theta;
    }
}

TEST_F(FocusBugTest, InitialGeometryAndAccessors)
{
    EXPECT_FLOAT_EQ(bug.GetApertureWidth(), 0.25f);
    EXPECT_FLOAT_EQ(bug.GetApertureHeight(), 0.25f);
    EXPECT_FLOAT_EQ(bug.GetApertureFeatherAmount(), 0.5f);
    EXPECT_FLOAT_EQ(bug.GetBlurAmount(), 0.25f);
    EXPECT_FLOAT_EQ(bug.GetVignetteLightness(), 0.5f);
    EXPECT_FLOAT_EQ(bug.GetVignetteMidpoint(), 0.25f);

    struct Grip {
        int part;
        float x, y;
    };
    // A grip's centre lies at body radius plus leg length plus 3, and a width or height of 1 makes
    // a leg of 60: 28 + 0.25 * 60 + 3 = 46. Parts 5, 4, 3 and 6 are the right, top, left and
    // bottom legs.
    for (const Grip& grip : {Grip{5, 46, 0}, Grip{4, 0, 46}, Grip{3, -46, 0}, Grip{6, 0, -46}}) {
        const Vec2 at = bug.GetLegGripPos(grip.part);
        EXPECT_NEAR(at.x, grip.x, 1e-4) << grip.part;
        EXPECT_NEAR(at.y, grip.y, 1e-4) << grip.part;
    }
    // By default the antennas stand at pi/4 and 3 pi/4. The grip lies at 28 + 0.25 * 120 + 6 = 64
    // from the centre, so both coordinates are about 45.25, with x negated for part 1.
    const float antenna = 28 * std::cos(kPi / 4) + 36 * std::cos(kPi / 4);
    EXPECT_NEAR(bug.GetAntennaGripPos(2).x, antenna, 1e-4);
    EXPECT_NEAR(bug.GetAntennaGripPos(1).x, -antenna, 1e-4);
    EXPECT_NEAR(bug.GetAntennaGripPos(1).y, antenna, 1e-4);
    VRectf box;
    bug.GetLegGripBoundingBox(5, box);
    // The vertical limits are the first and third fields. The grip at (46, 0) reaches 4 to each
    // side, which gives -4 to 4 vertically and 42 to 50 horizontally.
    EXPECT_EQ(box, (VRectf{-4, 42, 4, 50}));
    bug.GetBugBodyBoundingBox(box);
    EXPECT_EQ(box, (VRectf{-28, -28, 28, 28}));
    EXPECT_NEAR(bug.GetBodyTipPos().y, 21.5f, 1e-4);

    // Values out of range are clamped, not refused: a width of 3 stops at the longest leg, 120,
    // and a negative height becomes 0. Lightness is stored as a direction, so 0 turns the vignette
    // antenna to pi, the end of its quadrant.
    bug.SetApertureWidth(3.0f);
    bug.SetApertureHeight(-1.0f);
    bug.SetBlurAmount(0.5f);
    bug.SetApertureFeatherAmount(2.0f);
    bug.SetVignetteLightness(0.0f);
    bug.SetVignetteMidpoint(-0.5f);
    EXPECT_EQ(bug.GetWidthLegLength(), 120.0f);
    EXPECT_EQ(bug.GetHeightLegLength(), 0.0f);
    EXPECT_FLOAT_EQ(bug.GetBlurAmount(), 0.5f);
    EXPECT_FLOAT_EQ(bug.GetApertureFeatherAmount(), 1.0f);
    EXPECT_FLOAT_EQ(bug.GetVignetteAntennaAngle(), kPi);
    EXPECT_FLOAT_EQ(bug.GetVignetteMidpoint(), 0.0f);
}

TEST_F(FocusBugTest, HitTestFindsThePartUnderThePointer)
{
    GLTestContext gl(8, 8); // Draw keeps the scene whose magnification the markers use
    KVMainDialogModel model(nullptr);
    model.Init(300, 200, 3);
    // The second bug supplies the marker, part 11, that the last rows look for. It lies 60 image
    // pixels above the current bug, so in the bug's coordinates it is at (0, 60) at magnification
    // 1 and at (0, 120) at magnification 2.
    model.focusBugCount = 2;
    model.currentFocusBug = 0;
    model.FocusBugCenter[0] = Vec2{0.5f, 0.5f};        // (150, 100)
    model.FocusBugCenter[1] = Vec2{0.5f, 40.0f / 200}; // (150, 40)
    bug.SetModel(&model);
    struct Row {
        float x, y;
        uint32_t keys;
        float mag;
        int expected;
    };
    // The rows sit close to the borders between parts. At 26.9 from the centre the pointer is
    // still on the body, at 28 and 29 it is on the rim, and at 30 it is on nothing. The leg grip
    // answers at (50.9, 4.9), 4.9 off its centre on both axes, so its hit area is a square a
    // little larger than its bounding box.
    const Row rows[] = {
        {0, 0, 0, 1, 8},     {0, 0, plat::kModifierOption, 1, 7}, {26.9f, 0, 0, 1, 8}, {28, 0, 0, 1, 9},
        {0, -29, 0, 1, 9},   {30, 0, 0, 1, 0},                   {46, 0, 0, 1, 5},    {50.9f, 4.9f, 0, 1, 5},
        {0, 46, 0, 1, 4},    {-46, 0, 0, 1, 3},                  {0, -46, 0, 1, 6},   {45, 45, 0, 1, 2},
        {-45, 45, 0, 1, 1},  {3, 60, 0, 1, 11},                  {3, 75, 0, 1, 0},    {3, 120, 0, 2, 11},
        {3, 140, 0, 2, 0},
    };
    for (const Row& row : rows) {
        keys = row.keys;
        LumakScene scene(0, 0, 300, 200, row.mag, row.mag);
        // This has to come before HitTest, or the pointer would be judged at the magnification of
        // the row before.
        bug.Draw(scene);
        EXPECT_EQ(bug.HitTest(row.x, row.y), row.expected) << row.x << ", " << row.y << " x" << row.mag;
        EXPECT_EQ(bug.GetActivePart(), row.expected);
    }
    // A hit on the rim also stores the pointer's direction, atan2(y, x), from which the next dial
    // drag measures its turn. The left side gives pi and the bottom -pi/2.
    EXPECT_EQ(bug.HitTest(-28, 0), 9);
    EXPECT_FLOAT_EQ(bug.GetDialAngle(), kPi);
    EXPECT_EQ(bug.HitTest(0, -28), 9);
    EXPECT_FLOAT_EQ(bug.GetDialAngle(), -kPi / 2);
}

// Both grips land at distance 46 in direction pi/4: the leg with 28 + 15 + 3, the antenna with 28
// + 0.1 * 120 + 6. The order in which HitTest tries the parts then decides, and legs come before
// antennas.
TEST_F(FocusBugTest, ALegGripWinsOverAnOverlappingAntennaGrip)
{
    bug.SetApertureAngle(-kPi / 4); // the top leg points to pi/4
    bug.SetBlurAmount(0.1f);        // the blur antenna's grip on the same spot
    const Vec2 leg = bug.GetLegGripPos(4);
    const Vec2 antenna = bug.GetAntennaGripPos(2);
    ASSERT_NEAR(leg.x, antenna.x, 0.5f);
    EXPECT_EQ(bug.HitTest(leg.x, leg.y), 4);
}

// One drag: the state before it, the pointer's position relative to the bug's centre, and the
// state expected after it. Lengths are leg lengths from 0 to 120, not the width and height the
// setters take.
struct DragRow {
    const char* what;
    int part;
    uint32_t keys;
    float x, y;
    float width, height, angle; // leg lengths before, and the angle
    float expectedWidth, expectedHeight, expectedAngle;
};

TEST_F(FocusBugTest, DraggingALegSetsLengthsAndAngle)
{
    const uint32_t shift = plat::kModifierShift;
    const uint32_t commandShift = plat::kModifierCommand | plat::kModifierShift;
    const uint32_t option = plat::kModifierOption;
    // The dragged leg gets the pointer's distance less 28 and 3, so 100 gives 69. The angle is the
    // pointer's direction less the leg's own offset of 0, pi/2, pi or 3 pi/2 and is not wrapped,
    // which is why the bottom leg pulled to the right gives -3 pi/2. Option scales the other leg
    // by the same factor, 30 to 60 turning 15 into 30, unless the old length is 0 and there is no
    // factor to take.
    const DragRow rows[] = {
        {"right leg out", 5, 0, 100, 0, 15, 15, 0.3f, 69, 15, 0},
        {"right leg up, clamped", 5, 0, 0, 200, 15, 15, 0, 120, 15, kPi / 2},
        {"shift keeps the angle", 5, shift, 0, 200, 15, 15, 0.3f, 120, 15, 0.3f},
        {"command-shift keeps the length", 5, commandShift, 0, 200, 15, 15, 0, 15, 15, kPi / 2},
        {"shift with option is not option", 5, shift | option, 91, 0, 30, 15, 0, 60, 15, 0.0f},
        {"option keeps the proportions", 5, option, 91, 0, 30, 15, 0, 60, 30, 0},
        {"option from no length", 5, option, 91, 0, 0, 15, 0, 60, 15, 0},
        {"option clamps", 5, option, 91, 0, 30, 100, 0, 60, 120, 0},
        {"left leg", 3, 0, -100, 0, 15, 15, 1, 69, 15, 0},
        {"top leg", 4, 0, 0, 100, 15, 15, 1, 15, 69, 0},
        {"bottom leg", 6, 0, 100, 0, 15, 15, 1, 15, 69, -3 * kPi / 2},
        {"top leg with option", 4, option, 0, 91, 20, 30, 0, 40, 60, 0},
        {"a pointer on the centre", 5, 0, 0, 0, 15, 15, 0.3f, 15, 15, 0.3f},
    };
    for (const DragRow& row : rows) {
        SCOPED_TRACE(row.what);
        // The one bug serves every row, so lengths, angle and active part are set anew; otherwise
        // a row would start from the result of the row before.
        bug.SetApertureWidth(row.width / 60);
        bug.SetApertureHeight(row.height / 60);
        bug.SetApertureAngle(row.angle);
        bug.SetActivePart(row.part);
        keys = row.keys;
        bug.Tickle(row.x, row.y);
        EXPECT_NEAR(bug.GetWidthLegLength(), row.expectedWidth, 1e-3);
        EXPECT_NEAR(bug.GetHeightLegLength(), row.expectedHeight, 1e-3);
        EXPECT_NEAR(bug.GetApertureAngle(), row.expectedAngle, 1e-5);
    }
    EXPECT_FLOAT_EQ(bug.GetApertureWidth(), 0.25f);
}

TEST_F(FocusBugTest, AntennasStayInTheirQuadrant)
{
    struct Row {
        int part;
        float x, y;
        float expectedAngle;
    };
    // A drag through the upper right or lower left ends at pi/2 or pi; a pointer that jumps
    // straight into the lower right leaves the antenna where it was.
    const Row vignette[] = {{1, -50, 50, 3 * kPi / 4}, {1, 10, 50, kPi / 2}, {1, 40, -40, kPi / 2},
                            {1, -50, -10, kPi},        {1, 40, -40, kPi},     {2, 50, 0, 0},
                            {2, -50, 30, kPi / 2},      {2, -40, -40, kPi / 2}};
    // The rows build on each other. The third expects pi/2 because the second left the antenna
    // there, and the fifth expects pi because of the fourth, so they can't be reordered.
    for (const Row& row : vignette) {
        bug.SetActivePart(row.part);
        bug.Tickle(row.x, row.y);
        const float angle = row.part == 1 ? bug.GetVignetteAntennaAngle() : bug.GetBlurAntennaAngle();
        EXPECT_NEAR(angle, row.expectedAngle, 1e-5) << row.part << " to " << row.x << ", " << row.y;
    }
    bug.SetActivePart(1);
    bug.Tickle(-50, 50);
    // The length is the pointer's distance less 28 for the body and 6 for the grip: 70.7 - 34 =
    // 36.7, a midpoint of about 0.31.
    EXPECT_NEAR(bug.GetVignetteMidpoint() * 120, std::hypot(50.0f, 50.0f) - 28 - 6, 1e-3);
    keys = plat::kModifierShift;
    bug.Tickle(-10, 100);
    EXPECT_NEAR(bug.GetVignetteAntennaAngle(), 3 * kPi / 4, 1e-5);
    // The midpoint is read after the Shift drag, which kept the angle but changed the length.
    // Command-Shift does the reverse: the angle follows the pointer and the length stays.
    keys = plat::kModifierCommand | plat::kModifierShift;
    const float midpoint = bug.GetVignetteMidpoint();
    bug.Tickle(-100, 10);
    EXPECT_FLOAT_EQ(bug.GetVignetteMidpoint(), midpoint);
    EXPECT_LT(bug.GetVignetteAntennaAngle(), kPi);
}

// The tilt vector is kept relative to the bug's own axes, so the pointer is turned back by the
// aperture angle: with the bug at pi/2, (10, 0) becomes (0, -10). Shape 2 ignores the drag; a
// turned (0, 10) would have brought y to 0.
TEST_F(FocusBugTest, TheTiltHandleTurnsThePointerIntoTheBugsFrame)
{
    bug.SetApertureAngle(kPi / 2);
    bug.SetActivePart(7);
    bug.Tickle(10, 0);
    EXPECT_NEAR(bug.GetApertureTiltVector().x, 0.0f, 1e-5);
    EXPECT_NEAR(bug.GetApertureTiltVector().y, -10.0f, 1e-5);
    bug.SetShape(2);
    bug.Tickle(0, 10);
    EXPECT_NEAR(bug.GetApertureTiltVector().y, -10.0f, 1e-5);
}

TEST_F(FocusBugTest, TheRimIsADialForTheOpacity)
{
    // The hit makes the rim the active part and sets the dial's start to 0, and the Tickle calls
    // below depend on both.
    ASSERT_EQ(bug.HitTest(28, 0), 9);
    bug.Tickle(0, 28); // a quarter turn counter-clockwise
    EXPECT_FLOAT_EQ(bug.GetOpacity(), 0.5f);
    // Half a turn is worth 1.0, and opacity stays between 0.1 and 1. This second quarter would
    // reach 0 and stops at 0.1. Turning back then counts from the clamped value, so the next step
    // gives 0.6 and not 0.5.
    bug.Tickle(-28, 0);
    EXPECT_FLOAT_EQ(bug.GetOpacity(), 0.1f);
    bug.Tickle(0, 28);
    EXPECT_FLOAT_EQ(bug.GetOpacity(), 0.6f);
    bug.Tickle(28, 0);
    bug.Tickle(0, -28);
    EXPECT_FLOAT_EQ(bug.GetOpacity(), 1.0f);

    // Across the negative x axis the turn is the small one, not a whole revolution.
    bug.SetOpacity(0.5f);
    ASSERT_EQ(bug.HitTest(-28, 4), 9);
    // Going from (-28, 4) to (-28, -4) turns by about 0.28 radians and costs about 0.09 of
    // opacity. The raw difference of the two atan2 values is nearly -2 pi and would drive the
    // opacity to its upper limit.
    bug.Tickle(-28, -4);
    EXPECT_NEAR(bug.GetOpacity(), 0.5f - 2 * std::atan2(4.0f, 28.0f) / kPi, 1e-5);
    bug.Tickle(-28, 4);
    EXPECT_NEAR(bug.GetOpacity(), 0.5f, 1e-5);
    // The centre has no direction, so the opacity must stay as it is.
    bug.Tickle(0, 0);
    EXPECT_NEAR(bug.GetOpacity(), 0.5f, 1e-5);
}

// Draws into a real 200 by 200 context and reads pixels back. One unit is one pixel, so an offset
// of 46 from the centre is read at pixel 146.
class FocusBugDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        GLint stencil = 0;
        glGetIntegerv(GL_STENCIL_BITS, &stencil);
        // The tilt grid is clipped with the stencil buffer, so a context without one could not run
        // these tests.
        ASSERT_GE(stencil, 1);
        model.Init(200, 200, 3);
        model.focusBugCount = 2;
        model.currentFocusBug = 0;
        model.ApertureShape[0] = 0;
        model.ApertureWidth[0] = 0.3f;
        model.ApertureHeight[0] = 0.3f;
        model.ApertureAngle[0] = 0;
        model.FocusBugCenter[0] = Vec2{0.5f, 0.5f};
        bug.SetModel(&model);
        KVMainDialogModel::m_bShowFocusBugInfo = true;
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(100.5f, 100.5f, 0); // the bug's centre on a pixel centre
    }
    // The preference is static and outlives the model, so a test that turned it off would change
    // the ones after it.
    void TearDown() override { KVMainDialogModel::m_bShowFocusBugInfo = true; }

    void DrawBug()
    {
        LumakScene scene(0, 0, 200, 200);
        bug.Draw(scene);
    }

    // The exact background of SetUp, so true means that nothing was drawn on this pixel.
    static bool Grey(RGBA pixel) { return pixel[0] == 128 && pixel[1] == 128 && pixel[2] == 128; }

    // Members are destroyed in reverse order: the bug goes before the model whose address it was
    // given, and the OpenGL context goes last.
    GLTestContext gl{200, 200};
    KVMainDialogModel model{nullptr};
    KVFocusBug bug;
};

TEST_F(FocusBugDrawTest, RingsWhereTheyBelongAndTheActiveGripBlue)
{
    bug.HitTest(46, 0); // the right leg's grip
    // With the preference on, the hover tip for the active grip would be drawn as well and could
    // cover the pixels read here.
    KVMainDialogModel::m_bShowFocusBugInfo = false;
    DrawBug();
    EXPECT_GT(GLTestContext::Pixel(128, 100)[0], 200);  // the body's ring
    EXPECT_TRUE(Grey(GLTestContext::Pixel(100, 100))); // inside it
    const RGBA grip = GLTestContext::Pixel(146, 100);
    EXPECT_GT(grip[2], 200);
    EXPECT_LT(grip[0], 60);
    EXPECT_GT(GLTestContext::Pixel(100, 146)[0], 200); // the top leg's grip, filled white
    EXPECT_GT(GLTestContext::Pixel(135, 100)[0], 200); // the right leg
    EXPECT_TRUE(Grey(GLTestContext::Pixel(180, 20)));
    // The state the control leaves.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FocusBugDrawTest, APlanarBodyIsASquareWithoutHeightLegs)
{
    bug.SetShape(1);
    KVMainDialogModel::m_bShowFocusBugInfo = false;
    DrawBug();
    // Offset (28, 20) lies on the right side of the square; a circle of radius 28 would pass at x
    // = 19.6 and leave it grey. Offset (0, 40), read next, is where a top leg would run.
    EXPECT_GT(GLTestContext::Pixel(128, 120)[0], 200);
    EXPECT_TRUE(Grey(GLTestContext::Pixel(100, 140)));
    // Its hidden height legs' grips still answer, as they always have.
    EXPECT_EQ(bug.HitTest(0, 46), 4);
}

TEST_F(FocusBugDrawTest, TheTiltGridShowsOnlyInsideTheZone)
{
    bug.SetGridFlag(true);
    KVMainDialogModel::m_bShowFocusBugInfo = false;
    DrawBug();
    // The zone's ellipse has radius 30; the grid's lines fall on pixels inside it only.
    int insideLit = 0;
    int outsideLit = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            const double distance = std::hypot(x + 0.5 - 100.5, y + 0.5 - 100.5);
            // Stopping at 24 keeps the body's ring at 28 out of the count, and starting at 2
            // leaves out the centre itself. The corner block below begins beyond the antenna
            // grips, so a lit pixel there could come only from an unclipped grid.
            if (distance > 24 || distance < 2)
                continue;
            if (!Grey(GLTestContext::Pixel(x, y)))
                ++insideLit;
        }
    }
    for (int y = 160; y < 200; ++y)
        for (int x = 160; x < 200; ++x)
            if (!Grey(GLTestContext::Pixel(x, y)))
                ++outsideLit;
    EXPECT_GT(insideLit, 50);
    EXPECT_EQ(outsideLit, 0);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FocusBugDrawTest, HoverTipsOnlyWithTheInformationPreference)
{
    for (const bool information : {false, true}) {
        // Both rounds share one framebuffer, so the first drawing has to go before the second is
        // judged.
        glClear(GL_COLOR_BUFFER_BIT);
        KVMainDialogModel::m_bShowFocusBugInfo = information;
        bug.HitTest(0, 0); // the body: its centre as the tip
        DrawBug();
        // Far right inside the tip's frame, away from every line of the control.
        const RGBA frame = GLTestContext::Pixel(160, 125);
        if (information)
            EXPECT_LT(frame[0], 80);
        else
            EXPECT_TRUE(Grey(frame));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The marker's ring has radius 14, which agrees with the hit test above, where a pointer 15 below
// or above the marker's centre misses it.
TEST_F(FocusBugDrawTest, TheMarkerIsASmallRing)
{
    bug.DrawMarker();
    EXPECT_GT(GLTestContext::Pixel(114, 100)[0], 200);
    EXPECT_TRUE(Grey(GLTestContext::Pixel(100, 100)));
    EXPECT_TRUE(Grey(GLTestContext::Pixel(128, 100)));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
