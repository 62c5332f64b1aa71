// The focus-mask parameters of a model, slot by slot, without OpenGL.

#include "engine/KVFocusMaskParamsFromModel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/KVMainDialogModel.h"

namespace {

// One state of slot 2 and what it must turn into. inUse sets the model's count to 3 or 2, so the
// slot falls just inside or just outside the list.
struct SlotRow {
    const char* what;
    bool inUse;
    bool enabled;
    int shape;
    int expectedShape;
    float planar;
    float opacity;
    float width;
    Vec2 eccentricity;
    float outerMax;
};

TEST(KVFocusMaskParamsTest, EachSlotFollowsItsShapeAndUse)
{
    // A planar slot keeps its width, has no eccentricity and an outer limit of 10. A round one has
    // width 1 and carries its size as 1 / width² and 1 / height², here 6.25 and 16. A slot that is
    // disabled or beyond the count gets shape -1 and opacity 0, while shape 2 passes through and
    // keeps its opacity.
    const SlotRow rows[] = {
        {"planar", true, true, 1, 1, 1.0f, 0.8f, 0.4f, {0, 0}, 10.0f},
        {"round", true, true, 0, 0, 0.0f, 0.8f, 1.0f, {1.0f / (0.4f * 0.4f), 1.0f / (0.25f * 0.25f)}, 1000.0f},
        {"negative shape", true, true, -1, -1, 0.0f, 0.0f, 1.0f, {0, 0}, 1000.0f},
        {"unknown shape", true, true, 2, 2, 0.0f, 0.8f, 1.0f, {0, 0}, 1000.0f},
        {"disabled", true, false, 0, -1, 0.0f, 0.0f, 1.0f, {0, 0}, 1000.0f},
        {"beyond the count", false, true, 1, -1, 0.0f, 0.0f, 1.0f, {0, 0}, 1000.0f},
    };
    for (const SlotRow& row : rows) {
        SCOPED_TRACE(row.what);
        KVMainDialogModel model(nullptr);
        model.focusBugCount = row.inUse ? 3 : 2;
        // Slots count from 0, so slot 2 needs a count of 3.
        const int slot = 2;
        model.ApertureEnabled[slot] = row.enabled;
        model.ApertureShape[slot] = row.shape;
        model.ApertureOpacity[slot] = 0.8f;
        model.ApertureWidth[slot] = 0.4f;
        model.ApertureHeight[slot] = 0.25f;
        model.ApertureFeather[slot] = 0.3f;
        model.ApertureAngle[slot] = 0.5f;
        model.ApertureTiltVector[slot] = Vec2{150.0f, -40.0f};
        model.FocusBugCenter[slot] = Vec2{0.25f, 0.75f};
        const KVFocusMaskParams params = KVFocusMaskParamsFromModel(model, Vec2{300, 200});

        EXPECT_EQ(params.count, model.focusBugCount);
        EXPECT_EQ(params.imageSize, (Vec2{300, 200}));
        EXPECT_EQ(params.shape[slot], row.expectedShape);
        EXPECT_EQ(KVFocusMaskPlanar(params, slot), row.planar);
        EXPECT_EQ(KVFocusMaskOuterMax(params, slot), row.outerMax);
        EXPECT_EQ(params.opacity[slot], row.opacity);
        EXPECT_EQ(params.width[slot], row.width);
        EXPECT_FLOAT_EQ(params.eccentricity[slot].x, row.eccentricity.x);
        EXPECT_FLOAT_EQ(params.eccentricity[slot].y, row.eccentricity.y);
        // Whatever the slot's use: feather, tilt, centre and angle go through.
        EXPECT_EQ(params.feather[slot], 0.3f);
        EXPECT_EQ(params.tiltVector[slot], (Vec2{1.0f, -0.4f}));
        // The amount is the length of the converted vector, about 1.08, not that of the model's
        // (150, -40).
        EXPECT_FLOAT_EQ(params.tiltAmount[slot], std::sqrt(1.0f + 0.16f));
        EXPECT_EQ(params.center[slot], (Vec2{0.25f, 0.75f}));
        EXPECT_EQ(params.cosAngle[slot], std::cos(0.5f));
        // The sine is taken of the negated angle while the cosine is not affected by the sign, so
        // the pair describes a turn by -0.5. Changing the sign of one side alone would mirror the
        // rotation.
        EXPECT_EQ(params.sinAngle[slot], std::sin(-0.5f));
    }
}

// The eccentricity divides by the square of the size, so a width of 0 would give infinity. Sizes
// are raised to kMinApertureSize first, which is why a width of 0 and a height of 0.005 end at the
// same finite value.
TEST(KVFocusMaskParamsTest, ARoundBugOfNoWidthOrHeightStaysFinite)
{
    KVMainDialogModel model(nullptr);
    model.focusBugCount = 1;
    model.ApertureEnabled[0] = true;
    model.ApertureShape[0] = 0;
    model.ApertureWidth[0] = 0.0f;
    model.ApertureHeight[0] = 0.005f;
    const KVFocusMaskParams params = KVFocusMaskParamsFromModel(model, Vec2{300, 200});
    // The smallest size gives the largest eccentricity, so this is the upper end of its range.
    const float floor = 1.0f / (KVMainDialogModel::kMinApertureSize * KVMainDialogModel::kMinApertureSize);
    EXPECT_FLOAT_EQ(params.eccentricity[0].x, floor);
    EXPECT_FLOAT_EQ(params.eccentricity[0].y, floor);
}

TEST(KVFocusMaskParamsTest, NoBugGivesAnEmptyList)
{
    KVMainDialogModel model(nullptr);
    model.focusBugCount = 0;
    const KVFocusMaskParams params = KVFocusMaskParamsFromModel(model, Vec2{30, 20});
    EXPECT_EQ(params.count, 0);
    // Unused slots are switched off explicitly, so code that walks the whole array without looking
    // at count finds shape -1 and opacity 0.
    for (int slot = 0; slot < KVFocusMaskParams::kMaxBugs; ++slot) {
        EXPECT_EQ(params.shape[slot], -1);
        EXPECT_EQ(params.opacity[slot], 0.0f);
    }
}

} // namespace
