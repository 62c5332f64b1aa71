// Selection modules in a test host: the new channel's port writes the selection plane, a failed
// module keeps the selection it found, and a filter can play a selection module's event.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EmulatorTestHelpers.h"
#include "host/ActionDescriptor.h"
#include "host/ActionSuites.h"
#include "host/HostErrors.h"
#include "host/PSEmulator.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIResultCodes.h"

namespace {

// The first three keys are instructions the tests send to the module: how many columns to select,
// an error to fail with, or to write nothing. The last is read from its answer and holds the
// number of tiles.
constexpr DescriptorKeyID kKeyColumns = PIFourCC("Clmn");
constexpr DescriptorKeyID kKeyFail = PIFourCC("Fail");
constexpr DescriptorKeyID kKeySkip = PIFourCC("Skip");
constexpr DescriptorKeyID kKeyTiles = PIFourCC("Tils");
const std::string kSelectionScope = "com.lumakworks.test.SelectionProbe";

// The plane a module that selects the left `columns` of a `height` x `width` document makes.
std::vector<uint8_t> LeftColumns(int height, int width, int columns)
{
    // One byte per pixel, row by row. For width 9 and 4 columns, each row is four times 255
    // followed by five zeros.
    std::vector<uint8_t> plane;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            plane.push_back(column < columns ? 255 : 0);
    return plane;
}

class SelectionModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(probe.GetBundle(), nullptr);
        entry = probe.GetEntryPoint(kPSSelectionKind);
        ASSERT_NE(entry, nullptr);
        // The tests play the module by its event, so the ID derived from the scope string has to
        // match the one the loaded entry carries.
        ASSERT_EQ(PSEntryPoint::GetDescriptorTypeID(kSelectionScope), entry->typeID);
    }

    static void Load(PSEmulator& emulator, int16_t mode, int bytesPerSample)
    {
        const ImageInfo info = MakeInfo(mode, 1, bytesPerSample, 7, 9);
        const std::vector<uint8_t> pixels(static_cast<size_t>(info.rowBytes * 7), 0);
        // A failed ASSERT returns from this helper only; the calling test carries on but is marked
        // as failed.
        ASSERT_EQ(emulator.LoadPixels(info, pixels.data(), static_cast<int64_t>(pixels.size())), 0);
    }

    // Runs the module through its event rather than by calling its entry. The descriptor is a
    // local that lasts for the one call, while a result, if asked for, belongs to the caller, who
    // deletes it.
    int16_t Play(PSEmulator& emulator, ActionItemList items, PIActionDescriptor* result = nullptr)
    {
        PIActionDescriptorRecord descriptor{std::move(items)};
        return emulator.PlayEvent(result, entry->typeID, &descriptor, plugInDialogSilent);
    }

    PSPlugin probe{KV_SELECTION_PROBE};
    PSEntryPoint* entry = nullptr;
    // Neither 7 rows nor 9 columns divide evenly by tiles of 3 x 4, so the module also has to
    // handle cut-off tiles at the bottom and right edges.
    PSEmulator emulator{nullptr, TestHost{.inMemoryDocuments = true, .tileHeight = 3, .tileWidth = 4,
                                          .selectionModules = true}};
};

TEST_F(SelectionModuleTest, TheNewChannelWritesTheSelectionTileByTile)
{
    Load(emulator, plugInModeGrayScale, 1);
    EXPECT_TRUE(emulator.SelectionPlane().empty());
    PIActionDescriptor result = nullptr;
    // Without a column count in the descriptor the module selects 4 columns.
    ASSERT_EQ(Play(emulator, {}, &result), 0);
    EXPECT_EQ(emulator.SelectionPlane(), LeftColumns(7, 9, 4));
    // 7 x 9 in tiles of 3 x 4: three rows of three tiles.
    ASSERT_NE(result, nullptr);
    const _Descriptor* tiles = FindItem(result->items, kKeyTiles, typeInteger);
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(static_cast<int32_t>(tiles->value), 9);
    delete result;

    ASSERT_EQ(Play(emulator, {MakeIntegerItem(kKeyColumns, 7)}), 0);
    EXPECT_EQ(emulator.SelectionPlane(), LeftColumns(7, 9, 7));
}

