/*
 * Keeps a two-column snapshot of a table data source and paints it into a list control. Reload
 * takes the snapshot, objectValue reads it and Show writes one column into the list, so a change
 * in the source appears only after Reload and then Show. An optional delegate can supply missing
 * values, take edits ahead of the source and handle row drags.
 */
#include "dialog/KV2TableDataSourceProtocolHandler.h"

#include "dialog/LumakTableDataSource.h"

namespace {
constexpr int kColumns = 2;
}

KV2TableDataSourceProtocolHandler::KV2TableDataSourceProtocolHandler(LumakTableDataSource* dataSource,
                                                                     int textColumn)
    : _dataSource(dataSource), textColumn_(textColumn)
{
}

void KV2TableDataSourceProtocolHandler::Reload()
{
    // A missing source counts as zero rows, so old rows do not linger.
    rows_.clear();
    const int count = _dataSource ? _dataSource->NumberOfRows() : 0;
    for (int row = 0; row < count; ++row) {
        std::vector<plat::Plist> values;
        for (int column = 0; column < kColumns; ++column)
            values.push_back(_dataSource->ObjectValueForColumnRow(column, row));
        rows_.push_back(std::move(values));
    }
}

plat::Plist KV2TableDataSourceProtocolHandler::objectValue(int column, int row) const
{
    if (row < 0 || row >= numberOfRows() || column < 0 || column >= kColumns)
        return {};
    plat::Plist value = rows_[row][column];
    // The delegate is asked only about cells the source left null. Its answer goes into the local
    // value and not into rows_, so it is asked again at each read.
    if (value.isNull() && _delegate)
        _delegate->ObjectValue(column, row, value);
    return value;
}

void KV2TableDataSourceProtocolHandler::setObjectValue(const plat::Plist& value, int column, int row)
{
    // An edit the delegate accepts does not reach the source. Neither path updates rows_, so the
    // new value needs a Reload to show.
    if (_delegate && _delegate->SetObjectValue(value, column, row))
        return;
    if (_dataSource)
        _dataSource->SetObjectValueForColumnRow(value, column, row);
}

ui::RowLook KV2TableDataSourceProtocolHandler::styleOfRow(int row, int selectedRow) const
{
    return LumakRowStyle::Of(row, selectedRow, !_dontGrayOutAbove);
}

bool KV2TableDataSourceProtocolHandler::writeRows(const std::vector<int>& rows)
{
    return _delegate && _delegate->TakesDrags() && _delegate->WriteRows(rows);
}

bool KV2TableDataSourceProtocolHandler::acceptDrop(int row)
{
    return _delegate && _delegate->TakesDrags() && _delegate->AcceptDrop(row);
}

void KV2TableDataSourceProtocolHandler::Show(ui::Control& list) const
{
    // The selection is read before the items are removed, used for the look of each row, and put
    // back at the end.
    const int selected = list.SelectedIndex();
    list.RemoveAllItems();
    for (int row = 0; row < numberOfRows(); ++row) {
        const plat::Plist text = objectValue(textColumn_, row);
        // A value that is not a string still adds an empty item, which keeps list index and row
        // number equal.
        list.AddItem(text.type() == plat::PlistType::String ? text.stringValue() : std::string());
        list.SetItemLook(row, styleOfRow(row, selected));
    }
    list.Select(selected);
}

void KV2TableDataSourceProtocolHandler::Restyle(ui::Control& list) const
{
    for (int row = 0; row < list.ItemCount(); ++row)
        list.SetItemLook(row, styleOfRow(row, list.SelectedIndex()));
}
