/*
 * Feeds an outline from a property-list tree in which dictionaries are categories and strings are
 * leaves. A null item stands for the root, whose children are the top-level categories; the
 * outline walks down from there by count and index.
 */
#include "dialog/KVOutlineDataSource.h"

#include "dialog/KV2DataSourceProtocolHandlerMac.h"

namespace {

constexpr const char* kChildren = "children";

bool IsCategory(const plat::Plist& item) { return item.type() == plat::PlistType::Dictionary; }

} // namespace

KVOutlineDataSource::KVOutlineDataSource(plat::Plist categories)
    : handler_(std::make_unique<KV2DataSourceProtocolHandlerMac>(this)), categories_(std::move(categories))
{
}

// Defaulted here, where the handler's type is complete, because unique_ptr needs that to delete
// it.
KVOutlineDataSource::~KVOutlineDataSource() = default;

int KVOutlineDataSource::NumberOfChildrenOfItem(const plat::Plist& item)
{
    if (item.isNull())
        return static_cast<int>(categories_.count());
    return IsCategory(item) ? static_cast<int>(item.get(kChildren).count()) : 0;
}

plat::Plist KVOutlineDataSource::ChildOfItemAtIndex(const plat::Plist& item, int index)
{
    const plat::Plist children = item.isNull() ? categories_ : IsCategory(item) ? item.get(kChildren) : plat::Plist();
    if (index < 0 || static_cast<size_t>(index) >= children.count())
        return {};
    return children.at(static_cast<size_t>(index));
}

bool KVOutlineDataSource::IsItemExpandable(const plat::Plist& item)
{
    // The list only has to be present: a category with an empty one still counts as expandable.
    return IsCategory(item) && !item.get(kChildren).isNull();
}

plat::Plist KVOutlineDataSource::ObjectValueForTableColumnByItem(const std::string& columnIdentifier,
                                                                 const plat::Plist& item)
{
    // A string leaf is its own text, whichever column is asked for.
    if (item.type() == plat::PlistType::String)
        return item;
    return IsCategory(item) ? item.get(columnIdentifier) : plat::Plist();
}
