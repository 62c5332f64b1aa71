#pragma once
// Rectangle and point helpers of the host. A Rect16 holds four 16-bit coordinates, a VRect four
// 32-bit ones; both top, left, bottom, right. Points are 16-bit, vertical first.

#include <cstdint>

#include "pluginapi/PITypes.h"
#include "shared/LumakGeometry.h"

// Widens each coordinate with its sign, or keeps its low 16 bits.
void RectToVRect(const Rect16& rect, VRect& out);
void VRectToRect(const VRect& vrect, Rect16& out);

// Adds dv to top and bottom and dh to left and right.
void OffsetRect(VRect& rect, int32_t dh, int32_t dv);

// The intersection; false, with an all-zero result, when it is empty (touching edges included).
bool SectRect(const VRect& a, const VRect& b, VRect& out);

// Coordinate-wise sum and difference.
void AddRect(const Rect16& a, const Rect16& b, Rect16& out);
void SubRect(const Rect16& a, const Rect16& b, Rect16& out);

// True when `a` lies within `b`, edges included.
bool RectInRect(const Rect16& a, const Rect16& b);

// Moves `rect` so that its centre falls on the centre of `bounds` (offsets rounded down).
void CenterRect(Rect16& rect, const Rect16& bounds);

// Scales `rect` to the largest size that fits `bounds`, keeping its shape, and centres it there.
// A rect less than 1 high or wide is left alone.
void FitRect(Rect16& rect, const Rect16& bounds);

// Division rounded toward negative (Lower) or positive (Raise) infinity. A factor of 0 leaves the
// value as it is.
int32_t Lower(int32_t value, int32_t factor);
void LowerPoint(PIPoint16& point, int32_t factor);
void LowerRect(Rect16& rect, int32_t factor);
int32_t Raise(int32_t value, int32_t factor);
void RaisePoint(PIPoint16& point, int32_t factor);
void RaiseRect(Rect16& rect, int32_t factor);
