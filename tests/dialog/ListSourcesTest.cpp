// The lists' data sources, their list-side objects and wrappers, and the cells' geometry.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialog/KV2DataSourceProtocolHandlerMac.h"
#include "dialog/KV2ListCells.h"
#include "dialog/KV2TableDataSourceProtocolHandler.h"
#include "dialog/KVAutoSizeHierListViewWrapper.h"
#include "dialog/KVFocusBugListDataSource.h"
#include "dialog/LumakAutoSizeListViewWrapper.h"
#include "engine/KVMainDialogModel.h"
#include "ui/Notifications.h"

namespace {

using plat::Plist;

// Checks the chain behind the dialog's lists: a data source reads the model or a preset tree, a
// wrapper takes its rows into a ui::Control on ReloadData, and protocol handlers answer for row
// styles and dragging. Rows are taken at the reload, so tests that change the data afterwards
// expect the old rows until ReloadData runs again. Preset items are compared by identity, not by
// text. The cells' frames come from static functions and are checked with plain numbers.
Plist Category(const std::string& name, const std::vector<std::string>& presets)
{
    Plist category = Plist::dictionary();
    category.set("name", Plist::string(name));
    Plist children = Plist::array();
    for (const auto& preset : presets)
        children.append(Plist::string(preset));
    category.set("children", children);
    return category;
}

// Two categories holding a preset of the same name, and one without children.
Plist Tree()
{
    Plist tree = Plist::array();
    tree.append(Category("Portrait", {"Soft", "Dreamy"}));
    tree.append(Category("Landscape", {"Soft"}));
    Plist empty = Plist::dictionary();
    empty.set("name", Plist::string("Empty"));
    tree.append(empty);
    return tree;
}

// Anything but a string, null included, reads as "<null>", so a wrong value fails as a readable
// mismatch and stringValue is called on strings only.
std::string Text(const Plist& value) { return value.type() == plat::PlistType::String ? value.stringValue() : "<null>"; }

TEST(FocusBugList, TheModelsLastBugIsTheTopRow)
{
    KVMainDialogModel model(nullptr);
    model.focusBugCount = 3;
    for (int slot = 0; slot < 3; ++slot)
        model.ApertureName[slot] = "FocusBug " + std::to_string(slot + 1);
    KVFocusBugListDataSource source(&model);
    EXPECT_EQ(source.NumberOfRows(), 3);
    // The order is reversed: row r shows slot count - 1 - r, so with 3 entries row 0 reads slot 2,
    // which holds "FocusBug 3".
    EXPECT_EQ(Text(source.ObjectValueForColumnRow(1, 0)), "FocusBug 3");
    EXPECT_EQ(Text(source.ObjectValueForColumnRow(1, 1)), "FocusBug 2");
    EXPECT_EQ(Text(source.ObjectValueForColumnRow(1, 2)), "FocusBug 1");
    EXPECT_TRUE(source.ObjectValueForColumnRow(0, 0).isNull()) << "the on/off column is the delegate's";
    // Row 3 is one past the end and row -1 is before the start; both give null.
    EXPECT_TRUE(source.ObjectValueForColumnRow(1, 3).isNull());
    EXPECT_TRUE(source.ObjectValueForColumnRow(1, -1).isNull());
}

// A repaint between a change of the model and the reload reads the rows of the last reload.
TEST(FocusBugList, TheListAnswersFromTheLastReload)
{
    KVMainDialogModel model(nullptr);
    model.focusBugCount = 2;
    model.ApertureName[0] = "FocusBug 1";
    model.ApertureName[1] = "FocusBug 2";
    ui::Control list(ui::ControlKind::List, "bugs");
    LumakAutoSizeListViewWrapper wrapper;
    wrapper.Init(&list);
    wrapper.SetDataSource(std::make_unique<KVFocusBugListDataSource>(&model));
    wrapper.ReloadData();
    // The model now has one entry and slot 1 is blank, yet the list must still answer with two
    // rows, the top one being the old name from slot 1.
    model.focusBugCount = 1;
    model.ApertureName[1].clear();
    EXPECT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(list.ItemTitle(0), "FocusBug 2");
    wrapper.ReloadData();
    EXPECT_EQ(list.ItemCount(), 1);
    // -1 clears the selection and is also what the getter returns when nothing is selected.
    wrapper.SelectedItem(-1);
    EXPECT_EQ(wrapper.SelectedItem(), -1);
    wrapper.SelectedItem(0);
    EXPECT_EQ(wrapper.SelectedItem(), 0);
}

TEST(ListStyle, RowsAboveTheSelectionGreyOutUnlessTheListOptsOut)
{
    struct Row {
        bool dontGrayOutAbove;
        int row;
        ui::RowLook::Colour colour;
        bool shadow;
    };
    // With row 1 selected, row 0 lies above and row 2 below. Only row 0 depends on the flag: it is
    // SystemGrey without shadow by default, and looks like the row below when the list opts out.
    const int selected = 1;
    for (const Row& row : {Row{false, 0, ui::RowLook::Colour::SystemGrey, false},
                           Row{false, 1, ui::RowLook::Colour::Black, false},
                           Row{false, 2, ui::RowLook::Colour::Grey, true},
                           Row{true, 0, ui::RowLook::Colour::Grey, true},
                           Row{true, 1, ui::RowLook::Colour::Black, false},
                           Row{true, 2, ui::RowLook::Colour::Grey, true}}) {
        KV2TableDataSourceProtocolHandler handler(nullptr, 1);
        handler.setDontGrayOutAbove(row.dontGrayOutAbove);
        const ui::RowLook look = handler.styleOfRow(row.row, selected);
        EXPECT_EQ(look.colour, row.colour) << row.dontGrayOutAbove << " " << row.row;
        EXPECT_EQ(look.shadow, row.shadow) << row.dontGrayOutAbove << " " << row.row;
    }
}

TEST(PresetTree, CategoriesPresetsAndTheirValues)
{
    const Plist tree = Tree();
    PresetsDataSource source(tree);
    // A null item stands for the root, so this counts the categories.
    EXPECT_EQ(source.NumberOfChildrenOfItem(Plist()), 3);
    // This category has no "children" entry at all: it counts as zero children, and asking for one
    // gives null.
    const Plist empty = source.ChildOfItemAtIndex(Plist(), 2);
    EXPECT_FALSE(source.IsItemExpandable(empty));
    EXPECT_EQ(source.NumberOfChildrenOfItem(empty), 0);
    EXPECT_TRUE(source.ChildOfItemAtIndex(empty, 0).isNull());
    const Plist portrait = source.ChildOfItemAtIndex(Plist(), 0);
    EXPECT_TRUE(source.IsItemExpandable(portrait));
    // Portrait holds two presets, so index 2 is one past its end.
    EXPECT_TRUE(source.ChildOfItemAtIndex(portrait, 2).isNull());
    const Plist soft = source.ChildOfItemAtIndex(portrait, 0);
    EXPECT_EQ(Text(source.ObjectValueForTableColumnByItem("name", soft)), "Soft");
    EXPECT_EQ(Text(source.ObjectValueForTableColumnByItem("name", portrait)), "Portrait");
    // The flat-list calls stay empty for a tree source even when the tree has content; its rows
    // exist only in the wrapper, which knows what is expanded.
    EXPECT_EQ(source.NumberOfRows(), 0);
    EXPECT_EQ(source.GetItemTextAtIndex(0), "");
}

class PresetListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wrapper_.Init(&list_);
        wrapper_.SetDataSource(std::make_unique<PresetsDataSource>(tree_));
        wrapper_.ReloadData();
        // The lower category is expanded first. Collapsed, the rows are Portrait, Landscape,
        // Empty; expanding Portrait first would push Landscape from row 1 to row 3.
        wrapper_.ExpandItemAtIndex(1); // Landscape
        wrapper_.ExpandItemAtIndex(0); // Portrait
        // Portrait, Soft, Dreamy, Landscape, Soft, Empty
    }

    Plist tree_ = Tree();
    // Declared before the wrapper, so the control outlives the wrapper that was given its address.
    ui::Control list_{ui::ControlKind::List, "presets"};
    KVAutoSizeHierListViewWrapper wrapper_;
};

