#include "dialog/KVAutoSizeHierListViewWrapper.h"

#include "dialog/KV2DataSourceProtocolHandlerMac.h"
#include "ui/Notifications.h"

KVAutoSizeHierListViewWrapper::~KVAutoSizeHierListViewWrapper() = default;

KV2DataSourceProtocolHandlerMac* KVAutoSizeHierListViewWrapper::Handler() const
{
    return dataSource_ ? dataSource_->PlatformProtocolHandler() : nullptr;
}

void KVAutoSizeHierListViewWrapper::SetDataSource(std::unique_ptr<KVOutlineDataSource> dataSource)
{
    dataSource_ = std::move(dataSource);
    if (listView_)
        listView_->SetSelectionObserver([this](ui::Control& list) {
            if (KV2DataSourceProtocolHandlerMac* handler = Handler())
                handler->Restyle(list);
        });
}

void KVAutoSizeHierListViewWrapper::SelectedItem(int row)
{
    if (!listView_)
        return;
    listView_->Select(row);
    if (KV2DataSourceProtocolHandlerMac* handler = Handler())
        handler->Restyle(*listView_);
}

plat::Plist KVAutoSizeHierListViewWrapper::SelectedItem() const { return ItemAtIndex(SelectedRow()); }

plat::Plist KVAutoSizeHierListViewWrapper::ItemAtIndex(int row) const
{
    KV2DataSourceProtocolHandlerMac* handler = Handler();
    return handler ? handler->itemAtRow(row) : plat::Plist();
}

plat::Plist KVAutoSizeHierListViewWrapper::ParentOfRow(int row) const
{
    KV2DataSourceProtocolHandlerMac* handler = Handler();
    if (!handler)
        return {};
    const int level = handler->levelOfRow(row);
    if (level <= 0)
        return {};
    for (int above = row - 1; above >= 0; --above) {
        if (handler->levelOfRow(above) == level - 1)
            return handler->itemAtRow(above);
    }
    return {};
}

plat::Plist KVAutoSizeHierListViewWrapper::ParentOfItem(const plat::Plist& item) const
{
    KV2DataSourceProtocolHandlerMac* handler = Handler();
    if (!handler || item.isNull())
        return {};
    if (handler->itemAtRow(SelectedRow()).sameObject(item))
        return ParentOfRow(SelectedRow());
    for (int row = 0; row < handler->numberOfRows(); ++row) {
        if (handler->itemAtRow(row).sameObject(item))
            return ParentOfRow(row);
    }
    return {};
}

void KVAutoSizeHierListViewWrapper::ReloadData()
{
    KV2DataSourceProtocolHandlerMac* handler = Handler();
    if (!listView_ || !handler)
        return;
    handler->Reload();
    handler->Show(*listView_);
    ui::PostNotification(kLMNotificationMouseRectsCleared, listView_);
}

void KVAutoSizeHierListViewWrapper::ExpandItemAtIndex(int row)
{
    if (KV2DataSourceProtocolHandlerMac* handler = Handler()) {
        handler->setExpanded(handler->itemAtRow(row), true);
        ReloadData();
    }
}

void KVAutoSizeHierListViewWrapper::CollapseItemAtIndex(int row)
{
    if (KV2DataSourceProtocolHandlerMac* handler = Handler()) {
        handler->setExpanded(handler->itemAtRow(row), false);
        ReloadData();
    }
}

void KVAutoSizeHierListViewWrapper::SetItemTextAtIndex(const char* text, int index)
{
    if (dataSource_)
        dataSource_->SetItemTextAtIndex(text, index);
}

void KVAutoSizeHierListViewWrapper::Clear()
{
    if (dataSource_)
        dataSource_->Clear();
}

std::string KVAutoSizeHierListViewWrapper::GetSelectedItemText()
{
    return dataSource_ ? dataSource_->GetItemTextAtIndex(SelectedRow()) : std::string();
}
