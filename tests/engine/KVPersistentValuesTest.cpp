// The user's last settings kept in the filter's preferences domain between runs.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "KVPresetTestModels.h"
#include "engine/KVMainDialogModel.h"
#include "platform/PreferencesDomain.h"
#include "shared/KVPreferences.h"

namespace kvtest {
namespace {

// Preference keys carry the model's prefix, so a test that writes raw values must build them the
// way the model reads them: Key("BrushSize") gives kKeyPrefix followed by BrushSize.
std::string Key(const char* name)
{
    return std::string(KVMainDialogModel::kKeyPrefix) + name;
}

class PersistentValuesTest : public ::testing::Test {
protected:
    // Both the file and its cached copy must go, since values left in either could reach the next
    // test. The result of std::remove is ignored because the file need not exist yet. The fields
    // set below are static, so they outlive the model of the previous test and have to be put back
    // by hand.
    void SetUp() override
    {
        std::remove(plat::prefs::DomainFilePath(KVPreferences::kDomain).c_str());
        plat::prefs::ResetCacheForTesting();
        KVMainDialogModel::m_bugOpacity = 1.0f;
        KVMainDialogModel::m_brushSize = 100;
        KVMainDialogModel::m_brushFeather = 50;
        KVMainDialogModel::m_brushOpacity = 40;
    }
};

// The parameter is the number of focus bugs. WithParamInterface adds only the parameter, because
// PersistentValuesTest already brings in ::testing::Test.
class PersistentRoundTrip : public PersistentValuesTest, public ::testing::WithParamInterface<int> {};

TEST_P(PersistentRoundTrip, EveryStoredFieldComesBack)
{
    KVMainDialogModel stored(nullptr);
    FillDistinctive(stored, GetParam());
    // FillDistinctive sets the fields of one model; these belong to the class and are shared by
    // all models, so they are set separately.
    KVMainDialogModel::m_bugOpacity = 0.4f;
    KVMainDialogModel::m_focusBugGridMode = 2;
    KVMainDialogModel::m_bShowFocusBugInfo = false;
    KVMainDialogModel::m_brushSize = 321;
    KVMainDialogModel::m_brushFeather = 7;
    KVMainDialogModel::m_brushOpacity = 66;
    KVMainDialogModel::m_brushSizePressure = true;
    KVMainDialogModel::m_brushOpacityPressure = true;
    KVMainDialogModel::m_saveMaskAsAlpha = true;
    ASSERT_EQ(stored.StorePersistentValues(), 0);
    // Both models share these statics, so they are moved off the stored values here. The 0.4 and
    // 321 expected below can then come only from the load.
    KVMainDialogModel::m_bugOpacity = 1.0f;
    KVMainDialogModel::m_brushSize = 100;
    KVMainDialogModel::m_maskMode = 3;
    plat::prefs::ResetCacheForTesting(); // read what reached the file

    KVMainDialogModel loaded(nullptr);
    EXPECT_EQ(loaded.LoadPersistentValues(), 0);
    ExpectSameParameters(stored, loaded);
    ExpectDefaultNames(loaded);
    EXPECT_EQ(loaded.GetUndoModelCount(), 1);
    EXPECT_FLOAT_EQ(KVMainDialogModel::m_bugOpacity, 0.4f);
    EXPECT_EQ(KVMainDialogModel::m_focusBugGridMode, 2);
    EXPECT_FALSE(KVMainDialogModel::m_bShowFocusBugInfo);
    EXPECT_EQ(KVMainDialogModel::m_brushSize, 321);
    EXPECT_EQ(KVMainDialogModel::m_brushFeather, 7);
    EXPECT_EQ(KVMainDialogModel::m_brushOpacity, 66);
    EXPECT_TRUE(KVMainDialogModel::m_brushSizePressure);
    EXPECT_TRUE(KVMainDialogModel::m_brushOpacityPressure);
    EXPECT_TRUE(KVMainDialogModel::m_saveMaskAsAlpha);
    // It was set to 3 after the store, so 0 shows that the load writes this field too instead of
    // leaving it alone.
    EXPECT_EQ(KVMainDialogModel::m_maskMode, 0);
}

// Zero bugs: a state reached by deleting the only bug, which must not come back as a sharp zone.
INSTANTIATE_TEST_SUITE_P(Bugs, PersistentRoundTrip, ::testing::Values(0, 1, 3, 6));

TEST_F(PersistentValuesTest, NoPreferencesLeaveTheFactoryDefaults)
{
    KVMainDialogModel loaded(nullptr);
    // The name gives the load something to clear. ExpectSameParameters compares lens preset names,
    // so a leftover "Old" would fail against the untouched defaults.
    loaded.SetLensPresetName(plat::Plist::string("Old"));
    loaded.LoadPersistentValues();
    const KVMainDialogModel defaults(nullptr);
    ExpectSameParameters(defaults, loaded);
    EXPECT_EQ(loaded.focusBugCount, 1);
}

TEST_F(PersistentValuesTest, OldPreferencesWithoutABugCountReadAsBefore)
{
    KVPreferences store;
    plat::Plist bugs = plat::Plist::array();
    // Without a stored count the length of the array decides, held to the six slots: seven entries
    // read as 6.
    for (int i = 0; i < 7; ++i)
        bugs.append(plat::Plist::dictionary());
    store.putPropertyList(Key("FocusBugs"), bugs);
    KVMainDialogModel loaded(nullptr);
    loaded.LoadPersistentValues();
    EXPECT_EQ(loaded.focusBugCount, 6);

    store.putPropertyList(Key("FocusBugs"), plat::Plist::array());
    // An empty array without a count reads as one bug, unlike the round trip with zero bugs, where
    // none come back.
    KVMainDialogModel empty(nullptr);
    empty.LoadPersistentValues();
    EXPECT_EQ(empty.focusBugCount, 1);
}

TEST_F(PersistentValuesTest, StoredValuesAreHeldToTheAllowedRanges)
{
    struct Case {
        const char* key;
        float stored;
        int32_t KVMainDialogModel::*field;
        int32_t expected;
    };
    // Percentages are stored as fractions, scaled by 100, rounded and then limited: 0.375 gives
    // 37.5 and so 38, while 7.0 gives 700 and so 100. Rotation is stored in radians: 1.5708 is 90
    // degrees, and 100 is far beyond the limit of 180. The value 1e30 does not fit an int32_t and
    // must read as 0.
    const Case cases[] = {
        {"ImageContrast", -0.255f, &KVMainDialogModel::ImageContrast, -26},
        {"ImageBrightness", 7.0f, &KVMainDialogModel::ImageBrightness, 100},
        {"BlurCurvature", -250.0f, &KVMainDialogModel::BlurCurvature, -100},
        {"BlurOpticQuality", 1e30f, &KVMainDialogModel::BlurOpticQuality, 0},
        {"HiliteBoost", -1.5f, &KVMainDialogModel::HiliteBoost, 0},
        {"HiliteBoost", 0.375f, &KVMainDialogModel::HiliteBoost, 38},
        {"BlurRotation", 1.5708f, &KVMainDialogModel::BlurRotation, 90},
        {"BlurRotation", 100.0f, &KVMainDialogModel::BlurRotation, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        // Keys written by earlier cases stay in the store, so each case overwrites its own key and
        // checks only that field.
        KVPreferences store;
        store.putFloat(Key(c.key), c.stored);
        KVMainDialogModel loaded(nullptr);
        loaded.LoadPersistentValues();
        EXPECT_EQ(loaded.*c.field, c.expected);
    }

    struct BrushCase {
        const char* key;
        int32_t stored;
        // Brush settings are static members, so a plain pointer reaches them where the cases above
        // need a pointer to member.
        int32_t* field;
        int32_t expected;
    };
    const BrushCase brushCases[] = {
        {"BrushSize", 5000, &KVMainDialogModel::m_brushSize, 1000},
        {"BrushSize", 0, &KVMainDialogModel::m_brushSize, 1},
        {"BrushOpacity", -3, &KVMainDialogModel::m_brushOpacity, 0},
        {"BrushOpacity", 250, &KVMainDialogModel::m_brushOpacity, 100},
        {"BrushFeather", 101, &KVMainDialogModel::m_brushFeather, 100},
    };
    for (const BrushCase& c : brushCases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        KVPreferences store;
        store.putInt(Key(c.key), c.stored);
        KVMainDialogModel loaded(nullptr);
        loaded.LoadPersistentValues();
        EXPECT_EQ(*c.field, c.expected);
    }

    KVPreferences store;
    plat::Plist bug = plat::Plist::dictionary();
    // With y at 0 the tilt lies along x alone, so the limit shows as exactly -kMaxTilt.
    bug.set(Key("ApertureWidth"), plat::Plist::real(0.0));
    bug.set(Key("ApertureTiltVectorX"), plat::Plist::real(-500.0));
    bug.set(Key("ApertureTiltVectorY"), plat::Plist::real(0.0));
    plat::Plist bugs = plat::Plist::array();
    bugs.append(bug);
    store.putPropertyList(Key("FocusBugs"), bugs);
    store.putInt(Key("BlurShape2"), 0);
    KVMainDialogModel loaded(nullptr);
    loaded.LoadPersistentValues();
    EXPECT_EQ(loaded.ApertureWidth[0], KVMainDialogModel::kMinApertureSize);
    EXPECT_EQ(loaded.ApertureTiltVector[0].x, -KVMainDialogModel::kMaxTilt);
    EXPECT_EQ(loaded.BlurShape2, KVMainDialogModel::kMinIrisBlades);
}

TEST_F(PersistentValuesTest, AMissingLensPresetNameClearsTheModels)
{
    KVMainDialogModel stored(nullptr);
    // The stored model never had a lens preset name, so the preferences exist but hold none to
    // replace "Macro".
    ASSERT_EQ(stored.StorePersistentValues(), 0);
    KVMainDialogModel loaded(nullptr);
    loaded.SetLensPresetName(plat::Plist::string("Macro"));
    loaded.LoadPersistentValues();
    EXPECT_TRUE(loaded.GetLensPresetName().isNull());
}

} // namespace
} // namespace kvtest
