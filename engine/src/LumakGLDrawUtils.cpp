/*
 * Draws simple shapes and bitmap text in OpenGL immediate mode, and tests whether the context
 * names the extensions for framebuffer objects and shaders. The shapes use the current color and
 * matrix. Circles take their rim from one helper that must run between glBegin and glEnd. The
 * support tests share one check that compares whole words of the extension string.
 */
#include "engine/LumakGLDrawUtils.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr int kCirclePoints = 30;

bool NamesExtension(const char* extensions, const char* extension) {
    const size_t length = std::strlen(extension);
    // strstr finds an empty name at every position, and the search would then not advance.
    if (length == 0) return false;
    for (const char* found = std::strstr(extensions, extension); found;
         found = std::strstr(found + length, extension)) {
        // In the list "GL_EXT_texture3D GL_EXT_texture" a search for GL_EXT_texture passes over
        // the first hit, as a 3 follows it, and accepts the second. The start of the list is
        // tested before found[-1] is read.
        const bool startsWord = found == extensions || found[-1] == ' ';
        const bool endsWord = found[length] == ' ' || found[length] == '\0';
        if (startsWord && endsWord) return true;
    }
    return false;
}

// The 30 points are 12 degrees apart and stop at 348: GL_LINE_LOOP closes the ring itself, and a
// fan from the first rim point covers the convex outline.
void CircleVertices(float radius, float cx, float cy) {
    for (int k = 0; k < kCirclePoints; ++k) {
        const double t = 2 * k * std::numbers::pi / kCirclePoints;
        glVertex2f(cx + radius * static_cast<float>(std::cos(t)),
                   cy + radius * static_cast<float>(std::sin(t)));
    }
}

}  // namespace

void LumakGLDrawUtils::glLine(float x1, float y1, float x2, float y2) {
    glBegin(GL_LINES);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glEnd();
}

void LumakGLDrawUtils::glFrameCircle(float radius, float cx, float cy) {
    glBegin(GL_LINE_LOOP);
    CircleVertices(radius, cx, cy);
    glEnd();
}

void LumakGLDrawUtils::glFillCircle(float radius, float cx, float cy) {
    glBegin(GL_TRIANGLE_FAN);
    CircleVertices(radius, cx, cy);
    glEnd();
}

void LumakGLDrawUtils::glFillWedge(float radius, float cx, float cy, float startAngle,
                                   float endAngle) {
    const float step = (endAngle - startAngle) / kCirclePoints;
    glBegin(GL_TRIANGLE_FAN);
    for (int k = 0; k < kCirclePoints; ++k) {
        const float t = startAngle + static_cast<float>(k) * step;
        glVertex2f(cx + radius * std::cos(t), cy + radius * std::sin(t));
    }
    glEnd();
}

int LumakGLDrawUtils::fontHeightInPixels(Font font) {
    if (font == plat::BitmapHelvetica10()) return 8;
    if (font == plat::BitmapHelvetica18()) return 14;
    return -1;
}

int LumakGLDrawUtils::textLengthInPixels(const char* text, Font font) {
    return plat::BitmapLength(font, text);
}

void LumakGLDrawUtils::drawText(const char* text, Font font) {
    if (!text) return;
    // A plain char may be signed; the cast keeps codes above 127 from turning negative.
    for (; *text; ++text) plat::BitmapCharacter(font, static_cast<unsigned char>(*text));
}

void LumakGLDrawUtils::drawFramedText(float x, float y, const char* text, Font font,
                                      const float textColor[4], const float frameColor[4]) {
    GLfloat savedColor[4];
    glGetFloatv(GL_CURRENT_COLOR, savedColor);
    const float width = static_cast<float>(textLengthInPixels(text, font));
    const float height = static_cast<float>(fontHeightInPixels(font));
    // The frame is drawn first so that the text lies on it. Text 50 wide and 8 high at 10, 20 gets
    // a frame from 6, 16 to 64, 31.
    glColor4fv(frameColor);
    glBegin(GL_QUADS);
    glVertex2f(x - 4, y - 4);
    glVertex2f(x + width + 4, y - 4);
    glVertex2f(x + width + 4, y + height + 3);
    glVertex2f(x - 4, y + height + 3);
    glEnd();
    glColor4fv(textColor);
    // Bitmaps take the color that was current at glRasterPos, so textColor has to be set before
    // it.
    glRasterPos2i(static_cast<GLint>(x + 0.5f), static_cast<GLint>(y + 0.5f));
    drawText(text, font);
    glColor4fv(savedColor);
}

bool LumakGLDrawUtils::hasFBOSupport() {
    return extensionsInclude(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)),
                             {"GL_EXT_framebuffer_object"});
}

bool LumakGLDrawUtils::hasShaderSupport() {
    return extensionsInclude(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)),
                             {"GL_ARB_shader_objects", "GL_ARB_shading_language_100",
                              "GL_ARB_fragment_shader"});
}

bool LumakGLDrawUtils::extensionsInclude(const char* extensions,
                                         std::initializer_list<const char*> names) {
    // A null string, which glGetString returns on an error, counts as no support.
    if (!extensions) return false;
    for (const char* name : names)
        if (!NamesExtension(extensions, name)) return false;
    return true;
}