TEST_F(PresetListTest, RowsFollowTheExpandedCategories)
{
    std::vector<std::string> titles;
    for (int row = 0; row < list_.ItemCount(); ++row)
        titles.push_back(list_.ItemTitle(row));
    EXPECT_EQ(titles, (std::vector<std::string>{"Portrait", "Soft", "Dreamy", "Landscape", "Soft", "Empty"}));
    EXPECT_EQ(list_.ItemLook(1).level, 1);
    // There are six rows, so 6 is one past the end.
    EXPECT_TRUE(wrapper_.ItemAtIndex(6).isNull());
    EXPECT_TRUE(wrapper_.ItemAtIndex(-1).isNull());
    wrapper_.CollapseItemAtIndex(0);
    // Collapsing Portrait takes away Soft and Dreamy: 6 - 2 = 4.
    EXPECT_EQ(list_.ItemCount(), 4);
}

// Presets of one name in two categories are told apart by identity.
TEST_F(PresetListTest, ParentOfItemFindsTheCategoryOfThatVeryPreset)
{
    // Rows 1 and 4 both read "Soft", so a search by name could return the wrong category for one
    // of them.
    const Plist portraitSoft = wrapper_.ItemAtIndex(1);
    const Plist landscapeSoft = wrapper_.ItemAtIndex(4);
    EXPECT_FALSE(portraitSoft.sameObject(landscapeSoft));
    EXPECT_TRUE(wrapper_.ParentOfItem(landscapeSoft).sameObject(wrapper_.ItemAtIndex(3)));
    EXPECT_TRUE(wrapper_.ParentOfItem(portraitSoft).sameObject(wrapper_.ItemAtIndex(0)));
    // A top-level category has no parent, which is reported as null.
    EXPECT_TRUE(wrapper_.ParentOfItem(wrapper_.ItemAtIndex(0)).isNull());
    wrapper_.SelectedItem(4);
    EXPECT_TRUE(wrapper_.SelectedItem().sameObject(landscapeSoft));
}

