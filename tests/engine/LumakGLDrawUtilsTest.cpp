/*
 * Draws lines, circles, wedges and text into a small GL context and reads single pixels back to
 * compare them with the expected colours. The fixture gives each test its own context and sets
 * white as the current colour, so painted pixels are compared with white and untouched ones with a
 * background whose alpha is 0 as well. Rows count upwards, so a larger y is higher in the picture.
 * The text tests first pin the layout metrics, then check that ink, raster position and leftover
 * GL state agree with them. The extension-list test works on plain strings and needs no context.
 */
#include "engine/LumakGLDrawUtils.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GLTestContext.h"

namespace {

using kvtest::GLTestContext;
using kvtest::RGBA;

const RGBA kBlack = {0, 0, 0, 0};
const RGBA kWhite = {255, 255, 255, 255};

class LumakGLDrawUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes googletest skip the test body, so nothing draws without a
        // context.
        ASSERT_TRUE(m_gl.ok());
        // The line, circle and wedge calls take no colour argument, so the checks for white rely
        // on this current colour.
        glColor4f(1, 1, 1, 1);
    }

    GLTestContext m_gl{96, 64};
};

TEST_F(LumakGLDrawUtilsTest, LineCoversThePixelsBetweenItsEnds) {
    // At y = 10.5 the line runs through the centres of pixel row 10 rather than along the border
    // of two rows. Pixel 40, where it ends, is left unchecked because the rasterization rules for
    // end points decide whether it is lit.
    LumakGLDrawUtils::glLine(4.0f, 10.5f, 40.0f, 10.5f);
    for (int x : {4, 20, 39}) EXPECT_EQ(GLTestContext::Pixel(x, 10), kWhite) << x;
    EXPECT_EQ(GLTestContext::Pixel(41, 10), kBlack);
    EXPECT_EQ(GLTestContext::Pixel(20, 12), kBlack);
}

TEST_F(LumakGLDrawUtilsTest, FrameCircleRunsThroughThirtyPointsEveryTwelveDegrees) {
    const float radius = 24, cx = 48, cy = 32;
    LumakGLDrawUtils::glFrameCircle(radius, cx, cy);
    for (int k = 0; k < 30; ++k) {
        // Thirty steps of 12 degrees close the circle. For k = 5 the angle is 60 degrees, so the
        // point is (48 + 12, 32 + 20.78), which floors to pixel (60, 52).
        const double t = k * 12.0 * std::numbers::pi / 180.0;
        const int x = static_cast<int>(std::floor(cx + radius * std::cos(t)));
        const int y = static_cast<int>(std::floor(cy + radius * std::sin(t)));
        EXPECT_TRUE(GLTestContext::LitNear(x, y, 1)) << "point " << k;
    }
    // The centre and a point at half the radius stay dark, which tells an outline from a filled
    // disc.
    EXPECT_EQ(GLTestContext::Pixel(48, 32), kBlack);
    EXPECT_EQ(GLTestContext::Pixel(48 + 12, 32), kBlack);
}

TEST_F(LumakGLDrawUtilsTest, FillCircleFillsTheInsideOnly) {
    LumakGLDrawUtils::glFillCircle(20, 48, 32);
    // The diagonal offset of 13 lies about 18.4 from the centre, inside the radius of 20; the
    // offset of 15 used below lies about 21.2 away, outside it.
    for (auto [x, y] : {std::pair{48, 32}, {48 + 18, 32}, {48, 32 - 18}, {48 - 13, 32 + 13}})
        EXPECT_EQ(GLTestContext::Pixel(x, y), kWhite) << x << "," << y;
    for (auto [x, y] : {std::pair{48 + 21, 32}, {48, 32 + 21}, {48 + 15, 32 + 15}})
        EXPECT_EQ(GLTestContext::Pixel(x, y), kBlack) << x << "," << y;
}

TEST_F(LumakGLDrawUtilsTest, WedgeSpansItsArcWithoutTheCentre) {
    // A half disc above the centre line: the fan's first point closes it along the diameter.
    LumakGLDrawUtils::glFillWedge(20, 48, 20, 0.0f, static_cast<float>(std::numbers::pi));
    // Row 30 is 10 above the centre row 20 and inside the half disc. Row 17 is 3 below the
    // diameter, where a full disc would have painted.
    EXPECT_EQ(GLTestContext::Pixel(48, 30), kWhite);
    EXPECT_EQ(GLTestContext::Pixel(48, 17), kBlack);
}

TEST_F(LumakGLDrawUtilsTest, FontHeightsAndTextWidthsFollowTheMetrics) {
    const auto* small = plat::BitmapHelvetica10();
    const auto* large = plat::BitmapHelvetica18();
    EXPECT_EQ(LumakGLDrawUtils::fontHeightInPixels(small), 8);
    EXPECT_EQ(LumakGLDrawUtils::fontHeightInPixels(large), 14);
    EXPECT_EQ(LumakGLDrawUtils::fontHeightInPixels(nullptr), -1);

    // The sums list the advance of each character in order, so a mismatch can be traced to a
    // character: "Hello" is 7 + 6 + 2 + 2 + 6 = 23 in the small face and 41 in the large one.
    const struct {
        const char* text;
        int small;
        int large;
    } cases[] = {
        {"", 0, 0},
        {"Hello", 7 + 6 + 2 + 2 + 6, 13 + 10 + 4 + 4 + 10},
        {"W i", 9 + 3 + 2, 17 + 5 + 4},
        {"100%", 6 + 6 + 6 + 9, 10 + 10 + 10 + 16},
        {"\xC3\xA9", 0, 0},  // outside the face: no advance
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LumakGLDrawUtils::textLengthInPixels(c.text, small), c.small) << c.text;
        EXPECT_EQ(LumakGLDrawUtils::textLengthInPixels(c.text, large), c.large) << c.text;
    }
    EXPECT_EQ(LumakGLDrawUtils::textLengthInPixels(nullptr, small), 0);
}

