/*
 * Keeps menus as a tree of plain objects that works without Qt, and mirrors it into Qt menus once
 * they are asked for and Qt is in use. Changes to an item go to the model first and are then
 * copied to its action. A click and a key equivalent both end in Menu::UserChoose, which asks the
 * target to validate the item before performing it. Menu bars are made by builders registered
 * under a nib name.
 */
#include "ui/Menu.h"

#include <algorithm>
#include <map>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "ui/QtApplication.h"

namespace ui {
namespace {

std::map<std::string, MenuBuilder, std::less<>>& MenuBuilders()
{
    // Built at the first call, so a builder can be registered even during static initialisation.
    // The transparent comparison lets LoadMenuNib search with a string_view without making a
    // string.
    static std::map<std::string, MenuBuilder, std::less<>> builders;
    return builders;
}

int QtModifiers(int modifiers)
{
    int qt = 0;
    if (modifiers & kModifierShift)
        qt |= Qt::ShiftModifier;
    if (modifiers & kModifierControl)
        qt |= Qt::ControlModifier;
    if (modifiers & kModifierAlt)
        qt |= Qt::AltModifier;
    if (modifiers & kModifierMeta)
        qt |= Qt::MetaModifier;
    return qt;
}

// The title with the key equivalent in the column Qt menus keep for it. The key itself is matched
// by the window (Window::UserKeyEquivalent), so that the items are validated before it fires.
QString QtTitle(const MenuItem& item)
{
    QString title = QString::fromStdString(item.Title());
    // Qt shows the text after a tab in the shortcut column; the action itself gets no shortcut, so
    // Qt does not fire it.
    if (item.Key().key != 0)
        title += QLatin1Char('\t') +
                 QKeySequence(item.Key().key | QtModifiers(item.Key().modifiers)).toString(QKeySequence::NativeText);
    return title;
}

} // namespace

MenuItem::MenuItem(Menu& menu, std::string title) : menu_(menu), title_(std::move(title)) {}

MenuItem::~MenuItem() = default;

void MenuItem::SetTitle(const std::string& title)
{
    title_ = title;
    Sync();
}

void MenuItem::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    Sync();
}

void MenuItem::SetChecked(bool checked)
{
    checked_ = checked;
    Sync();
}

// Counts from 1; an item its menu does not hold gives -1 + 1 = 0.
int MenuItem::Index() const { return menu_.IndexOf(*this) + 1; }

void MenuItem::Sync()
{
    if (!qtAction_)
        return;
    qtAction_->setText(QtTitle(*this));
    qtAction_->setEnabled(enabled_);
    // An action becomes checkable with its first check and stays so, while items never checked
    // remain plain. This comes before setChecked, since only a checkable action shows a check.
    qtAction_->setCheckable(checked_ || qtAction_->isCheckable());
    qtAction_->setChecked(checked_);
}

Menu::Menu(std::string title, Menu* parent) : title_(std::move(title)), parent_(parent) {}

Menu::~Menu()
{
    // The items' actions go with the Qt menu.
    for (auto& item : items_)
        item->qtAction_ = nullptr;
}

MenuItem& Menu::AddItem(const std::string& title, std::string outlet, uint32_t commandID, std::string action,
                        KeyEquivalent key)
{
    items_.push_back(std::make_unique<MenuItem>(*this, title));
    MenuItem& item = *items_.back();
    item.outlet_ = std::move(outlet);
    item.commandID_ = commandID;
    item.action_ = std::move(action);
    item.key_ = key;
    // Comes after the fields are set, because the Qt title is made from the key. The returned
    // reference survives later additions, as the list holds pointers to the items.
    AddToQtMenu(item);
    return item;
}

void Menu::AddSeparator()
{
    items_.push_back(std::make_unique<MenuItem>(*this, std::string()));
    items_.back()->separator_ = true;
    AddToQtMenu(*items_.back());
}

Menu& Menu::AddSubmenu(const std::string& title)
{
    items_.push_back(std::make_unique<MenuItem>(*this, title));
    MenuItem& item = *items_.back();
    item.submenu_ = std::make_unique<Menu>(title, this);
    AddToQtMenu(item);
    return *item.submenu_;
}

void Menu::RemoveItem(const MenuItem& item)
{
    // Looks among this menu's own items, not those of its submenus; an item from elsewhere is
    // ignored. The action goes before the item, because its click handler holds a pointer to the
    // item.
    const int index = IndexOf(item);
    if (index < 0)
        return;
    if (QAction* action = items_[index]->qtAction_) {
        if (qtMenu_)
            qtMenu_->removeAction(action);
        delete action;
    }
    items_.erase(items_.begin() + index);
}

MenuItem* Menu::ItemAt(int index) const
{
    return index >= 0 && index < ItemCount() ? items_[index].get() : nullptr;
}

int Menu::IndexOf(const MenuItem& item) const
{
    for (int index = 0; index < ItemCount(); ++index) {
        if (items_[index].get() == &item)
            return index;
    }
    return -1;
}

MenuItem* Menu::FindOutlet(std::string_view outlet) const
{
    for (const auto& item : items_) {
        // Depth first, in menu order, with an item tried before its submenu. Items without an
        // outlet are passed over, so an empty name finds nothing.
        if (!item->outlet_.empty() && item->outlet_ == outlet)
            return item.get();
        if (item->submenu_) {
            if (MenuItem* found = item->submenu_->FindOutlet(outlet))
                return found;
        }
    }
    return nullptr;
}

