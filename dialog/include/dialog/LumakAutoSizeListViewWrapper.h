#pragma once
// The wrapper of a flat list: owns its data source and shows the rows its list-side object took
// at the last reload.

#include <memory>
#include <string>

#include "dialog/LumakTableDataSource.h"
#include "ui/Control.h"

class LumakAutoSizeListViewWrapper {
public:
    virtual ~LumakAutoSizeListViewWrapper();

    void Init(ui::Control* listView) { listView_ = listView; }
    void Enabled(bool enabled);
    bool Enabled() const { return listView_ && listView_->IsEnabled(); }
    void SetDataSource(std::unique_ptr<LumakTableDataSource> dataSource);
    // Selects that row alone; a negative row clears the selection.
    void SelectedItem(int row);
    int SelectedItem() const { return listView_ ? listView_->SelectedIndex() : -1; }
    void SetItemTextAtIndex(const char* text, int index);
    void RemoveItemAtIndex(int index);
    void Clear();
    std::string GetSelectedItemText();
    void ReloadData();
    void BeginUpdate() {}
    void EndUpdate() {}

private:
    void Show();

    ui::Control* listView_ = nullptr;
    std::unique_ptr<LumakTableDataSource> dataSource_;
};
