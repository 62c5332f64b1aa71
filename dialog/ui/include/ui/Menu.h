#pragma once
// Menus: a menu bar of menus, items and submenus made by a builder registered under a nib name,
// and context menus. Each item carries a command (a four-character command ID and its 1-based
// index in its menu), or names an action, or both; it may show a check mark and a key
// equivalent. Before a menu opens and before a key equivalent fires, the menu's target validates
// the items; a chosen item that stays enabled goes to the target. In a Qt window the menu bar is
// a QMenuBar of the window; headless only the state is kept. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace ui {

inline constexpr int kModifierShift = 1;
inline constexpr int kModifierControl = 2;
inline constexpr int kModifierAlt = 4;
inline constexpr int kModifierMeta = 8;

struct MenuCommand {
    uint32_t commandID = 0;
    int menuItemIndex = 0; // 1-based; 0 for none
};

constexpr uint32_t FourCharCode(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

// A key and the modifiers (kModifier*) held with it; key 0 for none.
struct KeyEquivalent {
    int key = 0;
    int modifiers = 0;
};

class Menu;
class MenuItem;

class MenuTarget {
public:
    virtual ~MenuTarget() = default;
    virtual bool validateMenuItem(const MenuItem& item) = 0;
    // True when some object performed the item.
    virtual bool performMenuItem(MenuItem& item) = 0;
};

class MenuItem {
public:
    MenuItem(Menu& menu, std::string title);
    ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsChecked() const { return checked_; }
    void SetChecked(bool checked);
    bool IsSeparator() const { return separator_; }

    const std::string& Outlet() const { return outlet_; }
    const std::string& Action() const { return action_; }
    const KeyEquivalent& Key() const { return key_; }
    Menu* Submenu() const { return submenu_.get(); }
    Menu& Owner() const { return menu_; }
    // 1-based position in its menu, separators counted.
    int Index() const;
    MenuCommand Command() const { return {commandID_, Index()}; }

private:
    friend class Menu;
    void Sync();

    Menu& menu_;
    std::string title_;
    std::string outlet_;
    std::string action_;
    uint32_t commandID_ = 0;
    KeyEquivalent key_;
    bool enabled_ = true;
    bool checked_ = false;
    bool separator_ = false;
    std::unique_ptr<Menu> submenu_;
    QAction* qtAction_ = nullptr;
};

class Menu {
public:
    explicit Menu(std::string title, Menu* parent = nullptr);
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    const std::string& Title() const { return title_; }
    MenuItem& AddItem(const std::string& title, std::string outlet = {}, uint32_t commandID = 0,
                      std::string action = {}, KeyEquivalent key = {});
    void AddSeparator();
    Menu& AddSubmenu(const std::string& title);
    void RemoveItem(const MenuItem& item);
    int ItemCount() const { return static_cast<int>(items_.size()); }
    MenuItem* ItemAt(int index) const; // 0-based
    int IndexOf(const MenuItem& item) const;
    // The item bound to the outlet here or in a submenu; null for none.
    MenuItem* FindOutlet(std::string_view outlet) const;
    MenuItem* FindKey(int key, int modifiers) const;

    // The target of this menu and its submenus; not owned.
    void SetTarget(MenuTarget* target) { target_ = target; }
    MenuTarget* Target() const { return target_ ? target_ : (parent_ ? parent_->Target() : nullptr); }
    // The menu is about to open: every item is validated.
    void WillOpen();
    // The user chose the item: validated, then performed while enabled. True when performed.
    bool UserChoose(MenuItem& item);

    // The Qt menu; made on first use when the window layer uses Qt, else null.
    QMenu* QtMenu();

private:
    friend class MenuItem;
    void AddToQtMenu(MenuItem& item);

    std::string title_;
    Menu* parent_;
    MenuTarget* target_ = nullptr;
    std::vector<std::unique_ptr<MenuItem>> items_;
    std::unique_ptr<QMenu> qtMenu_;
};

class MenuBar {
public:
    MenuBar();
    ~MenuBar();
    MenuBar(const MenuBar&) = delete;
    MenuBar& operator=(const MenuBar&) = delete;

    Menu& AddMenu(const std::string& title);
    int MenuCount() const { return static_cast<int>(menus_.size()); }
    Menu* MenuAt(int index) const;
    MenuItem* Outlet(std::string_view name) const;
    void SetTarget(MenuTarget* target);

    // A key equivalent: the matching item is validated and, while enabled, performed. True when
    // an enabled item matched.
    bool UserKeyEquivalent(int key, int modifiers);

    // The Qt menu bar; made on first use when the window layer uses Qt, else null.
    QMenuBar* QtMenuBar();

private:
    struct QtBar;

    std::vector<std::unique_ptr<Menu>> menus_;
    std::unique_ptr<QtBar> qtBar_;
};

using MenuBuilder = std::function<bool(MenuBar&)>;
void RegisterMenuBuilder(const std::string& nibName, MenuBuilder builder);
// A new menu bar from the named builder; null for an unknown name or a failing builder.
std::unique_ptr<MenuBar> LoadMenuNib(std::string_view nibName);

} // namespace ui
