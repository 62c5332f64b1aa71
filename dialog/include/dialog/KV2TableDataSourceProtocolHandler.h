#pragma once
// The list-side object of a flat-list data source. It answers the list from the rows taken at
// the last reload, holding their values, so that a repaint between a change of the source's data
// and the reload never reads a value that is gone; a row outside the rows answers null. Drags and
// drops go to the list's delegate when it takes them, and are refused otherwise.

#include <string>
#include <vector>

#include "dialog/LumakRowStyle.h"
#include "platform/PropertyList.h"

class LumakTableDataSource;

// What the list's delegate may answer in the source's place; every answer is optional.
class LumakTableDelegate {
public:
    virtual ~LumakTableDelegate() = default;
    // True when the delegate gave the value.
    virtual bool ObjectValue(int /*column*/, int /*row*/, plat::Plist& /*value*/) { return false; }
    virtual bool SetObjectValue(const plat::Plist& /*value*/, int /*column*/, int /*row*/) { return false; }
    virtual bool TakesDrags() const { return false; }
    virtual bool WriteRows(const std::vector<int>& /*rows*/) { return false; }
    virtual bool AcceptDrop(int /*row*/) { return false; }
};

class KV2TableDataSourceProtocolHandler {
public:
    KV2TableDataSourceProtocolHandler(LumakTableDataSource* dataSource, int textColumn);

    LumakTableDataSource* dataSource() const { return _dataSource; }
    void setDataSource(LumakTableDataSource* dataSource) { _dataSource = dataSource; }
    void setDontGrayOutAbove(bool dontGrayOutAbove) { _dontGrayOutAbove = dontGrayOutAbove; }
    void setDelegate(LumakTableDelegate* delegate) { _delegate = delegate; }

    // Takes the rows from the source now.
    void Reload();
    int numberOfRows() const { return static_cast<int>(rows_.size()); }
    // The value of a cell from the rows taken at the last reload; the delegate's when the source
    // has none; null for a row outside the rows.
    plat::Plist objectValue(int column, int row) const;
    void setObjectValue(const plat::Plist& value, int column, int row);
    ui::RowLook styleOfRow(int row, int selectedRow) const;

    bool writeRows(const std::vector<int>& rows);
    bool acceptDrop(int row);

    // Fills a list control with the rows and their styles.
    void Show(ui::Control& list) const;
    // Styles the rows anew for the list's selection, keeping them.
    void Restyle(ui::Control& list) const;

private:
    LumakTableDataSource* _dataSource;
    bool _dontGrayOutAbove = false;
    LumakTableDelegate* _delegate = nullptr;
    int textColumn_;
    // Per row, the values of the columns as they were at the last reload.
    std::vector<std::vector<plat::Plist>> rows_;
};
