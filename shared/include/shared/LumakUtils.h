#pragma once
// Rectangle and point arithmetic, the preview's zoom steps and mip levels, byte order, and small
// system services (modifier keys, opening URLs and files, OS version, sleeping, the alert sound).

#include <cstdint>

#include "shared/LumakGeometry.h"

// A bit set; the control key is not reported.
enum LumakModifierKey : int {
    kLumakModifierCommand = 1,
    kLumakModifierShift = 2,
    kLumakModifierOption = 4,
};

enum ZoomDirection : int {
    kZoomIn = 0,
    kZoomOut = 1,
};

class LumakUtils {
public:
    // Rectangles and points.
    static int rectWidth(const VRect& r);
    static int rectHeight(const VRect& r);
    static VPoint rectCenter(const VRect& r); // integer division toward zero
    static bool isRectEmpty(const VRect& r);
    static void emptyRect(VRect& r);
    static void copyRect(VRect& destination, const VRect& source);
    static void offsetRect(VRect& r, int dh, int dv);
    static void offsetRect(Rect16& r, int dh, int dv);
    static void inflateRect(VRect& r, int dLeft, int dTop, int dRight, int dBottom);
    static void inflateRect(Rect16& r, int dLeft, int dTop, int dRight, int dBottom);
    static void inflateRect(VRect& r, int dh, int dv);
    static void inflateRect(Rect16& r, int dh, int dv);
    // False, with an all-zero result, when the intersection is empty (touching edges included).
    static bool intersectRect(const VRect& a, const VRect& b, VRect& result);
    static bool intersectRect(const Rect16& a, const Rect16& b, Rect16& result);
    // Edges included, widened by `slop` on every side.
    static bool pointInRect(VPoint p, const VRect& r, int slop);
    static bool pointInRectf(VPoint p, const VRectf& r, int slop);
    static bool pointInRectf(Vec2 p, const VRectf& r, int slop);
    // 8: b.left > a.left, 4: b.top > a.top, 2: b.right < a.right, 1: b.bottom < a.bottom.
    static int generatePCode(const VRect& a, const VRect& b);

    // Numbers.
    static double fixed2double(int32_t value); // 16.16 fixed point
    static int32_t double2fixed(double value); // truncated toward zero, saturated
    static bool isEqual(double a, double b, double epsilon);
    // Rounded through fixed-point text, so halfway cases resolve as the formatting does.
    static double roundTo(double value, int decimals);
    static float roundTo(float value, int decimals);
    // The next multiple of the modulus at or above a value (the value itself for a modulus of 0).
    static int snapToModulo(int value, int modulus);
    // -log2(m) truncated toward zero: 1 -> 0, 0.5 -> 1, 0.3 -> 1, 2 -> -1. Callers clamp.
    static int magToLevel(float magnification);
    static float levelToMag(int level); // 1 / 2^level

    static constexpr int kZoomStepCount = 35;
    static const float kZoomSteps[kZoomStepCount];
    // The neighbouring entry of the zoom list in the direction asked, clamped to the limits; an
    // unknown direction keeps the magnification (clamped).
    static float calcNextIntegralMag(float magnification, float minMag, float maxMag,
                                     ZoomDirection direction);

    // Byte order.
    static bool isLittleEndian();
    static bool isBigEndian();
    static uint16_t byteSwap(uint16_t value);
    static int16_t byteSwap(int16_t value);
    static float byteSwap(float value);
    static uint64_t byteSwap(uint64_t value);
    static int64_t byteSwap(int64_t value);
    static double byteSwap(double value);

    // System.
    static int modifierKeys();                  // LumakModifierKey bits held in the current event
    static bool isModifierKeyPressed(int keys); // any of the keys
    static bool launchURL(const char* url);
    static bool launchFile(const char* path);
    static void getOSVersion(int& major, int& minor, int& fix);
    static void sleep(unsigned milliseconds);
    static void beep();
};