TEST_F(PresetListTest, ReloadDataPostsThatTheMouseRectanglesAreCleared)
{
    std::vector<const void*> objects;
    const int token = ui::AddObserver(kLMNotificationMouseRectsCleared,
                                      [&objects](const std::string&, const void* object) { objects.push_back(object); });
    wrapper_.ReloadData();
    // The observer holds a reference to the local vector, so it is removed before that goes out of
    // scope.
    ui::RemoveObserver(token);
    // One reload posts exactly once, and the object passed is the control, not the wrapper.
    EXPECT_EQ(objects, (std::vector<const void*>{&list_}));
}

TEST_F(PresetListTest, RowsCanBeDraggedButNothingIsDropped)
{
    LumakPasteboard pasteboard;
    KV2DataSourceProtocolHandlerMac handler(nullptr);
    EXPECT_TRUE(handler.writeRows({1}, pasteboard));
    EXPECT_EQ(pasteboard.type, "Kestrovane");
    EXPECT_EQ(pasteboard.rows, std::vector<int>{1});
    // Validating says yes even though accepting the same drop is refused, so the refusal rests on
    // acceptDrop.
    EXPECT_TRUE(handler.validateDrop(2));
    EXPECT_FALSE(handler.acceptDrop(2));
    KV2TableDataSourceProtocolHandler flat(nullptr, 1);
    EXPECT_FALSE(flat.writeRows({0})) << "a flat list without a delegate offers no drag";
    EXPECT_FALSE(flat.acceptDrop(0));
}

