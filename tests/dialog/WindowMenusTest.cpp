// The window layer's menus, list rows under the pointer, views placed inside views, and the
// window's frame and pointer: what the main dialog builds on, on either backend.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QWidget>

#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "ui/Builders.h"
#include "ui/Menu.h"
#include "ui/Window.h"

namespace {

using ui::FourCharCode;

// Allows what `allowed` says and records what it performs.
class RecordingTarget : public ui::MenuTarget {
public:
    // Logs the title before answering, so refused items show up in `validated` too. The answer is
    // read from `allowed` at call time, which lets a test change it between two steps.
    bool validateMenuItem(const ui::MenuItem& item) override
    {
        validated.push_back(item.Title());
        return allowed;
    }
    // Keeps a copy of the command, index included, so a test can compare it after the call.
    // Returning true reports the command as handled.
    bool performMenuItem(ui::MenuItem& item) override
    {
        performed.push_back(item.Command());
        return true;
    }
    bool allowed = true;
    std::vector<std::string> validated;
    std::vector<ui::MenuCommand> performed;
};

// Builds a bar with one menu, View, whose entries are In (1), a separator (2), the Panes submenu
// (3) and Out (4). The caller owns the returned bar. The builder captures nothing, so registering
// it again for each test is enough to get a fresh menu.
std::unique_ptr<ui::MenuBar> TestMenu()
{
    ui::RegisterMenuBuilder("TestMenu", [](ui::MenuBar& bar) {
        ui::Menu& view = bar.AddMenu("View");
        view.AddItem("In", "_in", FourCharCode("Zin "), {}, {'=', ui::kModifierControl});
        view.AddSeparator();
        // Items added to this submenu are numbered on their own, starting again at 1, and do not
        // shift the entries of View.
        ui::Menu& panes = view.AddSubmenu("Panes");
        // The outlet name is the title with an underscore in front, such as "_Three". All three
        // items share one command ID, so only the index tells them apart.
        for (const char* title : {"One", "Two", "Three"})
            panes.AddItem(title, std::string("_") + title, FourCharCode("Pnel"));
        view.AddItem("Out", "_out", FourCharCode("Zout"), {}, {'-', ui::kModifierControl});
        return true;
    });
    return ui::LoadMenuNib("TestMenu");
}

TEST(WindowMenus, ItemsCarryTheirCommandWithAOneBasedIndex)
{
    auto bar = TestMenu();
    ASSERT_NE(bar, nullptr);
    // A name without a registered builder gives null, not an empty bar.
    EXPECT_EQ(ui::LoadMenuNib("NoSuchMenu"), nullptr);
    EXPECT_EQ(bar->Outlet("_in")->Command().menuItemIndex, 1);
    EXPECT_EQ(bar->Outlet("_out")->Command().menuItemIndex, 4) << "separators and submenus count";
    EXPECT_EQ(bar->Outlet("_Three")->Command().menuItemIndex, 3);
    EXPECT_EQ(bar->Outlet("_Three")->Command().commandID, FourCharCode("Pnel"));
    // Indexes follow the current positions: with In gone, Out moves from 4 to 3. The outlet of the
    // removed item must be gone as well, or the lookup would still offer it.
    bar->Outlet("_in")->Owner().RemoveItem(*bar->Outlet("_in"));
    EXPECT_EQ(bar->Outlet("_in"), nullptr);
    EXPECT_EQ(bar->Outlet("_out")->Command().menuItemIndex, 3);
}

TEST(WindowMenus, ItemsAreValidatedBeforeTheMenuOpensAndBeforeTheirKeyFires)
{
    auto bar = TestMenu();
    RecordingTarget target;
    bar->SetTarget(&target);
    ui::Menu& view = *bar->MenuAt(0);
    target.allowed = false;
    // Opening View asks about its own two commands only. The separator, the Panes entry and the
    // items inside Panes are not in the list.
    view.WillOpen();
    EXPECT_EQ(target.validated, (std::vector<std::string>{"In", "Out"}));
    EXPECT_FALSE(bar->Outlet("_in")->IsEnabled());

    // The opening above left Out disabled. Its key can fire now only because the item is validated
    // again, this time with `allowed` true. Clearing the list leaves just what the key press asks
    // about, which is Out and not In.
    target.validated.clear();
    target.allowed = true;
    EXPECT_TRUE(bar->UserKeyEquivalent('-', ui::kModifierControl));
    EXPECT_EQ(target.validated, std::vector<std::string>{"Out"});
    ASSERT_EQ(target.performed.size(), 1u);
    EXPECT_EQ(target.performed[0].commandID, FourCharCode("Zout"));

    EXPECT_FALSE(bar->UserKeyEquivalent('-', ui::kModifierControl | ui::kModifierShift)) << "modifiers match exactly";
    target.allowed = false;
    EXPECT_FALSE(bar->UserKeyEquivalent('=', ui::kModifierControl)) << "a disabled item takes no key";
    EXPECT_EQ(target.performed.size(), 1u);
}

TEST(WindowMenus, AWindowShowsItsMenuBarAndPassesKeysThroughIt)
{
    ui::RegisterBuilder("MenuWindow", [](ui::Window& window) {
        window.Add(ui::ControlKind::Label, "_label", "Menus");
        return true;
    });
    auto window = ui::LoadNib("MenuWindow");
    auto bar = TestMenu();
    RecordingTarget target;
    bar->SetTarget(&target);
    std::vector<int> equivalents;
    // The handler hears every key and claims only '/'. Its false answer for other keys lets them
    // go on to the menu bar.
    window->SetKeyEquivalentHandler([&](int key, int) {
        equivalents.push_back(key);
        return key == '/';
    });
    // Nobody takes this key, yet the handler still hears it, which is why '=' is the first entry
    // in `equivalents` below.
    EXPECT_FALSE(window->UserKeyEquivalent('=', ui::kModifierControl)) << "no menu bar yet";
    window->SetMenuBar(bar.get());
    EXPECT_EQ(window->CurrentMenuBar(), bar.get());
    EXPECT_TRUE(window->UserKeyEquivalent('/', ui::kModifierControl)) << "the handler comes first";
    EXPECT_TRUE(window->UserKeyEquivalent('=', ui::kModifierControl));
    EXPECT_EQ(equivalents, (std::vector<int>{'=', '/', '='}));
    // Only the second '=' got as far as the menu. The first came before there was a bar, and '/'
    // stopped at the handler.
    EXPECT_EQ(target.performed.size(), 1u);
    window->MakeKeyAndOrderFront();
    EXPECT_TRUE(kvtest::ShownOnScreen(*window, "window_with_menu_bar"));
    // The window was given a plain pointer and `bar`, declared after `window`, is destroyed first.
    // The window has to let go of it before the test ends.
    window->SetMenuBar(nullptr);
    window->OrderOut();
}

TEST(WindowLists, TheOldRowsExitComesBeforeTheNewRowsEnter)
{
    ui::Control list(ui::ControlKind::List, "_list");
    for (const char* row : {"a", "b", "c"})
        list.AddItem(row);
    std::vector<std::pair<int, bool>> heard;
    list.SetHoverObserver([&](ui::Control&, int row, bool entered) { heard.emplace_back(row, entered); });
    list.UserPointAt(0);
    list.UserPointAt(0);
    list.UserPointAt(2);
    list.UserPointAt(7); // past the last row: none
    // Entering row 0 is heard once, since pointing at the same row again changes nothing. Moving
    // to row 2 gives the exit from 0 and then the entry to 2, and row 7 gives only the exit from
    // 2.
    EXPECT_EQ(heard, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}, {2, true}, {2, false}}));
    EXPECT_EQ(list.HoveredRow(), -1);
    list.SetToolTipSource([](int row) { return "row " + std::to_string(row); });
    EXPECT_EQ(list.ToolTipAt(1), "row 1");
    // The source would answer "row 3" here, so the empty text shows that the list checks the row
    // before asking it.
    EXPECT_EQ(list.ToolTipAt(3), "");
}