MenuItem* Menu::FindKey(int key, int modifiers) const
{
    for (const auto& item : items_) {
        // Key 0 means no key equivalent. The modifiers must be equal, so Shift+Control+S does not
        // find an item for Control+S.
        if (item->key_.key != 0 && item->key_.key == key && item->key_.modifiers == modifiers)
            return item.get();
        if (item->submenu_) {
            if (MenuItem* found = item->submenu_->FindKey(key, modifiers))
                return found;
        }
    }
    return nullptr;
}

void Menu::WillOpen()
{
    MenuTarget* target = Target();
    for (auto& item : items_) {
        // Without a target the plain items are all enabled. Items of a submenu are validated when
        // that submenu opens itself.
        if (!item->separator_ && !item->submenu_)
            item->SetEnabled(!target || target->validateMenuItem(*item));
    }
}

bool Menu::UserChoose(MenuItem& item)
{
    MenuTarget* target = Target();
    if (!target || item.separator_ || item.submenu_)
        return false;
    // Validated again, since a key equivalent arrives without the menu having opened. SetEnabled
    // also syncs the action, which puts back the check mark Qt toggles by itself when a checkable
    // action is clicked.
    item.SetEnabled(target->validateMenuItem(item));
    return item.enabled_ && target->performMenuItem(item);
}

QMenu* Menu::QtMenu()
{
    if (qtMenu_ || !UsesQt())
        return qtMenu_.get();
    // Set before the loop, as AddToQtMenu does nothing without it. From here on, added items reach
    // the Qt menu directly.
    qtMenu_ = std::make_unique<QMenu>(QString::fromStdString(title_));
    QObject::connect(qtMenu_.get(), &QMenu::aboutToShow, [this] { WillOpen(); });
    for (auto& item : items_)
        AddToQtMenu(*item);
    return qtMenu_.get();
}

void Menu::AddToQtMenu(MenuItem& item)
{
    if (!qtMenu_)
        return;
    if (item.separator_) {
        item.qtAction_ = qtMenu_->addSeparator();
        return;
    }
    if (item.submenu_) {
        if (QMenu* submenu = item.submenu_->QtMenu())
            item.qtAction_ = qtMenu_->addMenu(submenu);
        return;
    }
    item.qtAction_ = qtMenu_->addAction(QtTitle(item));
    MenuItem* chosen = &item;
    QObject::connect(item.qtAction_, &QAction::triggered, [this, chosen] { UserChoose(*chosen); });
    // Brings over the enabled and checked state the item got before it had an action.
    item.Sync();
}

// The window the bar is shown in may hold it (and delete it first).
struct MenuBar::QtBar {
    QPointer<QMenuBar> bar;
};

MenuBar::MenuBar() : qtBar_(std::make_unique<QtBar>()) {}

MenuBar::~MenuBar()
{
    // The Qt menus belong to the Menu objects, since addMenu takes no ownership, and they leave
    // the bar as they go. The bar's pointer reads null if its window has already deleted it, and
    // deleting null does nothing.
    menus_.clear();
    delete qtBar_->bar.data();
}

Menu& MenuBar::AddMenu(const std::string& title)
{
    menus_.push_back(std::make_unique<Menu>(title));
    if (qtBar_->bar) {
        if (QMenu* menu = menus_.back()->QtMenu())
            qtBar_->bar->addMenu(menu);
    }
    return *menus_.back();
}

Menu* MenuBar::MenuAt(int index) const
{
    return index >= 0 && index < MenuCount() ? menus_[index].get() : nullptr;
}

MenuItem* MenuBar::Outlet(std::string_view name) const
{
    for (const auto& menu : menus_) {
        if (MenuItem* item = menu->FindOutlet(name))
            return item;
    }
    return nullptr;
}

void MenuBar::SetTarget(MenuTarget* target)
{
    // Reaches only the menus present now, so the menus are to be added before the target is set.
    for (auto& menu : menus_)
        menu->SetTarget(target);
}

bool MenuBar::UserKeyEquivalent(int key, int modifiers)
{
    for (auto& menu : menus_) {
        if (MenuItem* item = menu->FindKey(key, modifiers)) {
            item->Owner().UserChoose(*item);
            // The first match ends the search. An enabled item uses up the key even if the target
            // did not perform it; a disabled one reports the key as not handled.
            return item->IsEnabled();
        }
    }
    return false;
}

QMenuBar* MenuBar::QtMenuBar()
{
    QPointer<QMenuBar>& bar = qtBar_->bar;
    // After a window has deleted the bar, the pointer is null and the next call builds a new bar
    // from the same menus.
    if (bar || !UsesQt())
        return bar.data();
    bar = new QMenuBar;
    // The dialog's own menu bar stays in its window on every desktop.
    bar->setNativeMenuBar(false);
    for (auto& menu : menus_) {
        if (QMenu* qtMenu = menu->QtMenu())
            bar->addMenu(qtMenu);
    }
    return bar.data();
}

void RegisterMenuBuilder(const std::string& nibName, MenuBuilder builder)
{
    // A second builder for the same name replaces the first.
    MenuBuilders()[nibName] = std::move(builder);
}

std::unique_ptr<MenuBar> LoadMenuNib(std::string_view nibName)
{
    const auto found = MenuBuilders().find(nibName);
    if (found == MenuBuilders().end())
        return nullptr;
    auto bar = std::make_unique<MenuBar>();
    // A builder that returns false has its partly filled bar thrown away, and the caller gets null
    // as for an unknown name.
    if (!found->second(*bar))
        return nullptr;
    return bar;
}

} // namespace ui
