#pragma once
// The list-side object of the preset tree. A reload walks the tree into rows (a category, then
// its presets while it is expanded), holding each row's item, so that a repaint between a change
// of the tree and the reload reads only live items. Rows are keyed by position: one item may
// stand in two rows. Rows can be dragged under the private type "Kestrovane"; nothing is ever
// dropped.

#include <string>
#include <vector>

#include "dialog/LumakRowStyle.h"
#include "platform/PropertyList.h"

class KVOutlineDataSource;

// A drag's payload: its type and the archived row indexes.
struct LumakPasteboard {
    std::string type;
    std::vector<int> rows;
};

inline constexpr const char* kKestrovanePasteboardType = "Kestrovane";
inline constexpr const char* kPresetColumnIdentifier = "name";

class KV2DataSourceProtocolHandlerMac {
public:
    explicit KV2DataSourceProtocolHandlerMac(KVOutlineDataSource* dataSource) : _dataSource(dataSource) {}

    KVOutlineDataSource* dataSource() const { return _dataSource; }
    void setDataSource(KVOutlineDataSource* dataSource) { _dataSource = dataSource; }

    // Walks the tree into rows now.
    void Reload();
    int numberOfRows() const { return static_cast<int>(rows_.size()); }
    // Null outside the rows.
    plat::Plist itemAtRow(int row) const;
    int levelOfRow(int row) const;
    // The item of the nearest row above one level up; null for a top-level row.
    plat::Plist parentOfRow(int row) const;
    // The first row holding the item under that parent; -1 for none.
    int rowOfItem(const plat::Plist& item, const plat::Plist& parent) const;
    // outlineView:isItemExpandable:
    bool isItemExpandable(const plat::Plist& item) const;
    plat::Plist objectValue(int row) const;
    ui::RowLook styleOfRow(int row, int selectedRow) const;

    void setExpanded(const plat::Plist& item, bool expanded);
    bool isExpanded(const plat::Plist& item) const;

    bool writeRows(const std::vector<int>& rows, LumakPasteboard& pasteboard) const;
    // Every drag operation is allowed while dragging over the list...
    bool validateDrop(int row) const;
    // ...but nothing is dropped.
    bool acceptDrop(int row) const;

    // Shows the rows with that row selected.
    void Show(ui::Control& list, int selectedRow) const;
    // Styles the rows anew for the list's selection, keeping them.
    void Restyle(ui::Control& list) const;

private:
    struct Row {
        plat::Plist item;
        plat::Plist value;
        int level;
    };
    void AddRows(const plat::Plist& parent, int level);

    KVOutlineDataSource* _dataSource;
    std::vector<Row> rows_;
    // Expanded categories, by identity.
    std::vector<plat::Plist> expanded_;
};
