/*
 * Turns the dialog model's focus settings into per-slot arrays for the focus mask. A slot in use
 * keeps its shape, while an unused or disabled one gets shape -1, and opacity, width and
 * eccentricity follow from that. The two queries at the end read the stored shape, so they need a
 * filled struct.
 */
#include "engine/KVFocusMaskParamsFromModel.h"

#include <algorithm>
#include <cmath>

#include "engine/KVMainDialogModel.h"

namespace {

constexpr int kRound = 0;
constexpr int kPlanar = 1;
constexpr float kPlanarOuterMax = 10.0f;
constexpr float kRoundOuterMax = 1000.0f;

float InverseSquare(float size)
{
    // A size below kMinApertureSize counts as that minimum, which bounds the result for tiny or
    // zero sizes. A size of 0.5 above the minimum gives 4.
    const float floored = std::max(size, KVMainDialogModel::kMinApertureSize);
    return 1.0f / (floored * floored);
}

float TiltComponent(float percent)
{
    return std::clamp(percent / 100.0f, -1.0f, 1.0f);
}

} // namespace

KVFocusMaskParams KVFocusMaskParamsFromModel(const KVMainDialogModel& model, Vec2 imageSize)
{
    KVFocusMaskParams params;
    params.count = model.focusBugCount;
    params.imageSize = imageSize;
    for (int i = 0; i < KVFocusMaskParams::kMaxBugs; ++i) {
        params.center[i] = model.FocusBugCenter[i];
        params.cosAngle[i] = std::cos(model.ApertureAngle[i]);
        // cos(-a) equals cos(a), so the pair describes a turn by the negated angle.
        params.sinAngle[i] = std::sin(-model.ApertureAngle[i]);

        const bool active = i < model.focusBugCount && model.ApertureEnabled[i];
        const int shape = active ? model.ApertureShape[i] : -1;
        params.shape[i] = shape;
        params.opacity[i] = shape >= 0 ? model.ApertureOpacity[i] : 0.0f;
        params.width[i] = shape == kPlanar ? model.ApertureWidth[i] : 1.0f;
        params.eccentricity[i] = shape == kRound
                                     ? Vec2{InverseSquare(model.ApertureWidth[i]), InverseSquare(model.ApertureHeight[i])}
                                     : Vec2{0.0f, 0.0f};
        params.feather[i] = model.ApertureFeather[i];
        const Vec2 tilt{TiltComponent(model.ApertureTiltVector[i].x), TiltComponent(model.ApertureTiltVector[i].y)};
        params.tiltVector[i] = tilt;
        // Taken from the clamped parts: 100 and 100 percent give about 1.414.
        params.tiltAmount[i] = std::sqrt(tilt.x * tilt.x + tilt.y * tilt.y);
    }
    return params;
}

float KVFocusMaskPlanar(const KVFocusMaskParams& params, int slot)
{
    return params.shape[slot] == kPlanar ? 1.0f : 0.0f;
}

float KVFocusMaskOuterMax(const KVFocusMaskParams& params, int slot)
{
    // A slot with shape -1 gets the round limit too.
    return params.shape[slot] == kPlanar ? kPlanarOuterMax : kRoundOuterMax;
}
