// The preset browser's list: the data source's answers, and the rows, levels, expansion,
// selection and row styles of a real list through the dialog's outline view, headless and on
// the X server.

#include <gtest/gtest.h>

#include <QListWidget>

#include <memory>
#include <string>
#include <vector>

#include "../dialog/DialogTestSupport.h"
#include "PresetFiles.h"
#include "conduit/LKVErrorDialog.h"
#include "conduit/LKVPresetDataSource.h"
#include "conduit/LKVPresetModel.h"
#include "ui/Builders.h"
#include "ui/Modal.h"

namespace kvtest {
namespace {

using plat::Plist;

// The three items cover a category with children, one that has no "children" entry, and a bare
// string. A preset is a fourth kind: a dictionary that has a name and a path but nothing below it.
TEST(PresetDataSource, AnswersForEveryKindOfItem)
{
    Plist withChildren = Plist::dictionary();
    withChildren.set("name", Plist::string("Portrait"));
    Plist children = Plist::array();
    Plist preset = Plist::dictionary();
    preset.set("name", Plist::string("Soft"));
    preset.set("path", Plist::string("/presets/Portrait/Soft.kvp"));
    children.append(preset);
    withChildren.set("children", children);
    Plist withoutChildren = Plist::dictionary();
    withoutChildren.set("name", Plist::string("Unlistable"));
    const Plist text = Plist::string("Loose");
    Plist categories = Plist::array();
    categories.append(withChildren);
    categories.append(withoutChildren);
    categories.append(text);

    LKVPresetDataSource source(categories);
    LumakOutlineDataSource& outline = source;
    // A null item stands for the root, so its children are the three categories. An index equal to
    // the count, or a negative one, gives a null item.
    EXPECT_EQ(outline.NumberOfChildrenOfItem(Plist()), 3);
    EXPECT_TRUE(outline.ChildOfItemAtIndex(Plist(), 1).sameObject(withoutChildren));
    EXPECT_TRUE(outline.ChildOfItemAtIndex(Plist(), 3).isNull());
    EXPECT_TRUE(outline.ChildOfItemAtIndex(Plist(), -1).isNull());

    EXPECT_EQ(outline.NumberOfChildrenOfItem(withChildren), 1);
    // sameObject asks for the very same object, not an equal one. The list relies on that to tell
    // apart two presets with the same name.
    EXPECT_TRUE(outline.ChildOfItemAtIndex(withChildren, 0).sameObject(preset));
    EXPECT_TRUE(outline.ChildOfItemAtIndex(withChildren, 1).isNull());
    EXPECT_TRUE(outline.IsItemExpandable(withChildren));
    EXPECT_EQ(outline.ObjectValueForTableColumnByItem("name", withChildren).stringValue(), "Portrait");

    EXPECT_EQ(outline.NumberOfChildrenOfItem(withoutChildren), 0);
    EXPECT_TRUE(outline.ChildOfItemAtIndex(withoutChildren, 0).isNull());
    EXPECT_FALSE(outline.IsItemExpandable(withoutChildren));

    EXPECT_EQ(outline.NumberOfChildrenOfItem(text), 0);
    EXPECT_FALSE(outline.IsItemExpandable(text));
    // A bare string has no "name" to look up, so it is its own display value; a dictionary answers
    // with its name.
    EXPECT_TRUE(outline.ObjectValueForTableColumnByItem("name", text).sameObject(text));
    EXPECT_EQ(outline.ObjectValueForTableColumnByItem("name", preset).stringValue(), "Soft");
    EXPECT_FALSE(outline.IsItemExpandable(preset));

    // The questions meant for a flat list get empty answers, as this source describes a tree only.
    EXPECT_EQ(outline.NumberOfRows(), 0);
    EXPECT_TRUE(outline.ObjectValueForColumnRow(0, 0).isNull());
    EXPECT_EQ(outline.GetItemTextAtIndex(0), "");
    LKVDataSourceProtocolHandlerMac* handler = outline.PlatformProtocolHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->dataSource(), &outline);
}

// Two categories holding a preset of the same name, shown in a window's list.
class PresetListTest : public ::testing::Test {
protected:
    // The files are written before the model is made, so that its categories hold them. The
    // descriptions "wide", "haze" and "close" are all different, so that a search for one of them
    // hits a single preset, even though two are named Soft.
    void SetUp() override
    {
        const std::string folder = FreshPresetFolder();
        WriteInCategory(folder, "Landscape", "Soft.kvp", PresetFileText("Ann", "wide"));
        WriteInCategory(folder, "Portrait", "Dreamy.kvp", PresetFileText("Bo", "haze"));
        WriteInCategory(folder, "Portrait", "Soft.kvp", PresetFileText("Cy", "close"));
        model = std::make_unique<LKVPresetModel>();
        ui::RegisterBuilder("TestPresetBrowser", [](ui::Window& window) {
            window.SetTitle("Presets");
            window.Add(ui::ControlKind::List, "presets");
            window.NewRow();
            window.Add(ui::ControlKind::Button, "done", "Done");
            return true;
        });
        window = ui::LoadNib("TestPresetBrowser");
        ASSERT_NE(window, nullptr);
        list = window->Outlet("presets");
        // The wrapper needs its list before it gets a source, and the rows appear with ReloadData.
        // The same call is needed after each later change to the model's categories.
        wrapper.Init(list);
        wrapper.SetDataSource(std::make_unique<LKVPresetDataSource>(model->Categories()));
        wrapper.ReloadData();
    }

    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int row = 0; row < list->ItemCount(); ++row)
            rows.push_back(std::string(list->ItemLook(row).level * 2, ' ') + list->ItemTitle(row));
        return rows;
    }
    // The index counts the categories as they are now. During a search "Search Results" is
    // category 0 and the others move down by one, so Portrait is Category(1) before a search and
    // Category(2) during it.
    Plist Category(size_t index) const { return model->Categories().at(index); }
    Plist Preset(size_t category, size_t index) const { return Category(category).get("children").at(index); }

    // Shows the window on screen until the script clicks Done, writing its picture.
    void ShowAndCapture(const std::string& picture)
    {
        ScriptedSession session;
        // The 1 given to stopModal is what runModal returns, so the check below shows that the
        // Done button ended the session and nothing else did.
        window->Outlet("done")->SetAction([](ui::Control&) { ui::stopModal(1); });
        session.script->Inspect([&](ui::Window& shown) { EXPECT_TRUE(ShownOnScreen(shown, picture)); })
            .Click("done");
        EXPECT_EQ(ui::runModal(*window), 1);
    }

    std::unique_ptr<LKVPresetModel> model;
    std::unique_ptr<ui::Window> window;
    ui::Control* list = nullptr;
    LumakAutoSizeHierListViewWrapper wrapper;
};

