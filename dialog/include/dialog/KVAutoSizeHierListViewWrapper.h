#pragma once
// The wrapper of the hierarchical preset list: owns its tree source, and answers rows and items
// from the rows taken at the last reload.

#include <memory>

#include "dialog/KVOutlineDataSource.h"
#include "ui/Control.h"

inline constexpr const char* kLMNotificationMouseRectsCleared = "LMNotificationMouseRectsCleared";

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
    // Takes the rows anew, shows them and posts "LMNotificationMouseRectsCleared" with the view.
    void ReloadData();
    void ExpandItemAtIndex(int row);
    void CollapseItemAtIndex(int row);
    void SetItemTextAtIndex(const char* text, int index);
    void Clear();
    std::string GetSelectedItemText();

private:
    KV2DataSourceProtocolHandlerMac* Handler() const;

    ui::Control* listView_ = nullptr;
    std::unique_ptr<KVOutlineDataSource> dataSource_;
};
