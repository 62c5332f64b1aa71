/*
 * Brings every numeric setting of the model back into the range the dialog allows, changing the
 * fields in place. Integers are simply held between their bounds, while floats also need a
 * fallback for NaN and infinity, taken mostly from a freshly built model. The bug count has to be
 * settled first, since the limit of the current index depends on it.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/KVMainDialogModel.h"

namespace {

// A value that is not a finite number takes the fallback; the others are held to [lo, hi].
void ClampFloat(float& value, float lo, float hi, float fallback)
{
    // The finite test is needed because std::clamp returns a NaN unchanged; an infinity takes the
    // fallback too, not the nearer bound.
    value = std::isfinite(value) ? std::clamp(value, lo, hi) : fallback;
}

void ClampFraction(float& value, float fallback)
{
    ClampFloat(value, 0.0f, 1.0f, fallback);
}

void ClampInt(int32_t& value, int lo, int hi)
{
    value = std::clamp(value, lo, hi);
}

} // namespace

void KVMainDialogModel::ClampToAllowedRanges()
{
    const KVMainDialogModel defaults(nullptr);

    ClampInt(focusBugCount, 0, kMaxFocusBugs);
    // With three bugs the index may be 0 to 2; with none the inner max keeps the upper bound at 0,
    // as std::clamp requires lo <= hi.
    ClampInt(currentFocusBug, 0, std::max(focusBugCount - 1, 0));
    // Covers all slots, including those at or beyond focusBugCount; slot 0 of the defaults serves
    // each of them.
    for (int slot = 0; slot < kMaxFocusBugs; ++slot) {
        ClampInt(ApertureShape[slot], -1, 1);
        ClampFraction(ApertureFeather[slot], defaults.ApertureFeather[0]);
        ClampFraction(ApertureOpacity[slot], defaults.ApertureOpacity[0]);
        ClampFloat(ApertureWidth[slot], kMinApertureSize, kMaxApertureSize, defaults.ApertureWidth[0]);
        ClampFloat(ApertureHeight[slot], kMinApertureSize, kMaxApertureSize, defaults.ApertureHeight[0]);
        // The bounds span the whole float range, so a finite angle is never altered and only a
        // non-number is replaced.
        ClampFloat(ApertureAngle[slot], std::numeric_limits<float>::lowest(),
                   std::numeric_limits<float>::max(), defaults.ApertureAngle[0]);
        ClampFloat(ApertureTiltVector[slot].x, -kMaxTilt, kMaxTilt, 0.0f);
        ClampFloat(ApertureTiltVector[slot].y, -kMaxTilt, kMaxTilt, 0.0f);
        ClampFraction(FocusBugCenter[slot].x, defaults.FocusBugCenter[0].x);
        ClampFraction(FocusBugCenter[slot].y, defaults.FocusBugCenter[0].y);
    }

    ClampFraction(BlurAmount, defaults.BlurAmount);
    ClampFraction(BlurMotionBlend, defaults.BlurMotionBlend);
    ClampFraction(VignetteLightness, defaults.VignetteLightness);
    ClampFraction(VignetteMidpoint, defaults.VignetteMidpoint);
    ClampInt(VignetteBlendMode, 0, 1);
    ClampFraction(GrainNoiseAmount, defaults.GrainNoiseAmount);
    ClampInt(BlurVersion, 1, 2);
    ClampFraction(BlurAmount2, defaults.BlurAmount2);
    ClampInt(BlurShape2, kMinIrisBlades, kMaxIrisBlades);
    ClampInt(BlurCurvature, -kMaxPercent, kMaxPercent);
    ClampInt(BlurRotation, -kMaxRotationDegrees, kMaxRotationDegrees);
    ClampInt(BlurOpticQuality, -kMaxPercent, kMaxPercent);
    ClampInt(HiliteBoost, 0, kMaxHiliteBoost);
    ClampInt(ImageBrightness, -kMaxPercent, kMaxPercent);
    ClampInt(ImageContrast, -kMaxPercent, kMaxPercent);
}
