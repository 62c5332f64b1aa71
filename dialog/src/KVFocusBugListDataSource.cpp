/*
 * Feeds the focus bug list with the names held by the model, highest index first.
 */
#include "dialog/KVFocusBugListDataSource.h"

#include <algorithm>

#include "engine/KVMainDialogModel.h"

KVFocusBugListDataSource::KVFocusBugListDataSource(const KVMainDialogModel* model)
    : ownHandler_(std::make_unique<KV2TableDataSourceProtocolHandler>(this, kNameColumn)), model_(model)
{
    ownHandler_->setDontGrayOutAbove(true);
    handler_ = ownHandler_.get();
}

KVFocusBugListDataSource::~KVFocusBugListDataSource() = default;

int KVFocusBugListDataSource::NumberOfRows()
{
    // The clamp keeps a wrong count from reading outside the name array.
    return model_ ? std::clamp(model_->focusBugCount, 0, KVMainDialogModel::kMaxFocusBugs) : 0;
}

plat::Plist KVFocusBugListDataSource::ObjectValueForColumnRow(int column, int row)
{
    const int count = NumberOfRows();
    if (column != kNameColumn || row < 0 || row >= count)
        return {};
    // The order is reversed: with three focus bugs, row 0 reads index 2 and row 2 reads index 0.
    return plat::Plist::string(model_->ApertureName[count - 1 - row]);
}