TEST_F(PresetListTest, RowsLevelsExpansionSelectionAndStyles)
{
    using Rows = std::vector<std::string>;
    EXPECT_EQ(this->Rows(), (Rows{"Landscape", "Portrait"}));
    wrapper.ExpandItemAtIndex(1);
    EXPECT_EQ(this->Rows(), (Rows{"Landscape", "Portrait", "  Dreamy", "  Soft"}));
    // Portrait was opened first and moves from row 1 to row 2 here. It stays open, so expansion
    // belongs to the item and not to its row number.
    wrapper.ExpandItemAtIndex(0);
    EXPECT_EQ(this->Rows(), (Rows{"Landscape", "  Soft", "Portrait", "  Dreamy", "  Soft"}));

    // Row 4 is the Soft in Portrait, that is Preset(1, 1); the Soft in Landscape is at row 1.
    wrapper.SelectedItem(4);
    EXPECT_TRUE(wrapper.SelectedItem().sameObject(Preset(1, 1)));
    EXPECT_TRUE(wrapper.ParentOfItem(wrapper.SelectedItem()).sameObject(Category(1)));
    EXPECT_TRUE(wrapper.ParentOfItem(Preset(0, 0)).sameObject(Category(0))) << "same name, other item";
    EXPECT_TRUE(wrapper.ParentOfItem(Category(0)).isNull());
    // The selected row is black and the others are grey. The third value is the level, 0 for a
    // category and 1 for a preset, and the last two flags are set on the open category alone.
    EXPECT_EQ(list->ItemLook(4), (ui::RowLook{ui::RowLook::Colour::Black, false, 1}));
    EXPECT_EQ(list->ItemLook(1), (ui::RowLook{ui::RowLook::Colour::Grey, true, 1}));
    EXPECT_EQ(list->ItemLook(0), (ui::RowLook{ui::RowLook::Colour::Grey, true, 0, true, true}));
    if (ExpectsQt()) {
        const auto* shown = qobject_cast<const QListWidget*>(list->Widget());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->textElideMode(), Qt::ElideMiddle);
    }
    ShowAndCapture("conduit-preset-list");

    wrapper.CollapseItemAtIndex(0);
    EXPECT_EQ(this->Rows(), (Rows{"Landscape", "Portrait", "  Dreamy", "  Soft"}));
    // Row -1 clears the selection, after which the selected item is null.
    wrapper.SelectedItem(-1);
    EXPECT_TRUE(wrapper.SelectedItem().isNull());
}

