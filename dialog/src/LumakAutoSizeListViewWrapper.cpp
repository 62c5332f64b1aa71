/*
 * Passes calls on a list to its view and its data source; a method that needs a missing one does
 * nothing or returns an empty string. Text edits go to the data source, while the source's
 * platform handler reloads, shows and restyles the view. Edits do not reload the handler here;
 * ReloadData does that.
 */
#include "dialog/LumakAutoSizeListViewWrapper.h"

#include "dialog/KV2TableDataSourceProtocolHandler.h"

LumakAutoSizeListViewWrapper::~LumakAutoSizeListViewWrapper() = default;

void LumakAutoSizeListViewWrapper::Enabled(bool enabled)
{
    if (listView_)
        listView_->SetEnabled(enabled);
}

void LumakAutoSizeListViewWrapper::SetDataSource(std::unique_ptr<LumakTableDataSource> dataSource)
{
    dataSource_ = std::move(dataSource);
    // The observer is installed only if the list view is already there. It looks up dataSource_
    // when it runs, so it uses the source held at that time.
    if (listView_)
        listView_->SetSelectionObserver([this](ui::Control& list) {
            if (KV2TableDataSourceProtocolHandler* handler = dataSource_->PlatformProtocolHandler())
                handler->Restyle(list);
        });
}

void LumakAutoSizeListViewWrapper::Show()
{
    KV2TableDataSourceProtocolHandler* handler = dataSource_ ? dataSource_->PlatformProtocolHandler() : nullptr;
    if (listView_ && handler)
        handler->Show(*listView_);
}

void LumakAutoSizeListViewWrapper::SelectedItem(int row)
{
    if (!listView_)
        return;
    listView_->Select(row);
    if (KV2TableDataSourceProtocolHandler* handler = dataSource_ ? dataSource_->PlatformProtocolHandler() : nullptr)
        handler->Restyle(*listView_);
}

void LumakAutoSizeListViewWrapper::SetItemTextAtIndex(const char* text, int index)
{
    if (dataSource_)
        dataSource_->SetItemTextAtIndex(text, index);
}

void LumakAutoSizeListViewWrapper::RemoveItemAtIndex(int index)
{
    if (dataSource_)
        dataSource_->RemoveItemAtIndex(index);
}

void LumakAutoSizeListViewWrapper::Clear()
{
    if (dataSource_)
        dataSource_->Clear();
}

std::string LumakAutoSizeListViewWrapper::GetSelectedItemText()
{
    return dataSource_ ? dataSource_->GetItemTextAtIndex(SelectedItem()) : std::string();
}

void LumakAutoSizeListViewWrapper::ReloadData()
{
    KV2TableDataSourceProtocolHandler* handler = dataSource_ ? dataSource_->PlatformProtocolHandler() : nullptr;
    if (!handler)
        return;
    // Reloading comes first so that Show works on the reloaded handler; without a list view only
    // the reload happens.
    handler->Reload();
    Show();
}
