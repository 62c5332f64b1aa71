/*
 * Drives an outline shown as the rows of a list control. The data source supplies a platform
 * handler that maps rows to items, and this wrapper looks the handler up on each use, giving null
 * values when there is none. Expanding and collapsing, by the user or by code, both go through
 * Disclose, which changes the handler's state, rebuilds the rows and posts a notification.
 */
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
    // The observers are attached only if the list view is already bound, so it has to be set
    // before the source.
    if (!listView_)
        return;
    // The observers look the handler up when they run and do not capture it, so they keep working
    // after the source is replaced.
    listView_->SetSelectionObserver([this](ui::Control& list) {
        if (KV2DataSourceProtocolHandlerMac* handler = Handler())
            handler->Restyle(list);
    });
    listView_->SetDisclosureObserver([this](ui::Control&, int row, bool expand) { Disclose(row, expand); });
}

void KVAutoSizeHierListViewWrapper::SelectedItem(int row)
{
    if (!listView_)
        return;
    listView_->Select(row);
    // Rows are styled by their relation to the selection, so a selection made in code restyles
    // them here too.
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
    return handler ? handler->parentOfRow(row) : plat::Plist();
}

plat::Plist KVAutoSizeHierListViewWrapper::ParentOfItem(const plat::Plist& item) const
{
    KV2DataSourceProtocolHandlerMac* handler = Handler();
    if (!handler || item.isNull())
        return {};
    // The same item can sit under several parents, so the selected row is tried first. With one
    // item at rows 2 and 6 and row 6 selected, the parent of row 6 is returned; with neither
    // selected, row 2 wins.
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
    // Reload can shift row numbers, so the selection is remembered as an item and its parent and
    // turned back into a row afterwards.
    const plat::Plist selected = SelectedItem();
    const plat::Plist parent = ParentOfRow(SelectedRow());
    handler->Reload();
    handler->Show(*listView_, handler->rowOfItem(selected, parent));
    ui::PostNotification(kLMNotificationMouseRectsCleared, listView_);
}

void KVAutoSizeHierListViewWrapper::Disclose(int row, bool expand)
{
    KV2DataSourceProtocolHandlerMac* handler = Handler();
    const plat::Plist item = ItemAtIndex(row);
    // An item already in the wanted state is left alone, so no rebuild and no notification follow.
    if (!listView_ || !handler || !handler->isItemExpandable(item) || handler->isExpanded(item) == expand)
        return;
    // This is asked before the collapse, which takes the child rows away. With the item at row 3
    // and its child at row 5 selected, collapsing moves the selection to row 3; that number still
    // holds because the rows removed lie below it.
    const bool selectionInside = ParentOfRow(SelectedRow()).sameObject(item);
    handler->setExpanded(item, expand);
    ReloadData();
    if (selectionInside)
        SelectedItem(row);
    ui::PostNotification(expand ? kOutlineViewItemDidExpandNotification : kOutlineViewItemDidCollapseNotification,
                         listView_);
}

void KVAutoSizeHierListViewWrapper::ExpandItemAtIndex(int row) { Disclose(row, true); }

void KVAutoSizeHierListViewWrapper::CollapseItemAtIndex(int row) { Disclose(row, false); }

void KVAutoSizeHierListViewWrapper::ShowSearchResults()
{
    ReloadData();
    ExpandItemAtIndex(0);
    // Row 1 is selected only if nothing else is and it is a child of row 0, which means that the
    // first group has a result.
    if (SelectedRow() < 0 && ParentOfRow(1).sameObject(ItemAtIndex(0)))
        SelectedItem(1);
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
