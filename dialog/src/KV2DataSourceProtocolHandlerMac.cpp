/*
 * Flattens the tree of an outline data source into a list of visible rows, each with its item,
 * shown value and depth, and answers the list control's questions from that copy. Reload rebuilds
 * the rows from the source and the set of expanded items, and Show then puts them into the
 * control. A change in the data or in the expansion reaches the rows only at the next Reload.
 */
#include "dialog/KV2DataSourceProtocolHandlerMac.h"

#include <algorithm>
#include <cstdio>

#include "dialog/KVOutlineDataSource.h"

void KV2DataSourceProtocolHandlerMac::Reload()
{
    rows_.clear();
    if (_dataSource)
        AddRows(plat::Plist(), 0);
}

// Depth first: an item's row comes directly before those of its children. Children of a collapsed
// item are not asked for and get no row.
void KV2DataSourceProtocolHandlerMac::AddRows(const plat::Plist& parent, int level)
{
    const int count = _dataSource->NumberOfChildrenOfItem(parent);
    for (int index = 0; index < count; ++index) {
        plat::Plist item = _dataSource->ChildOfItemAtIndex(parent, index);
        rows_.push_back({item, _dataSource->ObjectValueForTableColumnByItem(kPresetColumnIdentifier, item), level});
        if (_dataSource->IsItemExpandable(item) && isExpanded(item))
            AddRows(item, level + 1);
    }
}

plat::Plist KV2DataSourceProtocolHandlerMac::itemAtRow(int row) const
{
    return row >= 0 && row < numberOfRows() ? rows_[row].item : plat::Plist();
}

int KV2DataSourceProtocolHandlerMac::levelOfRow(int row) const
{
    return row >= 0 && row < numberOfRows() ? rows_[row].level : -1;
}

// The parent is the nearest row above that is one level shallower. With levels 0, 1, 2, 1, row 3
// passes rows 2 and 1 and finds row 0. Top-level rows and rows out of range give null.
plat::Plist KV2DataSourceProtocolHandlerMac::parentOfRow(int row) const
{
    const int level = levelOfRow(row);
    for (int above = row - 1; level > 0 && above >= 0; --above) {
        if (levelOfRow(above) == level - 1)
            return itemAtRow(above);
    }
    return {};
}

// Compares object identity, not content, and the parent too, so an object listed under two parents
// is found in the right place. A null item or one inside a collapsed parent gives -1.
int KV2DataSourceProtocolHandlerMac::rowOfItem(const plat::Plist& item, const plat::Plist& parent) const
{
    for (int row = 0; !item.isNull() && row < numberOfRows(); ++row) {
        if (rows_[row].item.sameObject(item) && parentOfRow(row).sameObject(parent))
            return row;
    }
    return -1;
}

bool KV2DataSourceProtocolHandlerMac::isItemExpandable(const plat::Plist& item) const
{
    return _dataSource && !item.isNull() && _dataSource->IsItemExpandable(item);
}

plat::Plist KV2DataSourceProtocolHandlerMac::objectValue(int row) const
{
    return row >= 0 && row < numberOfRows() ? rows_[row].value : plat::Plist();
}

// A row out of range has level -1, which is raised to 0 for drawing.
ui::RowLook KV2DataSourceProtocolHandlerMac::styleOfRow(int row, int selectedRow) const
{
    ui::RowLook look = LumakRowStyle::Of(row, selectedRow, false);
    look.level = std::max(levelOfRow(row), 0);
    look.expandable = isItemExpandable(itemAtRow(row));
    look.expanded = look.expandable && isExpanded(itemAtRow(row));
    return look;
}

// Changes only the set, which holds an item at most once; a repeated call has no effect.
void KV2DataSourceProtocolHandlerMac::setExpanded(const plat::Plist& item, bool expanded)
{
    const auto found = std::find_if(expanded_.begin(), expanded_.end(),
                                    [&item](const plat::Plist& each) { return each.sameObject(item); });
    if (expanded && found == expanded_.end())
        expanded_.push_back(item);
    else if (!expanded && found != expanded_.end())
        expanded_.erase(found);
}

// Expansion outlives a Reload only while the source hands out the same item object, since an equal
// copy does not match.
bool KV2DataSourceProtocolHandlerMac::isExpanded(const plat::Plist& item) const
{
    return std::any_of(expanded_.begin(), expanded_.end(),
                       [&item](const plat::Plist& each) { return each.sameObject(item); });
}

// Stores row numbers, not items, so they are meaningful only until the rows are rebuilt.
bool KV2DataSourceProtocolHandlerMac::writeRows(const std::vector<int>& rows, LumakPasteboard& pasteboard) const
{
    pasteboard.type = kKestrovanePasteboardType;
    pasteboard.rows = rows;
    return true;
}

bool KV2DataSourceProtocolHandlerMac::validateDrop(int) const
{
    std::fprintf(stderr, "validate Drop\n");
    return true;
}

bool KV2DataSourceProtocolHandlerMac::acceptDrop(int) const { return false; }

// The looks use the selected argument because the control gets its selection only after the rows
// are in. A value that is not a string shows as empty text, which keeps control and row numbers in
// step.
void KV2DataSourceProtocolHandlerMac::Show(ui::Control& list, int selected) const
{
    list.RemoveAllItems();
    for (int row = 0; row < numberOfRows(); ++row) {
        const plat::Plist& value = rows_[row].value;
        list.AddItem(value.type() == plat::PlistType::String ? value.stringValue() : std::string());
        list.SetItemLook(row, styleOfRow(row, selected));
    }
    list.Select(selected);
}

// Goes by the control's own count and selection, leaving texts alone; after a selection change
// this is enough.
void KV2DataSourceProtocolHandlerMac::Restyle(ui::Control& list) const
{
    for (int row = 0; row < list.ItemCount(); ++row)
        list.SetItemLook(row, styleOfRow(row, list.SelectedIndex()));
}