// While a search is active a hit stands under "Search Results" and under its category: each row
// expands, selects and draws on its own.
TEST_F(PresetListTest, ASearchHitInAnExpandedCategoryIsTwoRows)
{
    using Rows = std::vector<std::string>;
    wrapper.ExpandItemAtIndex(1);
    model->PerformSearch("close");
    // Portrait was opened at row 1 and is at row 2 after the reload, still open. The results
    // category is new and arrives collapsed when only ReloadData is called.
    wrapper.ReloadData();
    EXPECT_EQ(this->Rows(), (Rows{"Search Results", "Landscape", "Portrait", "  Dreamy", "  Soft"}));
    wrapper.ExpandItemAtIndex(0);
    EXPECT_EQ(this->Rows(), (Rows{"Search Results", "  Soft", "Landscape", "Portrait", "  Dreamy", "  Soft"}));
    // Rows 1 and 5 hold one and the same object, so the item alone cannot say which row is meant.
    // The parent and the colour have to come from the selected row, as the checks below show in
    // both directions.
    EXPECT_TRUE(wrapper.ItemAtIndex(1).sameObject(wrapper.ItemAtIndex(5)));

    wrapper.SelectedItem(5);
    EXPECT_TRUE(wrapper.ParentOfItem(wrapper.SelectedItem()).sameObject(Category(2)));
    EXPECT_EQ(list->ItemLook(5).colour, ui::RowLook::Colour::Black);
    EXPECT_EQ(list->ItemLook(1).colour, ui::RowLook::Colour::Grey) << "the other copy draws on its own";
    wrapper.SelectedItem(1);
    EXPECT_TRUE(wrapper.ParentOfItem(wrapper.SelectedItem()).sameObject(Category(0)));
    EXPECT_EQ(list->ItemLook(5).colour, ui::RowLook::Colour::Grey);
    ShowAndCapture("conduit-preset-search");

    // Closing the results removes row 1 only; the same preset stays visible under Portrait.
    wrapper.CollapseItemAtIndex(0);
    EXPECT_EQ(this->Rows(), (Rows{"Search Results", "Landscape", "Portrait", "  Dreamy", "  Soft"}));
    model->ClearSearch();
    wrapper.ReloadData();
    EXPECT_EQ(this->Rows(), (Rows{"Landscape", "Portrait", "  Dreamy", "  Soft"}));
}

// Rows inserted above the selection leave the same item selected; with none, the first result is.
TEST_F(PresetListTest, ASearchKeepsTheSelectedItemOrSelectsItsFirstResult)
{
    using Rows = std::vector<std::string>;
    wrapper.SelectedItem(1);
    const Plist portrait = wrapper.SelectedItem();
    model->PerformSearch("close");
    // Unlike ReloadData, this call also opens the results category. Two rows come in above
    // Portrait, which moves from row 1 to row 3 and stays selected.
    wrapper.ShowSearchResults();
    EXPECT_EQ(this->Rows(), (Rows{"Search Results", "  Soft", "Landscape", "Portrait"}));
    EXPECT_TRUE(wrapper.SelectedItem().sameObject(portrait));

    model->ClearSearch();
    wrapper.ReloadData();
    // With no selection to keep, row 1 is chosen: the first hit, not the heading at row 0.
    wrapper.SelectedItem(-1);
    model->PerformSearch("wide");
    wrapper.ShowSearchResults();
    EXPECT_EQ(this->Rows(), (Rows{"Search Results", "  Soft", "Landscape", "Portrait"}));
    EXPECT_EQ(wrapper.SelectedRow(), 1);
}

TEST(PresetBrowserAlert, ShowsTheTextUnderTheProductsName)
{
    ScriptedSession session;
    std::string title;
    std::string description;
    // The texts are copied while the alert is open, because its window is at hand only inside the
    // script; they are compared after DoAlert has returned.
    session.script->Inspect([&](ui::Window& window) {
        title = window.Title();
        description = window.Outlet("m_errorDescTextField")->Text();
    }).Click("_ok");
    EXPECT_EQ(LKVErrorDialog::DoAlert("The preset folder cannot be read."), 1);
    EXPECT_EQ(title, "Kestrovane 2");
    EXPECT_EQ(description, "The preset folder cannot be read.");
}

} // namespace
} // namespace kvtest
