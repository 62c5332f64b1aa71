#pragma once
// Overlay drawing in the current OpenGL context with its matrices, colour and line width: lines,
// circles, wedges and bitmap text, and the capability tests of the context.

#include <initializer_list>

#include "platform/BitmapFont.h"

class LumakGLDrawUtils {
public:
    using Font = const plat::BitmapFont*;

    static void glLine(float x1, float y1, float x2, float y2);
    // The 30 points (cx + radius cos t, cy + radius sin t), t every 12 degrees from 0.
    static void glFrameCircle(float radius, float cx, float cy);
    static void glFillCircle(float radius, float cx, float cy);
    // A fan through 30 arc points from `startAngle` towards `endAngle` (radians), no centre.
    static void glFillWedge(float radius, float cx, float cy, float startAngle, float endAngle);

    // The height the views lay out a line of `font` by; -1 for a font they do not know.
    static int fontHeightInPixels(Font font);
    static int textLengthInPixels(const char* text, Font font);
    // Draws at the current raster position; nothing for a null text.
    static void drawText(const char* text, Font font);
    // The text at (x, y) on a filled frame 4 pixels wider on each side; keeps the current colour.
    static void drawFramedText(float x, float y, const char* text, Font font,
                               const float textColor[4], const float frameColor[4]);

    // From the extension string of the current context; false when it has none.
    static bool hasFBOSupport();
    static bool hasShaderSupport();
    // Whether `extensions` (an extension string, may be null) names each of `names` as a whole
    // word; a longer extension that merely starts with a name does not count.
    static bool extensionsInclude(const char* extensions, std::initializer_list<const char*> names);
};
