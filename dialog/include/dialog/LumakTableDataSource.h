#pragma once
// The flat-list data source: what a list asks of the rows it shows. The base answers 0 or null
// and does nothing; a subclass serves its list from its own data.

#include "platform/PropertyList.h"

class KV2TableDataSourceProtocolHandler;

class LumakTableDataSource {
public:
    LumakTableDataSource();
    virtual ~LumakTableDataSource();
    LumakTableDataSource(const LumakTableDataSource&) = delete;
    LumakTableDataSource& operator=(const LumakTableDataSource&) = delete;

    // The list-side object of this source.
    virtual KV2TableDataSourceProtocolHandler* PlatformProtocolHandler() { return handler_; }
    virtual int NumberOfRows() { return 0; }
    // The value of a cell (a string), or null.
    virtual plat::Plist ObjectValueForColumnRow(int /*column*/, int /*row*/) { return {}; }
    virtual void SetObjectValueForColumnRow(const plat::Plist& /*value*/, int /*column*/, int /*row*/) {}
    virtual void Clear() {}
    virtual void SetItemTextAtIndex(const char* /*text*/, int /*index*/) {}
    // Empty for none.
    virtual std::string GetItemTextAtIndex(int /*index*/) { return {}; }
    virtual void RemoveItemAtIndex(int /*index*/) {}

protected:
    // Set by a subclass that has a list-side object; owned by the subclass.
    KV2TableDataSourceProtocolHandler* handler_ = nullptr;
};
