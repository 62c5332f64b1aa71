#pragma once
// The preset tree as its list sees it: the model's array of categories, each a dictionary with
// "name" and "children" (an array of preset names). An item is a category (dictionary) or a
// preset (string); the root is the null item. Items are the tree's own objects, told apart by
// identity, never by name. The tree is changed only through the model.

#include <memory>

#include "platform/PropertyList.h"

class KV2DataSourceProtocolHandlerMac;

class KVOutlineDataSource {
public:
    explicit KVOutlineDataSource(plat::Plist categories);
    virtual ~KVOutlineDataSource();
    KVOutlineDataSource(const KVOutlineDataSource&) = delete;
    KVOutlineDataSource& operator=(const KVOutlineDataSource&) = delete;

    virtual int NumberOfRows() { return 0; }
    virtual plat::Plist ObjectValueForColumnRow(int, int) { return {}; }
    virtual void SetObjectValueForColumnRow(const plat::Plist&, int, int) {}
    virtual int NumberOfChildrenOfItem(const plat::Plist& item);
    // Null past the end or for an item without children.
    virtual plat::Plist ChildOfItemAtIndex(const plat::Plist& item, int index);
    virtual bool IsItemExpandable(const plat::Plist& item);
    // A preset is its own value; a category answers its value under the column's identifier.
    virtual plat::Plist ObjectValueForTableColumnByItem(const std::string& columnIdentifier, const plat::Plist& item);
    virtual void SetObjectValueForTableColumnByItem(const plat::Plist&, const std::string&, const plat::Plist&) {}
    virtual void Clear() {}
    virtual void SetItemTextAtIndex(const char*, int) {}
    virtual std::string GetItemTextAtIndex(int) { return {}; }

    KV2DataSourceProtocolHandlerMac* PlatformProtocolHandler() const { return handler_.get(); }

private:
    std::unique_ptr<KV2DataSourceProtocolHandlerMac> handler_;
    plat::Plist categories_;
};

// The preset list's source.
class PresetsDataSource : public KVOutlineDataSource {
public:
    using KVOutlineDataSource::KVOutlineDataSource;
    void SetObjectValueForColumnRow(const plat::Plist&, int, int) override {}
};
