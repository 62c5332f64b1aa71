#pragma once
// The wrapper of the hierarchical preset list: owns its tree source, and answers rows and items
// from the rows taken at the last reload.

#include <memory>

#include "dialog/KVOutlineDataSource.h"
#include "ui/Control.h"

inline constexpr const char* kLMNotificationMouseRectsCleared = "LMNotificationMouseRectsCleared";
// Posted with the view after a category opened or closed, its rows shown.
inline constexpr const char* kOutlineViewItemDidExpandNotification = "NSOutlineViewItemDidExpandNotification";
inline constexpr const char* kOutlineViewItemDidCollapseNotification = "NSOutlineViewItemDidCollapseNotification";

class KVAutoSizeHierListViewWrapper {
public:
    virtual ~KVAutoSizeHierListViewWrapper();

    void Init(ui::Control* listView) { listView_ = listView; }
    void SetDataSource(std::unique_ptr<KVOutlineDataSource> dataSource);
    void Fill() {}

    // Selects that row alone (a row outside the rows selects none).
    void SelectedItem(int row);
    // The item of the selected row; null for none.
    plat::Plist SelectedItem() const;
    int SelectedRow() const { return listView_ ? listView_->SelectedIndex() : -1; }
    plat::Plist ItemAtIndex(int row) const;
    // The category above the item's row (the selected row when it holds the item, else its first
    // row); null for a category or an item in no row.
    plat::Plist ParentOfItem(const plat::Plist& item) const;
    plat::Plist ParentOfRow(int row) const;
    // Takes the rows anew, shows them with the selected item still selected (none when it is
    // gone) and posts "LMNotificationMouseRectsCleared" with the view.
    void ReloadData();
    // Only an item the source calls expandable opens or closes. Closing the category of the
    // selected row selects the category.
    void ExpandItemAtIndex(int row);
    void CollapseItemAtIndex(int row);
    // Shows the search's category in row 0 open; with no item selected, its first result is.
    void ShowSearchResults();
    void SetItemTextAtIndex(const char* text, int index);
    void Clear();
    std::string GetSelectedItemText();

private:
    KV2DataSourceProtocolHandlerMac* Handler() const;
    void Disclose(int row, bool expand);

    ui::Control* listView_ = nullptr;
    std::unique_ptr<KVOutlineDataSource> dataSource_;
};