// The model empties a category in place, freeing its name and presets, before the list is
// reloaded: a repaint meanwhile reads only the rows taken at the last reload, which keep their
// values alive (the sanitizer build checks that nothing freed is read).
TEST_F(PresetListTest, ACategoryEmptiedBeforeTheReloadReadsNothingFreed)
{
    // This handle shares the category with tree_, so the removals below change the data source's
    // tree in place.
    Plist portrait = tree_.at(0);
    portrait.remove("children");
    portrait.remove("name");
    portrait = Plist();
    const std::vector<std::string> expected{"Portrait", "Soft", "Dreamy", "Landscape", "Soft", "Empty"};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(list_.ItemTitle(row), expected[row]);
    EXPECT_EQ(Text(wrapper_.ItemAtIndex(1)), "Soft") << "the preset the model let go of";
    // Parents are matched by identity, so the category is still found although its name and
    // children are gone.
    EXPECT_TRUE(wrapper_.ParentOfItem(wrapper_.ItemAtIndex(2)).sameObject(tree_.at(0)));
    wrapper_.ReloadData();
    // Portrait has lost its two presets while Landscape stays expanded across the reload: 1 + 2 +
    // 1 = 4.
    EXPECT_EQ(list_.ItemCount(), 4) << "Portrait, Landscape, Soft, Empty";
}

TEST(ListCells, TextIsCentredAndInsetByTheMargin)
{
    // The margin is taken from the left only: x is 10 + 8 = 18 and the width 100 - 8 = 92.
    // Vertically the text is centred: 20 + (30 - 14) / 2 = 28.
    EXPECT_EQ(KV2TextListCell::TextFrame({10, 20, 100, 30}, 14, 8), (LumakRect{18, 28, 92, 14}));
    // Text of height 14 in a cell of height 10 is cut to the cell's height and starts at its top,
    // instead of at y = -2.
    EXPECT_EQ(KV2TextListCell::TextFrame({0, 0, 100, 10}, 14, 4), (LumakRect{4, 0, 96, 10}));
    EXPECT_NEAR(KV2TextListCell::kHighlightWhite, 0.5568627, 1e-7);
}

TEST(ListCells, OnOffButtonCellPutsItsImageAtTheLeft)
{
    // The width grows by the image's width plus 3: 20 + 12 + 3 = 35. The 3 is added even without
    // an image, giving 23.
    EXPECT_EQ(KV2OnOffButtonCell::CellSize({20, 16}, 12), (LumakSize{35, 16}));
    EXPECT_EQ(KV2OnOffButtonCell::CellSize({20, 16}, 0), (LumakSize{23, 16}));
    // Centring gives 10 + (17 - 12) / 2 = 12.5, which is rounded up to 13. With the last argument
    // true, y is lower by the image's height: 13 + 12 = 25.
    EXPECT_EQ(KV2OnOffButtonCell::ImageFrame({0, 10, 40, 17}, {12, 12}, false), (LumakRect{3, 13, 12, 12}));
    EXPECT_EQ(KV2OnOffButtonCell::ImageFrame({0, 10, 40, 17}, {12, 12}, true), (LumakRect{3, 25, 12, 12}));
    EXPECT_EQ(KV2OnOffButtonCell::ImageFrame({0, 10, 40, 17}, {0, 0}, false), LumakRect{});
    // The button starts after the gap and the image, at 3 + 12 = 15, and keeps the remaining 25 of
    // 40. With an image width of 0 the gap goes too and the button fills the cell, unlike
    // CellSize, which still adds the 3.
    EXPECT_EQ(KV2OnOffButtonCell::ButtonFrame({0, 10, 40, 17}, 12), (LumakRect{15, 10, 25, 17}));
    EXPECT_EQ(KV2OnOffButtonCell::ButtonFrame({0, 10, 40, 17}, 0), (LumakRect{0, 10, 40, 17}));
}

} // namespace