// On screen, a row reached with the arrow keys is chosen without a clicked column; a row set from
// code is no choice.
TEST(WindowLists, ARowReachedWithTheKeyboardIsChosenWithoutAColumn)
{
    ui::RegisterBuilder("ListWindow", [](ui::Window& window) {
        window.Add(ui::ControlKind::List, "_list");
        return true;
    });
    auto window = ui::LoadNib("ListWindow");
    if (!window->IsQt())
        GTEST_SKIP() << "keys reach a list widget on screen only";
    ui::Control& list = *window->Outlet("_list");
    for (const char* row : {"a", "b", "c"})
        list.AddItem(row);
    std::vector<std::pair<int, int>> chosen;
    list.SetAction([&](ui::Control& sender) { chosen.emplace_back(sender.SelectedIndex(), sender.ClickedColumn()); });
    window->MakeKeyAndOrderFront();
    // Gives the arrow key a row to start from, so that Down goes from 0 to 1. If this call ran the
    // action, `chosen` would begin with an entry for row 0.
    list.Select(0);
    auto* widget = window->Widget()->findChild<QListWidget*>();
    ASSERT_NE(widget, nullptr);
    widget->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Delivered synchronously, so `chosen` can be checked on the next line. The event may live on
    // the stack because sendEvent does not take it over.
    QCoreApplication::sendEvent(widget, &down);
    EXPECT_EQ(chosen, (std::vector<std::pair<int, int>>{{1, 1}}));
    window->OrderOut();
}

TEST(WindowLayout, ControlsPlacedInsideAViewKnowTheirContainer)
{
    ui::RegisterBuilder("NestedWindow", [](ui::Window& window) {
        ui::Control& scroll = window.Add(ui::ControlKind::ScrollView, "_scroll");
        window.BeginInside(scroll);
        ui::Control& view = window.Add(ui::ControlKind::View, "_view");
        window.BeginInside(view, true);
        window.Add(ui::ControlKind::Button, "_button", "Inside");
        // Each EndInside closes the innermost BeginInside: the first goes back to the scroll view,
        // the second to the window itself. Without the second, "_outside" would get the scroll
        // view as its container instead of null.
        window.EndInside();
        window.EndInside();
        window.Add(ui::ControlKind::Button, "_outside", "Outside");
        return true;
    });
    auto window = ui::LoadNib("NestedWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Outlet("_button")->Container(), window->Outlet("_view"));
    EXPECT_EQ(window->Outlet("_view")->Container(), window->Outlet("_scroll"));
    EXPECT_EQ(window->Outlet("_outside")->Container(), nullptr);
    window->SetContentSize(400, 300);
    window->Center();
    const ui::RectF screen = ui::Window::ScreenRect();
    const ui::RectF frame = window->Frame();
    // Compares the middles of window and screen across the width only. The tolerance of one leaves
    // room for a position rounded to whole pixels.
    EXPECT_NEAR(frame.x + frame.width / 2, screen.x + screen.width / 2, 1.0);
    window->SetFrame({20, 30, 400, 300});
    EXPECT_EQ(window->Frame(), (ui::RectF{20, 30, 400, 300}));
}

} // namespace
