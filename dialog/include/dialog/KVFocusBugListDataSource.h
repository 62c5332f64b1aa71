#pragma once
// The focus-bug list: one row per focus bug of the model, the model's last bug on the top row;
// column 1 holds the bug's name (the on/off column 0 is the list delegate's).

#include <memory>

#include "dialog/KV2TableDataSourceProtocolHandler.h"
#include "dialog/LumakTableDataSource.h"

class KVMainDialogModel;

class KVFocusBugListDataSource : public LumakTableDataSource {
public:
    static constexpr int kNameColumn = 1;

    explicit KVFocusBugListDataSource(const KVMainDialogModel* model);
    ~KVFocusBugListDataSource() override;

    int NumberOfRows() override;
    plat::Plist ObjectValueForColumnRow(int column, int row) override;

private:
    std::unique_ptr<KV2TableDataSourceProtocolHandler> ownHandler_;
    const KVMainDialogModel* model_;
};
