/*
 * Numbers strings on first sight and keeps both directions, so a repeated string gets its earlier
 * number.
 */
#include "editor/StringIDMap.h"

namespace kveditor {

DescriptorTypeID StringIDMap::TypeID(std::string_view stringID)
{
    if (auto found = toType_.find(stringID); found != toType_.end())
        return found->second;
    // The count of known strings gives the next number: the first gets kFirstTypeID, the second
    // one more.
    const auto typeID = static_cast<DescriptorTypeID>(kFirstTypeID + toType_.size());
    toType_.emplace(std::string(stringID), typeID);
    toString_.emplace(typeID, std::string(stringID));
    return typeID;
}

std::optional<std::string> StringIDMap::StringID(DescriptorTypeID typeID) const
{
    auto found = toString_.find(typeID);
    if (found == toString_.end())
        return std::nullopt;
    return found->second;
}

} // namespace kveditor
