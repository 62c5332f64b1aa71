/*
 * Exercises the in-memory behaviour of KVMainDialogModel without a filter record: editing focus
 * bugs, undo history, brush size stops, comparing, copying and clamping. Focus bugs live in
 * parallel arrays indexed by slot, where focusBugCount says how many slots are in use and
 * currentFocusBug which one an edit applies to. Slots past the count may hold leftovers, and
 * several tests make sure these are not read. Tests that depend on the scene or on a brush mask
 * call Init first.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/KVMainDialogModel.h"
#include "shared/LumakPSImageCache.h"

namespace {

// A model whose focus bugs carry the given names, the given one current.
void SetBugs(KVMainDialogModel& model, const std::vector<std::string>& names, int current)
{
    // Only names, count and selection are set; other fields keep their constructed values. With no
    // names the count is 0 and slot 0 still holds its factory name.
    model.focusBugCount = static_cast<int32_t>(names.size());
    for (size_t slot = 0; slot < names.size(); ++slot)
        model.ApertureName[slot] = names[slot];
    model.currentFocusBug = current;
}

std::vector<std::string> BugNames(const KVMainDialogModel& model)
{
    // The range ends at focusBugCount, so leftover names in unused slots are not returned.
    return {model.ApertureName, model.ApertureName + model.focusBugCount};
}

TEST(KVMainDialogModelTest, FactoryDefaultsHoldOneCentredBug)
{
    KVMainDialogModel model(nullptr);
    EXPECT_EQ(model.focusBugCount, 1);
    EXPECT_EQ(model.currentFocusBug, 0);
    EXPECT_EQ(model.ApertureName[0], "FocusBug 1");
    EXPECT_EQ(model.FocusBugCenter[0], (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(model.BlurVersion, 2);
    EXPECT_EQ(model.tool, 4);
    EXPECT_EQ(model.viewMode, 0);
    EXPECT_EQ(model.GetUndoModelCount(), 0);
    EXPECT_FALSE(model.GetLensPresetName());
}

// The state before the insertion, the slot expected to be returned, and the names expected
// afterwards.
struct InsertCase {
    std::vector<std::string> names;
    int current;
    int inserted;
    std::vector<std::string> after;
};

class InsertFocusBugTest : public testing::TestWithParam<InsertCase> {};

// A new bug goes directly behind the current one and becomes current itself; in an empty model it
// takes slot 0. Its number is one above that of the current bug and rises further while a later
// slot has the same name.
TEST_P(InsertFocusBugTest, NamesTheNewBugFromTheCurrentOne)
{
    const InsertCase& c = GetParam();
    KVMainDialogModel model(nullptr);
    SetBugs(model, c.names, c.current);
    EXPECT_EQ(model.InsertFocusBug(), c.inserted);
    EXPECT_EQ(model.currentFocusBug, c.inserted);
    EXPECT_EQ(BugNames(model), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InsertFocusBugTest,
    testing::Values(
        // The name with 2 is taken by a later slot, so the new bug gets 3.
        InsertCase{{"FocusBug 1", "FocusBug 2"}, 0, 1, {"FocusBug 1", "FocusBug 3", "FocusBug 2"}},
        // Earlier slots are not compared.
        InsertCase{{"FocusBug 2", "FocusBug 1"}, 1, 2, {"FocusBug 2", "FocusBug 1", "FocusBug 2"}},
        // A name that is no focus-bug name counts from 0.
        InsertCase{{"Portrait"}, 0, 1, {"Portrait", "FocusBug 1"}},
        // Without any bug the stale slot 0 is not read.
        InsertCase{{}, 0, 0, {"FocusBug 1"}}));

TEST(KVMainDialogModelTest, InsertingAfterDeletingTheOnlyBugStartsAtOne)
{
    KVMainDialogModel model(nullptr);
    // If the insertion read this leftover, the new bug would be called FocusBug 5.
    model.ApertureName[0] = "FocusBug 4"; // what the deletion leaves behind in the slot
    ASSERT_EQ(model.DeleteFocusBug(), 0);
    EXPECT_EQ(model.InsertFocusBug(), 0);
    EXPECT_EQ(BugNames(model), (std::vector<std::string>{"FocusBug 1"}));
}

TEST(KVMainDialogModelTest, InsertMovesLaterBugsWithAllTheirFields)
{
    KVMainDialogModel model(nullptr);
    model.InsertFocusBug();
    model.FocusBugCenter[1] = {0.25f, 0.75f};
    model.ApertureWidth[1] = 1.5f;
    // Selecting slot 0 makes the next insertion land in slot 1, which pushes the edited bug to
    // slot 2. The last check shows that the new bug does not inherit the 1.5 of the bug it
    // displaced.
    model.currentFocusBug = 0;
    model.InsertFocusBug();
    EXPECT_EQ(model.FocusBugCenter[2], (Vec2{0.25f, 0.75f}));
    EXPECT_EQ(model.ApertureWidth[2], 1.5f);
    EXPECT_EQ(model.ApertureWidth[1], 0.5f);
}

TEST(KVMainDialogModelTest, SeventhBugIsRefused)
{
    KVMainDialogModel model(nullptr);
    // Starts at 1 because a new model already has one bug; five insertions fill the six slots.
    for (int i = 1; i < KVMainDialogModel::kMaxFocusBugs; ++i)
        model.InsertFocusBug();
    const std::vector<std::string> before = BugNames(model);
    EXPECT_EQ(model.InsertFocusBug(), -1);
    EXPECT_EQ(model.focusBugCount, 6);
    EXPECT_EQ(BugNames(model), before);
}

TEST(KVMainDialogModelTest, DeleteMovesLaterBugsDownAndSelectsThePreviousOne)
{
    KVMainDialogModel model(nullptr);
    SetBugs(model, {"A", "B", "C"}, 1);
    // The result is the slot selected afterwards, here the one before the deleted slot 1.
    EXPECT_EQ(model.DeleteFocusBug(), 0);
    EXPECT_EQ(BugNames(model), (std::vector<std::string>{"A", "C"}));

    KVMainDialogModel single(nullptr);
    // There is no slot before 0, so the selection stays at 0 even though no bug is left. The
    // result -1 is kept for a model with nothing to delete.
    EXPECT_EQ(single.DeleteFocusBug(), 0);
    EXPECT_EQ(single.focusBugCount, 0);
    EXPECT_EQ(single.currentFocusBug, 0);
    EXPECT_EQ(single.DeleteFocusBug(), -1);
}

TEST(KVMainDialogModelTest, ResettingTheCurrentBugNamesItAfterItsSlot)
{
    KVMainDialogModel model(nullptr);
    SetBugs(model, {"FocusBug 7", "FocusBug 9"}, 1);
    model.ApertureFeather[1] = 0.9f;
    // Slot -1 stands for the current bug. The reset name comes from the position, slot 1 giving
    // FocusBug 2, and not from the old number 9.
    model.SetApertureFactoryDefaults(-1);
    EXPECT_EQ(model.ApertureName[1], "FocusBug 2");
    EXPECT_EQ(model.ApertureFeather[1], 0.3f);
    EXPECT_EQ(model.ApertureName[0], "FocusBug 7");
}

TEST(KVMainDialogModelTest, FocusBugCentreIsAFractionOfTheScene)
{
    KVMainDialogModel model(nullptr);
    // Centres are stored relative to the scene size, so that size has to be known first: 100 / 400
    // = 0.25 and 150 / 200 = 0.75. Reading the centre multiplies back to scene units.
    model.Init(400L, 200L, 3);
    EXPECT_EQ(model.SetFocusBugCenter({100.0f, 150.0f}, -1), 0);
    EXPECT_EQ(model.FocusBugCenter[0], (Vec2{0.25f, 0.75f}));
    EXPECT_EQ(model.GetFocusBugCenter(0), (Vec2{100.0f, 150.0f}));
}

TEST(KVMainDialogModelTest, UndoHistoryKeepsTenSnapshotsAndOneUndoStep)
{
    KVMainDialogModel model(nullptr);
    // Eleven snapshots with amounts 0 to 0.5 go into a history of ten. Index 0 is the newest, so
    // it holds 0.05 * 10 = 0.5 and index 1 holds 0.45.
    for (int i = 0; i < 11; ++i) {
        model.BlurAmount = 0.05f * static_cast<float>(i);
        model.PushModel();
    }
    EXPECT_EQ(model.GetUndoModelCount(), 10);
    EXPECT_FLOAT_EQ(model.GetUndoRedoModel(0)->BlurAmount, 0.5f);
    EXPECT_EQ(model.GetUndoRedoModel(10), nullptr);

    EXPECT_TRUE(model.Undo());
    EXPECT_FLOAT_EQ(model.BlurAmount, 0.45f);
    // History can be ten deep, yet undo goes one step back from the newest state and then refuses,
    // leaving the model unchanged.
    EXPECT_FALSE(model.Undo());
    EXPECT_FLOAT_EQ(model.BlurAmount, 0.45f);

    EXPECT_TRUE(model.Redo());
    EXPECT_FLOAT_EQ(model.BlurAmount, 0.5f);
    EXPECT_FALSE(model.Redo());

    // UndoRedo switches between the two states: from position 0 it undoes, from position 1 it
    // would redo.
    EXPECT_TRUE(model.UndoRedo());
    EXPECT_EQ(model.GetUndoPosition(), 1);
    model.BlurAmount = 0.9f;
    // Pushing while undone discards the 0.5 at index 0 before 0.9 takes its place, so 0.45 stays
    // at index 1 and the count remains 10.
    model.PushModel();
    EXPECT_EQ(model.GetUndoPosition(), 0);
    EXPECT_EQ(model.GetUndoModelCount(), 10); // the undone state went, the new one came
    EXPECT_FLOAT_EQ(model.GetUndoRedoModel(1)->BlurAmount, 0.45f);
    EXPECT_FALSE(model.Redo());
    EXPECT_TRUE(model.UndoRedo());
    EXPECT_FLOAT_EQ(model.BlurAmount, 0.45f);
}

TEST(KVMainDialogModelTest, BrushSizeControlStops)
{
    struct Case {
        long size;
        long stop;
    };
    // Up to 10 a stop is the size minus one; above that one stop covers several sizes. Sizes
    // outside 1 to 1000 give stop 0.
    for (const Case c : {Case{1, 0}, Case{10, 9}, Case{11, 10}, Case{130, 24}, Case{1000, 36},
                         Case{0, 0}, Case{1001, 0}, Case{-5, 0}})
        EXPECT_EQ(KVMainDialogModel::MaskBrushSizeToControl(c.size), c.stop) << c.size;
    // The stop is the input here and the size the expected result. Stops beyond either end are
    // held to sizes 1 and 1000.
    for (const Case c : {Case{1, -3}, Case{1000, 99}, Case{150, 24}, Case{10, 9}})
        EXPECT_EQ(KVMainDialogModel::ControlToMaskBrushSize(c.stop), c.size) << c.stop;
    // The round trip is lossy: 130 falls on stop 24, and that stop stands for 150.
    EXPECT_EQ(KVMainDialogModel::ControlToMaskBrushSize(KVMainDialogModel::MaskBrushSizeToControl(130)), 150);
}

// The result is inverted with respect to the name: true means that some setting differs, so
// callers must read it that way.
TEST(KVMainDialogModelTest, SameLensSettingsAnswersTrueOnADifference)
{
    KVMainDialogModel model(nullptr);
    KVMainDialogModel other(nullptr);
    EXPECT_FALSE(model.SameLensSettings(&model));
    // Both amounts round to 0.30 and count as equal. A plain tolerance would not explain this,
    // since 0.31 below does differ from 0.304 although it is nearer.
    model.BlurAmount2 = 0.304f;
    other.BlurAmount2 = 0.296f;
    EXPECT_FALSE(model.SameLensSettings(&other));
    other.BlurAmount = 0.9f; // not a lens setting
    EXPECT_FALSE(model.SameLensSettings(&other));
    other.VignetteFollowsFocusBug = !model.VignetteFollowsFocusBug;
    EXPECT_TRUE(model.SameLensSettings(&other));

    // Each of the sixteen compared settings on its own.
    using Change = void (*)(KVMainDialogModel&);
    const std::pair<const char*, Change> changes[] = {
        {"BlurAmount2", [](KVMainDialogModel& m) { m.BlurAmount2 = 0.31f; }},
        {"BlurShape2", [](KVMainDialogModel& m) { m.BlurShape2 += 1; }},
        {"BlurCurvature", [](KVMainDialogModel& m) { m.BlurCurvature += 1; }},
        {"BlurRotation", [](KVMainDialogModel& m) { m.BlurRotation += 1; }},
        {"BlurOpticQuality", [](KVMainDialogModel& m) { m.BlurOpticQuality += 1; }},
        {"HiliteEnabled", [](KVMainDialogModel& m) { m.HiliteEnabled = !m.HiliteEnabled; }},
        {"HiliteBoost", [](KVMainDialogModel& m) { m.HiliteBoost += 1; }},
        {"ImageAdjustmentsEnabled", [](KVMainDialogModel& m) { m.ImageAdjustmentsEnabled = !m.ImageAdjustmentsEnabled; }},
        {"ImageBrightness", [](KVMainDialogModel& m) { m.ImageBrightness += 1; }},
        {"ImageContrast", [](KVMainDialogModel& m) { m.ImageContrast += 1; }},
        {"GrainNoiseEnabled", [](KVMainDialogModel& m) { m.GrainNoiseEnabled = !m.GrainNoiseEnabled; }},
        {"GrainNoiseAmount", [](KVMainDialogModel& m) { m.GrainNoiseAmount += 0.01f; }},
        {"VignetteLightness", [](KVMainDialogModel& m) { m.VignetteLightness += 0.01f; }},
        {"VignetteMidpoint", [](KVMainDialogModel& m) { m.VignetteMidpoint += 0.01f; }},
        {"VignetteBlendMode", [](KVMainDialogModel& m) { m.VignetteBlendMode = 1 - m.VignetteBlendMode; }},
        {"VignetteFollowsFocusBug", [](KVMainDialogModel& m) { m.VignetteFollowsFocusBug = !m.VignetteFollowsFocusBug; }},
    };
    for (const auto& [name, change] : changes) {
        KVMainDialogModel changed(nullptr);
        changed.Copy(&model);
        // Confirms that the fresh copy shows no difference, so the one found after the change is
        // due to that setting. The comparison is then made in both directions.
        ASSERT_FALSE(model.SameLensSettings(&changed)) << name;
        change(changed);
        EXPECT_TRUE(model.SameLensSettings(&changed)) << name;
        EXPECT_TRUE(changed.SameLensSettings(&model)) << name;
    }
}

TEST(KVMainDialogModelTest, CopyTakesParametersAndSharesBrushMasks)
{
    KVMainDialogModel model(nullptr);
    model.Init(40L, 30L, 3);
    LumakPSImageCache* mask = nullptr;
    ASSERT_EQ(model.GetMaskBrushCache(mask), 0);
    model.InsertFocusBug();
    model.ApertureAngle[1] = 1.25f;
    model.HiliteBoost = 400;
    model.SetLensPresetName(plat::Plist::string("Wide"));

    KVMainDialogModel copy(nullptr);
    copy.Copy(&model);
    EXPECT_EQ(copy.focusBugCount, 2);
    EXPECT_EQ(copy.currentFocusBug, 1);
    EXPECT_EQ(copy.ApertureAngle[1], 1.25f);
    EXPECT_EQ(copy.HiliteBoost, 400);
    EXPECT_EQ(copy.GetLensPresetName().stringValue(), "Wide");
    LumakPSImageCache* copied = nullptr;
    ASSERT_EQ(copy.GetMaskBrushCache(copied), 0);
    EXPECT_EQ(copied, mask);
    // One reference for each model: the copy shares the mask rather than duplicating its pixels.
    EXPECT_EQ(mask->refCount, 2u);

    // Copying a model into itself keeps its mask alive.
    model.Copy(&model);
    EXPECT_EQ(mask->refCount, 2u);
    // The test writes no pixels, so 127 is the value the mask was created with, and it must still
    // be readable.
    EXPECT_EQ(mask->GetData(0)[0], 127);
}

// Finite values go to the nearest end of their range, while NaN and infinity fall back to a
// default, as with feather 0.3 and grain 0.35. The coordinates of a pair are treated separately: a
// centre of -1 and NaN becomes 0 and 0.5.
TEST(KVMainDialogModelTest, ClampHoldsEveryValueToTheDialogsRanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    KVMainDialogModel model(nullptr);
    model.focusBugCount = 9;
    model.currentFocusBug = -4;
    model.ApertureShape[0] = -7;
    model.ApertureFeather[0] = nan;
    model.ApertureWidth[0] = 0.0f;
    model.ApertureHeight[0] = 80.0f;
    model.ApertureAngle[0] = std::numeric_limits<float>::infinity();
    model.ApertureTiltVector[0] = {-500.0f, 500.0f};
    model.FocusBugCenter[0] = {-1.0f, nan};
    model.BlurAmount = 3.0f;
    model.BlurVersion = 0;
    model.BlurShape2 = 1;
    model.BlurCurvature = 5000;
    model.BlurRotation = -720;
    model.BlurOpticQuality = 101;
    model.HiliteBoost = -100;
    model.ImageBrightness = -400;
    model.ImageContrast = 400;
    model.VignetteBlendMode = 7;
    model.GrainNoiseAmount = nan;

    model.ClampToAllowedRanges();

    EXPECT_EQ(model.focusBugCount, 6);
    EXPECT_EQ(model.currentFocusBug, 0);
    EXPECT_EQ(model.ApertureShape[0], -1);
    EXPECT_EQ(model.ApertureFeather[0], 0.3f);
    EXPECT_EQ(model.ApertureWidth[0], KVMainDialogModel::kMinApertureSize);
    EXPECT_EQ(model.ApertureHeight[0], 2.0f);
    EXPECT_EQ(model.ApertureAngle[0], 0.0f);
    EXPECT_EQ(model.ApertureTiltVector[0], (Vec2{-100.0f, 100.0f}));
    EXPECT_EQ(model.FocusBugCenter[0], (Vec2{0.0f, 0.5f}));
    EXPECT_EQ(model.BlurAmount, 1.0f);
    EXPECT_EQ(model.BlurVersion, 1);
    EXPECT_EQ(model.BlurShape2, 3);
    EXPECT_EQ(model.BlurCurvature, 100);
    // Clamped and not wrapped: -720 degrees is two full turns and would wrap to 0.
    EXPECT_EQ(model.BlurRotation, -180);
    EXPECT_EQ(model.BlurOpticQuality, 100);
    EXPECT_EQ(model.HiliteBoost, 0);
    EXPECT_EQ(model.ImageBrightness, -100);
    EXPECT_EQ(model.ImageContrast, 100);
    EXPECT_EQ(model.VignetteBlendMode, 1);
    EXPECT_EQ(model.GrainNoiseAmount, 0.35f);
}

} // namespace
