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

plat::Plist KV2DataSourceProtocolHandlerMac::objectValue(int row) const
{
    return row >= 0 && row < numberOfRows() ? rows_[row].value : plat::Plist();
}

ui::RowLook KV2DataSourceProtocolHandlerMac::styleOfRow(int row, int selectedRow) const
{
    ui::RowLook look = LumakRowStyle::Of(row, selectedRow, false);
    look.level = std::max(levelOfRow(row), 0);
    return look;
}

void KV2DataSourceProtocolHandlerMac::setExpanded(const plat::Plist& item, bool expanded)
{
    const auto found = std::find_if(expanded_.begin(), expanded_.end(),
                                    [&item](const plat::Plist& each) { return each.sameObject(item); });
    if (expanded && found == expanded_.end())
        expanded_.push_back(item);
    else if (!expanded && found != expanded_.end())
        expanded_.erase(found);
}

bool KV2DataSourceProtocolHandlerMac::isExpanded(const plat::Plist& item) const
{
    return std::any_of(expanded_.begin(), expanded_.end(),
                       [&item](const plat::Plist& each) { return each.sameObject(item); });
}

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

void KV2DataSourceProtocolHandlerMac::Show(ui::Control& list) const
{
    const int selected = list.SelectedIndex();
    list.RemoveAllItems();
    for (int row = 0; row < numberOfRows(); ++row) {
        const plat::Plist& value = rows_[row].value;
        list.AddItem(value.type() == plat::PlistType::String ? value.stringValue() : std::string());
        list.SetItemLook(row, styleOfRow(row, selected));
    }
    list.Select(selected);
}

void KV2DataSourceProtocolHandlerMac::Restyle(ui::Control& list) const
{
    for (int row = 0; row < list.ItemCount(); ++row)
        list.SetItemLook(row, styleOfRow(row, list.SelectedIndex()));
}