TEST_F(LumakGLDrawUtilsTest, DrawTextInksAtTheRasterPositionAndAdvancesByTheWidth) {
    // Unusual unpack settings must neither spoil the glyphs nor be changed by drawing.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    // OpenGL unpacks bitmap rows with these settings, so a leftover row length of 3 would make it
    // step wrongly through wider glyph rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 3);
    for (const auto* font : {plat::BitmapHelvetica10(), plat::BitmapHelvetica18()}) {
        glClear(GL_COLOR_BUFFER_BIT);
        glRasterPos2i(10, 20);
        LumakGLDrawUtils::drawText("HH", font);
        GLfloat raster[4];
        glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
        EXPECT_EQ(raster[0],
                  10.0f + static_cast<float>(LumakGLDrawUtils::textLengthInPixels("HH", font)));
        // The H's left stem rises from the baseline to the height the layout uses.
        const int stemX = 10 + (font == plat::BitmapHelvetica10() ? 1 : 2);
        EXPECT_TRUE(GLTestContext::LitNear(stemX, 20, 1));
        // The probe sits 2 below the font height to stay within the stem: row 26 for the small
        // face (20 + 8 - 2) and row 32 for the large one (20 + 14 - 2).
        EXPECT_TRUE(
            GLTestContext::LitNear(stemX, 20 + LumakGLDrawUtils::fontHeightInPixels(font) - 2, 1));
        EXPECT_EQ(GLTestContext::Pixel(stemX, 19), kBlack);
    }
    GLint alignment = 0, rowLength = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    EXPECT_EQ(alignment, 8);
    EXPECT_EQ(rowLength, 3);

    glClear(GL_COLOR_BUFFER_BIT);
    glRasterPos2i(10, 20);
    LumakGLDrawUtils::drawText(nullptr, plat::BitmapHelvetica10());
    GLfloat raster[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    EXPECT_EQ(raster[0], 10.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LumakGLDrawUtilsTest, FramedTextFillsItsFrameAndKeepsTheColour) {
    const float text[4] = {1, 1, 1, 1};
    const float frame[4] = {0, 0, 1, 1};
    const RGBA kFrame = {0, 0, 255, 255};
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    const auto* font = plat::BitmapHelvetica10();
    const int x = 20, y = 20;
    const int w = LumakGLDrawUtils::textLengthInPixels("Ab", font);
    LumakGLDrawUtils::drawFramedText(x, y, "Ab", font, text, frame);

    // The frame covers columns x - 4 to x + w + 3 and rows y - 4 to y + 8 + 2, where 8 is the
    // height of the small face. The three black probes below sit one pixel beyond its left, top
    // and right edges.
    EXPECT_EQ(GLTestContext::Pixel(x - 4, y - 4), kFrame);
    EXPECT_EQ(GLTestContext::Pixel(x + w + 3, y + 8 + 2), kFrame);
    EXPECT_EQ(GLTestContext::Pixel(x - 5, y), kBlack);
    EXPECT_EQ(GLTestContext::Pixel(x, y + 8 + 3), kBlack);
    EXPECT_EQ(GLTestContext::Pixel(x + w + 4, y), kBlack);
    EXPECT_TRUE(GLTestContext::LitNear(x + 2, y + 3, 2));
    EXPECT_EQ(GLTestContext::Pixel(x + 2, y + 3), kWhite);  // the A's crossbar side

    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[1], 0.5f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
}

TEST_F(LumakGLDrawUtilsTest, FramedTextInAnUnknownFontHasItsTopEdgeAtYPlusTwo) {
    const float colour[4] = {1, 1, 1, 1};
    // A null font has height -1, so the top edge, at y + height + 3, comes to 20 - 1 + 3 = 22: row
    // 21 is the last one filled.
    LumakGLDrawUtils::drawFramedText(20, 20, "x", nullptr, colour, colour);
    EXPECT_EQ(GLTestContext::Pixel(20, 21), kWhite);
    EXPECT_EQ(GLTestContext::Pixel(20, 22), kBlack);
}

TEST_F(LumakGLDrawUtilsTest, CapabilityTestsReadTheContextsExtensions) {
    EXPECT_TRUE(LumakGLDrawUtils::hasShaderSupport());
    EXPECT_TRUE(LumakGLDrawUtils::hasFBOSupport());
}

TEST(LumakGLDrawUtilsExtensions, EveryNameMustBeListedAsAWholeWord) {
    const char* const list =
        "GL_ARB_shader_objects GL_ARB_fragment_shader_interlock GL_ARB_shading_language_100";
    const struct {
        const char* extensions;
        // The arrays behind these lists live as long as cases, because the braces initialise the
        // aggregate directly. The failure message reads the first name, so a row needs at least
        // one.
        std::initializer_list<const char*> names;
        bool expected;
    } cases[] = {
        {list, {"GL_ARB_shader_objects", "GL_ARB_shading_language_100"}, true},
        {list, {"GL_ARB_shader_objects", "GL_ARB_fragment_shader"}, false},  // only a longer name
        {list, {"GL_ARB_shading_language"}, false},
        {list, {"GL_ARB_objects"}, false},
        {list, {""}, false},
        {"", {"GL_ARB_shader_objects"}, false},
        {nullptr, {"GL_EXT_framebuffer_object"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LumakGLDrawUtils::extensionsInclude(c.extensions, c.names), c.expected)
            << (c.extensions ? c.extensions : "(null)") << " / " << *c.names.begin();
}

}  // namespace