TEST_F(SelectionModuleTest, AModuleThatFailsOrWritesNothingKeepsTheSelectionItFound)
{
    Load(emulator, plugInModeGrayScale, 1);
    // With no selection to begin with, a module that succeeds without writing must leave the plane
    // empty rather than create one full of zeros.
    EXPECT_EQ(Play(emulator, {MakeIntegerItem(kKeySkip, 1)}), 0);
    EXPECT_TRUE(emulator.SelectionPlane().empty());
    ASSERT_EQ(Play(emulator, {MakeIntegerItem(kKeyColumns, 2)}), 0);
    // The module's own error code comes back unchanged, and the 2 columns selected before it
    // remain.
    EXPECT_EQ(Play(emulator, {MakeIntegerItem(kKeyFail, userCanceledErr)}), userCanceledErr);
    EXPECT_EQ(emulator.SelectionPlane(), LeftColumns(7, 9, 2));
    EXPECT_EQ(Play(emulator, {MakeIntegerItem(kKeySkip, 1)}), 0);
    EXPECT_EQ(emulator.SelectionPlane(), LeftColumns(7, 9, 2));
    // Selecting nothing is a selection all the same.
    ASSERT_EQ(Play(emulator, {MakeIntegerItem(kKeyColumns, 0)}), 0);
    // The plane now holds 7 x 9 = 63 zeros. That differs from an empty plane, which means that
    // there is no selection.
    EXPECT_EQ(emulator.SelectionPlane(), LeftColumns(7, 9, 0));
}

// The modules of this system write 8-bit selections whatever the document's depth.
TEST_F(SelectionModuleTest, TheNewChannelIsEightBitsInEveryDepth)
{
    for (auto [mode, bytes] : {std::pair{plugInModeGray16, 2}, std::pair{plugInModeGray32, 4}}) {
        Load(emulator, static_cast<int16_t>(mode), bytes);
        ASSERT_EQ(Play(emulator, {}), 0) << mode;
        EXPECT_EQ(emulator.SelectionPlane(), LeftColumns(7, 9, 4)) << mode;
        // Confirms that the document really was 16 or 32 bits deep, so the 8-bit plane above was
        // not simply following the document.
        EXPECT_EQ(emulator.documentInfo.depth, bytes * 8);
    }
}

TEST_F(SelectionModuleTest, TheFaithfulHostRunsNoSelectionModule)
{
    // Same document and event, but without the `selectionModules` option: the event is answered
    // with 1 and no plane appears.
    PSEmulator faithful{nullptr, TestHost{.inMemoryDocuments = true}};
    Load(faithful, plugInModeGrayScale, 1);
    EXPECT_EQ(Play(faithful, {}), 1);
    EXPECT_TRUE(faithful.SelectionPlane().empty());
}

TEST_F(SelectionModuleTest, ACropDropsTheSelection)
{
    Load(emulator, plugInModeGrayScale, 1);
    ASSERT_EQ(Play(emulator, {}), 0);
    // Moving the left edge by one pixel takes a column off the document, so the old 7 x 9 plane
    // would no longer fit it.
    PIActionDescriptorRecord crop{{MakeObjectItem(kKeyTo, typeObject, kClassRectangle,
                                                  {MakeUnitFloatItem(kKeyLeft, unitPixels, 1)})}};
    ASSERT_EQ(emulator.PlayEvent(nullptr, kEventCrop, &crop, plugInDialogSilent), 0);
    EXPECT_TRUE(emulator.SelectionPlane().empty());
}

// As the hidden selection plug-in is reached: a filter plays the module's event while it runs,
// and its own descriptor parameters come through untouched.
TEST_F(SelectionModuleTest, AFilterPlaysTheModulesEvent)
{
    PSPlugin invert{KV_INVERT_PROBE};
    auto* count = ProbeSymbol<int32_t(int32_t)>(invert, KV_INVERT_PROBE, "InvertProbe", "InvertProbeCount");
    auto* setTarget =
        ProbeSymbol<void(const char*)>(invert, KV_INVERT_PROBE, "InvertProbe", "InvertProbeSetPlayTarget");
    ASSERT_TRUE(count && setTarget);
    count(-1);
    setTarget(kSelectionScope.c_str());
    Load(emulator, plugInModeGrayScale, 1);

    // An item the selection module does not use. Getting exactly this list back shows that the
    // module's own answer, such as its tile count, did not end up in the filter's parameters.
    PIActionDescriptorRecord given{{MakeIntegerItem(PIFourCC("Keep"), 5)}};
    PIActionDescriptor result = nullptr;
    ASSERT_EQ(emulator.CallFilterPlugin(EntryNamed(invert, "Event Player"), &result, &given,
                                        plugInDialogSilent),
              0);
    EXPECT_EQ(count(kPlayResult), 0);
    EXPECT_EQ(emulator.SelectionPlane(), LeftColumns(7, 9, 4));
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(ItemListsEqual(result->items, given.items));
    delete result;
}

TEST_F(SelectionModuleTest, AModuleWithoutItsFunctionFails)
{
    Load(emulator, plugInModeGrayScale, 1);
    // A copy, so that the plug-in's real entry keeps its name. It is passed to the host directly,
    // since playing the event would look up the real entry instead.
    PSEntryPoint missing = *entry;
    missing.entryName = "NoSuchSelectionMain";
    EXPECT_EQ(emulator.CallSelectionPlugin(&missing, nullptr, nullptr, plugInDialogSilent),
              kHostErrFilterFailed);
    EXPECT_TRUE(emulator.SelectionPlane().empty());
}

} // namespace
