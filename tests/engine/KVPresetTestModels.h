/*
 * Fills a model with known values and compares two models field by field, so that a test can store
 * one, load another and see whether anything was lost. FillDistinctive prepares the source,
 * ExpectSameParameters checks the result against it, and ExpectDefaultNames covers the bug names,
 * which the comparison leaves out. A stored field added to the model needs a line in both the
 * filler and the comparison, or its loss goes unnoticed. Static settings of the model are not
 * touched here; a test that needs them sets and checks them itself.
 */
#pragma once
// Models with a value in every stored field that differs from the factory default, and the
// comparison of every stored field, for the round trips of the stored forms of the parameters.

#include <gtest/gtest.h>

#include <string>

#include "engine/KVMainDialogModel.h"
#include "platform/PropertyList.h"

namespace kvtest {

// `bugs` focus bugs (0 to 6), each slot with its own values, and every global off its default.
inline void FillDistinctive(KVMainDialogModel& model, int bugs)
{
    model.focusBugCount = bugs;
    model.currentFocusBug = 0;
    for (int slot = 0; slot < bugs; ++slot) {
        // Counting from 1 keeps slot 0 away from zero values. Over six slots the width runs from
        // 0.1 to 0.6, the opacity from 0.9 down to 0.4 and the centre's y from 0.88 down to 0.28,
        // so no two slots share them.
        const float k = float(slot + 1);
        model.ApertureEnabled[slot] = slot % 2 == 0;
        model.ApertureShape[slot] = slot % 2;
        model.ApertureFeather[slot] = 0.05f * k;
        model.ApertureOpacity[slot] = 1.0f - 0.1f * k;
        model.ApertureWidth[slot] = 0.1f * k;
        model.ApertureHeight[slot] = 0.15f * k;
        model.ApertureAngle[slot] = 0.25f * k;
        // The components differ in sign and size, so swapping x and y on the way through a file
        // would show.
        model.ApertureTiltVector[slot] = {-10.0f * k, 5.0f * k};
        model.FocusBugCenter[slot] = {0.1f * k, 1.0f - 0.12f * k};
    }
    // The fractions from here on all differ from each other, so a value stored under another
    // field's key would be noticed.
    model.BlurAmount = 0.61f;
    model.BlurMotionBlend = 0.23f;
    model.VignetteLightness = 0.71f;
    model.VignetteMidpoint = 0.33f;
    model.VignetteBlendMode = 0;
    model.VignetteFollowsFocusBug = false;
    model.GrainNoiseEnabled = true;
    model.GrainNoiseAmount = 0.42f;
    model.BlurVersion = 1;
    model.BlurAmount2 = 0.77f;
    model.BlurShape2 = 9;
    model.BlurCurvature = -37;
    // Preferences hold this angle in radians, so 45 has to survive the way to about 0.7854 and
    // back.
    model.BlurRotation = 45;
    model.BlurOpticQuality = 12;
    model.HiliteEnabled = false;
    // Lies above 100 on purpose: a limit of 100, as brightness has, would cut it.
    model.HiliteBoost = 250;
    model.ImageAdjustmentsEnabled = false;
    model.ImageBrightness = -20;
    model.ImageContrast = 35;
    model.SelectionMaskAsDofMask = false;
    model.InvertSelectionMask = true;
    model.SetLensPresetName(plat::Plist::string("Portrait 85"));
}

// Every field the stored forms keep, names left out (they come back as default names).
inline void ExpectSameParameters(const KVMainDialogModel& a, const KVMainDialogModel& b)
{
    // The count bounds the loop below, so a mismatch stops the comparison. ASSERT leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(a.focusBugCount, b.focusBugCount);
    EXPECT_EQ(a.currentFocusBug, b.currentFocusBug);
    for (int slot = 0; slot < a.focusBugCount; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        EXPECT_EQ(a.ApertureEnabled[slot], b.ApertureEnabled[slot]);
        EXPECT_EQ(a.ApertureShape[slot], b.ApertureShape[slot]);
        // Floats may pass through decimal text, so they are compared within a few units in the
        // last place, while integers and flags must match exactly.
        EXPECT_FLOAT_EQ(a.ApertureFeather[slot], b.ApertureFeather[slot]);
        EXPECT_FLOAT_EQ(a.ApertureOpacity[slot], b.ApertureOpacity[slot]);
        EXPECT_FLOAT_EQ(a.ApertureWidth[slot], b.ApertureWidth[slot]);
        EXPECT_FLOAT_EQ(a.ApertureHeight[slot], b.ApertureHeight[slot]);
        EXPECT_FLOAT_EQ(a.ApertureAngle[slot], b.ApertureAngle[slot]);
        EXPECT_FLOAT_EQ(a.ApertureTiltVector[slot].x, b.ApertureTiltVector[slot].x);
        EXPECT_FLOAT_EQ(a.ApertureTiltVector[slot].y, b.ApertureTiltVector[slot].y);
        EXPECT_FLOAT_EQ(a.FocusBugCenter[slot].x, b.FocusBugCenter[slot].x);
        EXPECT_FLOAT_EQ(a.FocusBugCenter[slot].y, b.FocusBugCenter[slot].y);
    }
    EXPECT_FLOAT_EQ(a.BlurAmount, b.BlurAmount);
    EXPECT_FLOAT_EQ(a.BlurMotionBlend, b.BlurMotionBlend);
    EXPECT_FLOAT_EQ(a.VignetteLightness, b.VignetteLightness);
    EXPECT_FLOAT_EQ(a.VignetteMidpoint, b.VignetteMidpoint);
    EXPECT_EQ(a.VignetteBlendMode, b.VignetteBlendMode);
    EXPECT_EQ(a.VignetteFollowsFocusBug, b.VignetteFollowsFocusBug);
    EXPECT_EQ(a.GrainNoiseEnabled, b.GrainNoiseEnabled);
    EXPECT_FLOAT_EQ(a.GrainNoiseAmount, b.GrainNoiseAmount);
    EXPECT_EQ(a.BlurVersion, b.BlurVersion);
    EXPECT_FLOAT_EQ(a.BlurAmount2, b.BlurAmount2);
    EXPECT_EQ(a.BlurShape2, b.BlurShape2);
    EXPECT_EQ(a.BlurCurvature, b.BlurCurvature);
    EXPECT_EQ(a.BlurRotation, b.BlurRotation);
    EXPECT_EQ(a.BlurOpticQuality, b.BlurOpticQuality);
    EXPECT_EQ(a.HiliteEnabled, b.HiliteEnabled);
    EXPECT_EQ(a.HiliteBoost, b.HiliteBoost);
    EXPECT_EQ(a.ImageAdjustmentsEnabled, b.ImageAdjustmentsEnabled);
    EXPECT_EQ(a.ImageBrightness, b.ImageBrightness);
    EXPECT_EQ(a.ImageContrast, b.ImageContrast);
    EXPECT_EQ(a.SelectionMaskAsDofMask, b.SelectionMaskAsDofMask);
    EXPECT_EQ(a.InvertSelectionMask, b.InvertSelectionMask);
    // Compared as property list values, so two models without a name count as equal.
    EXPECT_EQ(a.GetLensPresetName(), b.GetLensPresetName());
}

// Every loaded bug carries the default name of its slot.
inline void ExpectDefaultNames(const KVMainDialogModel& model, int firstSlot = 0)
{
    // Slots count from 0 but names from 1, so slot 0 must be called "FocusBug 1". A caller can
    // pass firstSlot to skip earlier slots.
    for (int slot = firstSlot; slot < model.focusBugCount; ++slot)
        EXPECT_EQ(model.ApertureName[slot], "FocusBug " + std::to_string(slot + 1));
}

} // namespace kvtest
